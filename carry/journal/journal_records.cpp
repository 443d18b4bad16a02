/*
 * Encodes and decodes the values of a run's journal: a CRC-32 over record bodies, little-endian
 * fixed-size integers, LEB128 numbers, length-prefixed bytes and path text, and file identities
 * whose optional fields follow their detail bits. open_record reserves a size and writes the kind,
 * the caller appends the body through a RecordWriter, and close_record then fills in the size and
 * appends the checksum. RecordReader consumes a view from its front, and once any read fails every
 * later one fails too, so a chain of reads can be checked once at its end.
 */
#include "carry/journal/journal_records.h"

#include <array>

namespace zolvane::carry_detail {

namespace {

// Eight tables, so that eight bytes are taken per step (slicing by 8): a
// Run's journal checksums several bytes per file it renames.
constexpr std::array<std::array<std::uint32_t, 256>, 8> crc_tables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            // Eight shift steps over the reflected IEEE polynomial give the CRC of the single byte
            // n.
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        tables[0][n] = c;
    }
    // Each later table is the one before it advanced by one zero byte, so tables[t][n] is byte n
    // followed by t zero bytes; the eight-byte step below relies on this.
    for (std::size_t t = 1; t < tables.size(); ++t) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            const std::uint32_t c = tables[t - 1][n];
            tables[t][n] = tables[0][c & 0xFFU] ^ (c >> 8);
        }
    }
    return tables;
}();

using PathUnit = std::filesystem::path::value_type;

}  // namespace

std::uint32_t crc32(std::string_view bytes) noexcept
{
    // The all-ones start and the final XOR at the return are both part of the IEEE CRC-32.
    std::uint32_t c = 0xFFFFFFFFU;
    const auto byte_at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])); };
    std::size_t i = 0;
    // Only the first four bytes are XORed into the 32-bit CRC. Each byte's lookup uses the table
    // for how many bytes of the step follow it, so the first byte uses table 7 and the last uses
    // table 0.
    for (; i + 8 <= bytes.size(); i += 8) {
        const std::uint32_t low = c ^ (byte_at(i) | byte_at(i + 1) << 8 | byte_at(i + 2) << 16 | byte_at(i + 3) << 24);
        const std::uint32_t high = byte_at(i + 4) | byte_at(i + 5) << 8 | byte_at(i + 6) << 16 | byte_at(i + 7) << 24;
        c = crc_tables[7][low & 0xFFU] ^ crc_tables[6][(low >> 8) & 0xFFU] ^ crc_tables[5][(low >> 16) & 0xFFU] ^
            crc_tables[4][low >> 24] ^ crc_tables[3][high & 0xFFU] ^ crc_tables[2][(high >> 8) & 0xFFU] ^
            crc_tables[1][(high >> 16) & 0xFFU] ^ crc_tables[0][high >> 24];
    }
    // Up to seven bytes are left over: a 13-byte body takes one eight-byte step here, then five
    // single-byte steps.
    for (; i < bytes.size(); ++i) {
        c = crc_tables[0][(c ^ byte_at(i)) & 0xFFU] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}

namespace {

// Puts `value`'s low `size` bytes at `at`, low byte first; returns the end.
char* _put(char* at, std::uint64_t value, int size) noexcept
{
    // With size 4 and value 0x01020304 this writes 04 03 02 01; bits above `size` bytes are
    // dropped.
    for (int i = 0; i < size; ++i) {
        *at++ = static_cast<char>(value >> (8 * i));
    }
    return at;
}

}  // namespace

void RecordWriter::u32(std::uint32_t value)
{
    char bytes[4];
    _out.append(bytes, _put(bytes, value, 4));
}

void RecordWriter::u64(std::uint64_t value)
{
    char bytes[8];
    _out.append(bytes, _put(bytes, value, 8));
}

