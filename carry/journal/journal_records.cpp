#include "carry/journal/journal_records.h"

#include <array>

namespace zolvane::carry_detail {

namespace {

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

using PathUnit = std::filesystem::path::value_type;

}  // namespace

std::uint32_t crc32(std::string_view bytes) noexcept
{
    std::uint32_t c = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        c = crc_table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFFU] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}

void RecordWriter::u32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        u8(static_cast<std::uint8_t>(value >> shift));
    }
}

void RecordWriter::u64(std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8) {
        u8(static_cast<std::uint8_t>(value >> shift));
    }
}

void RecordWriter::number(std::uint64_t value)
{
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
    number(value.size() * sizeof(PathUnit));
#ifdef _WIN32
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

void RecordWriter::identity(const FileIdentity& value)
{
    u8(value.details);
    u64(value.device);
    u64(value.volume);
    u64(value.file);
    u64(value.file_high);
    u64(value.size);
    i64(value.modified_seconds);
    u32(static_cast<std::uint32_t>(value.modified_nanoseconds));
    if ((value.details & FileIdentity::birth_time) != 0) {
        i64(value.born_seconds);
        u32(static_cast<std::uint32_t>(value.born_nanoseconds));
    }
    if ((value.details & FileIdentity::generation_number) != 0) {
        u64(value.generation);
    }
    if ((value.details & FileIdentity::change_time) != 0) {
        i64(value.changed_seconds);
        u32(static_cast<std::uint32_t>(value.changed_nanoseconds));
    }
}

std::size_t open_record(std::string& out, RecordKind kind)
{
    const std::size_t start = out.size();
    out.append(4, '\0');
    out.push_back(static_cast<char>(kind));
    return start;
}

void close_record(std::string& out, std::size_t start)
{
    const std::size_t body = start + 4;
    const auto size = static_cast<std::uint32_t>(out.size() - body);
    for (int i = 0; i < 4; ++i) {
        out[start + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
    }
    RecordWriter(out).u32(crc32(std::string_view(out).substr(body)));
}

bool RecordReader::u8(std::uint8_t& value)
{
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
    if (size > _rest.size()) {
        return _fail();
    }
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
    if (raw.size() % sizeof(PathUnit) != 0) {
        return _fail();
    }
    text.clear();
    text.reserve(raw.size() / sizeof(PathUnit));
    for (std::size_t at = 0; at < raw.size(); at += sizeof(PathUnit)) {
        std::make_unsigned_t<PathUnit> bits = 0;
        for (std::size_t i = 0; i < sizeof(PathUnit); ++i) {
            bits |= static_cast<std::make_unsigned_t<PathUnit>>(static_cast<std::uint8_t>(raw[at + i]) << (8 * i));
        }
        text.push_back(static_cast<PathUnit>(bits));
    }
    return true;
}

bool RecordReader::identity(FileIdentity& value)
{
    value = {};
    std::uint32_t nanoseconds = 0;
    if (!u8(value.details) || !u64(value.device) || !u64(value.volume) || !u64(value.file) || !u64(value.file_high) ||
        !u64(value.size) || !i64(value.modified_seconds) || !u32(nanoseconds)) {
        return false;
    }
    constexpr std::uint8_t known_details = FileIdentity::birth_time | FileIdentity::generation_number |
                                           FileIdentity::lasting_id | FileIdentity::change_time;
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
    constexpr std::int64_t second = 1'000'000'000;
    if (value.modified_nanoseconds >= second || value.born_nanoseconds >= second ||
        value.changed_nanoseconds >= second) {
        return _fail();
    }
    return true;
}

}  // namespace zolvane::carry_detail