void RecordWriter::number(std::uint64_t value)
{
    // Seven bits per byte, low bits first, with the top bit marking that more bytes follow: 300
    // becomes AC 02.
    while (value >= 0x80) {
        u8(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    u8(static_cast<std::uint8_t>(value));
}

void RecordWriter::bytes(std::string_view value)
{
    number(value.size());
    _out.append(value);
}

void RecordWriter::text(std::basic_string_view<PathUnit> value)
{
    // The length counts bytes, not units, so a reader checks it against its own unit width.
    number(value.size() * sizeof(PathUnit));
#ifdef _WIN32
    // Each unit is split low byte first, whatever the machine's byte order, to match the reader's
    // reassembly.
    for (const PathUnit unit : value) {
        const auto bits = static_cast<std::make_unsigned_t<PathUnit>>(unit);
        for (std::size_t i = 0; i < sizeof(PathUnit); ++i) {
            u8(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
#else
    _out.append(value.data(), value.size());
#endif
}

// Put together on the stack and appended once: a journal writes one per
// file it renames.
void RecordWriter::identity(const FileIdentity& value)
{
    // Sized for every detail: 53 fixed bytes plus 32 optional ones make 85. The optional fields
    // must keep this order, birth, generation, change, since the reader follows the same order.
    char bytes[largest_identity_size];
    char* at = bytes;
    *at++ = static_cast<char>(value.details);
    at = _put(at, value.device, 8);
    at = _put(at, value.volume, 8);
    at = _put(at, value.file, 8);
    at = _put(at, value.file_high, 8);
    at = _put(at, value.size, 8);
    at = _put(at, static_cast<std::uint64_t>(value.modified_seconds), 8);
    at = _put(at, static_cast<std::uint32_t>(value.modified_nanoseconds), 4);
    if ((value.details & FileIdentity::birth_time) != 0) {
        at = _put(at, static_cast<std::uint64_t>(value.born_seconds), 8);
        at = _put(at, static_cast<std::uint32_t>(value.born_nanoseconds), 4);
    }
    if ((value.details & FileIdentity::generation_number) != 0) {
        at = _put(at, value.generation, 8);
    }
    if ((value.details & FileIdentity::change_time) != 0) {
        at = _put(at, static_cast<std::uint64_t>(value.changed_seconds), 8);
        at = _put(at, static_cast<std::uint32_t>(value.changed_nanoseconds), 4);
    }
    _out.append(bytes, at);
}

std::size_t open_record(std::string& out, RecordKind kind)
{
    // Four zero bytes stand in for the body size until close_record knows it.
    const std::size_t start = out.size();
    out.append(4, '\0');
    out.push_back(static_cast<char>(kind));
    return start;
}

void close_record(std::string& out, std::size_t start)
{
    // The size and the checksum both cover the kind byte and everything after it: a kind byte and
    // three body bytes give size 4, and the record takes 12 bytes in all.
    const std::size_t body = start + 4;
    const auto size = static_cast<std::uint32_t>(out.size() - body);
    for (int i = 0; i < 4; ++i) {
        out[start + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
    }
    RecordWriter(out).u32(crc32(std::string_view(out).substr(body)));
}

bool RecordReader::u8(std::uint8_t& value)
{
    // The `_ok` test makes every read after a failure fail as well, even when bytes remain.
    if (!_ok || _rest.empty()) {
        return _fail();
    }
    value = static_cast<std::uint8_t>(_rest.front());
    _rest.remove_prefix(1);
    return true;
}

bool RecordReader::u32(std::uint32_t& value)
{
    if (!_ok || _rest.size() < 4) {
        return _fail();
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(_rest[static_cast<std::size_t>(i)])) << (8 * i);
    }
    _rest.remove_prefix(4);
    return true;
}

bool RecordReader::u64(std::uint64_t& value)
{
    if (!_ok || _rest.size() < 8) {
        return _fail();
    }
    value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(_rest[static_cast<std::size_t>(i)])) << (8 * i);
    }
    _rest.remove_prefix(8);
    return true;
}

bool RecordReader::i64(std::int64_t& value)
{
    std::uint64_t bits = 0;
    if (!u64(bits)) {
        return false;
    }
    value = static_cast<std::int64_t>(bits);
    return true;
}

bool RecordReader::number(std::uint64_t& value)
{
    value = 0;
    // Shifts 0, 7, …, 63 allow at most ten bytes.
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t byte = 0;
        if (!u8(byte)) {
            return false;
        }
        // The tenth byte holds the top bit only.
        if (shift == 63 && byte > 1) {
            return _fail();
        }
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return _fail();
}

bool RecordReader::bytes(std::string_view& value)
{
    std::uint64_t size = 0;
    if (!number(size)) {
        return false;
    }
    // The comparison is done on the 64-bit size before any cast, so a large number cannot be cut
    // short where size_t is narrower.
    if (size > _rest.size()) {
        return _fail();
    }
    // The result points into the reader's input and is valid only while those bytes live.
    value = _rest.substr(0, static_cast<std::size_t>(size));
    _rest.remove_prefix(static_cast<std::size_t>(size));
    return true;
}

bool RecordReader::path(std::filesystem::path& value)
{
    std::filesystem::path::string_type text;
    if (!this->text(text)) {
        return false;
    }
    value = std::filesystem::path(std::move(text));
    return true;
}

bool RecordReader::text(std::filesystem::path::string_type& text)
{
    std::string_view raw;
    if (!bytes(raw)) {
        return false;
    }
    // On Windows an odd byte count cannot be whole UTF-16 units; with one-byte units this never
    // fails.
    if (raw.size() % sizeof(PathUnit) != 0) {
        return _fail();
    }
    text.clear();
    text.reserve(raw.size() / sizeof(PathUnit));
    for (std::size_t at = 0; at < raw.size(); at += sizeof(PathUnit)) {
        std::make_unsigned_t<PathUnit> bits = 0;
        for (std::size_t i = 0; i < sizeof(PathUnit); ++i) {
            // Reassembles each unit low byte first, as RecordWriter::text splits it.
            bits |= static_cast<std::make_unsigned_t<PathUnit>>(static_cast<std::uint8_t>(raw[at + i]) << (8 * i));
        }
        text.push_back(static_cast<PathUnit>(bits));
    }
    return true;
}

bool RecordReader::identity(FileIdentity& value)
{
    // Clearing the value leaves absent optional fields at zero, so the nanosecond check at the end
    // passes for them.
    value = {};
    std::uint32_t nanoseconds = 0;
    if (!u8(value.details) || !u64(value.device) || !u64(value.volume) || !u64(value.file) || !u64(value.file_high) ||
        !u64(value.size) || !i64(value.modified_seconds) || !u32(nanoseconds)) {
        return false;
    }
    // Lasting id and fleeting id add no fields; any unknown bit fails, since the size of its
    // fields could not be known.
    constexpr std::uint8_t known_details = FileIdentity::birth_time | FileIdentity::generation_number |
                                           FileIdentity::lasting_id | FileIdentity::change_time |
                                           FileIdentity::fleeting_id;
    if ((value.details & ~known_details) != 0) {
        return _fail();
    }
    value.modified_nanoseconds = nanoseconds;
    if ((value.details & FileIdentity::birth_time) != 0) {
        if (!i64(value.born_seconds) || !u32(nanoseconds)) {
            return false;
        }
        value.born_nanoseconds = nanoseconds;
    }
    if ((value.details & FileIdentity::generation_number) != 0 && !u64(value.generation)) {
        return false;
    }
    if ((value.details & FileIdentity::change_time) != 0) {
        if (!i64(value.changed_seconds) || !u32(nanoseconds)) {
            return false;
        }
        value.changed_nanoseconds = nanoseconds;
    }
    // Each nanosecond part must stay below one second, including those read for birth and change
    // times.
    constexpr std::int64_t second = 1'000'000'000;
    if (value.modified_nanoseconds >= second || value.born_nanoseconds >= second ||
        value.changed_nanoseconds >= second) {
        return _fail();
    }
    return true;
}

}  // namespace zolvane::carry_detail
