/*
 * Checks is_matroska and matroska_created_unix_ms against Matroska and WebM files built byte by
 * byte from nested elements. Each date case writes a head, extends the file with a zero-filled gap
 * and then appends a tail, so the element the reader wants can lie a gigabyte or more in. The
 * reader has to reach it by following element sizes rather than reading the gap. Expected values
 * are Unix milliseconds, or nullopt where the layout leaves no usable date.
 */
#include "photo_dates/matroska_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace zolvane::photo_dates {
namespace {

// Matroska files laid out byte by byte, for the layouts ffmpeg does not write:
// elements of unknown size, the information far in, dates before 2001, damage.

constexpr std::uint64_t _gib = 1024ull * 1024 * 1024;
// 2024-05-01 06:03:22.250 UTC.
constexpr std::int64_t _unix_ms = 1714543402250;
// The date element holds nanoseconds from 2001, so the Unix milliseconds are shifted and scaled:
// (1714543402250 - 978307200000) * 1000000 = 736236202250000000, well inside int64.
constexpr std::int64_t _ns_since_2001 = (_unix_ms - 978307200000) * 1000000;

// Writes the low `bytes` bytes of n, most significant first, and drops any higher bits;
// _big_endian(1000000, 3) gives the three bytes 0F 42 40.
std::string _big_endian(std::uint64_t n, int bytes)
{
    std::string text(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, n >>= 8) text[i] = static_cast<char>(n & 0xFF);
    return text;
}

// An element's ID (its bytes as written) and its size in eight bytes.
std::string _element(std::uint32_t id, const std::string& body)
{
    // The ID takes only as many bytes as its value needs. The size is always a 0x01 marker and
    // seven value bytes, so a 20-byte body gets 01 00 00 00 00 00 00 14.
    const int id_length = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    return _big_endian(id, id_length) + "\x01" + _big_endian(body.size(), 7) + body;
}

// Takes a four-byte ID only. The seven size bytes are all ones, the value EBML reserves for an
// element whose length is not stated.
std::string _unknown_size(std::uint32_t id) { return _big_endian(id, 4) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF"; }

std::string _ebml(const std::string& doc_type)
{
    return _element(0x1A45DFA3, _element(0x4286, "\x01") + _element(0x4282, doc_type));
}

std::string _info(const std::string& date)
{
    // The date argument may be empty, which leaves an information element that holds no date at
    // all.
    return _element(0x1549A966, _element(0x2AD7B1, _big_endian(1000000, 3)) + date);
}

std::string _date(std::int64_t ns, int bytes)
{
    // The nanoseconds' two's-complement bytes are cut to `bytes`. The four-byte case of -1500000
    // expects 978307199998, so the reader must sign-extend and round -1.5 ms down, not toward
    // zero.
    return _element(0x4461, _big_endian(static_cast<std::uint64_t>(ns), bytes));
}

TEST(MatroskaDate, FindsDateUtcReadingLittleOfTheFile)
{
    const std::string seek_head = _element(0x114D9B74, std::string(20, '\0'));
    const std::string date = _date(_ns_since_2001, 8);
    struct Case {
        std::string what, head;
        std::uint64_t gap;
        std::string tail;
        std::optional<std::int64_t> created;
    } cases[] = {
        {"segment of unknown size, as a recording streams it",
         _ebml("webm") + _unknown_size(0x18538067) + seek_head + _info(date) + _unknown_size(0x1F43B675), _gib, "",
         _unix_ms},
        {"information after a gigabyte of void",
         _ebml("matroska") + _unknown_size(0x18538067) + "\xEC\x01" + _big_endian(_gib, 7), _gib, _info(date),
         _unix_ms},
        {"a date before 2001 in four bytes", _ebml("matroska") + _element(0x18538067, _info(_date(-1500000, 4))), 0, "",
         978307199998},
        {"the first cluster before any information",
         _ebml("matroska") + _unknown_size(0x18538067) + _element(0x1F43B675, "x"), 0, _info(date), std::nullopt},
        {"information of unknown size",
         _ebml("matroska") + _unknown_size(0x18538067) + _unknown_size(0x1549A966) + date, 0, "", std::nullopt},
        {"no date", _ebml("matroska") + _element(0x18538067, _info("")), 0, "", std::nullopt},
        {"a date of nine bytes", _ebml("matroska") + _element(0x18538067, _info(_element(0x4461, std::string(9, 'x')))),
         0, "", std::nullopt},
        {"segment beyond the file", _ebml("matroska") + "\x18\x53\x80\x67\x01" + _big_endian(8 * _gib, 7) + _info(date),
         _gib, "", std::nullopt},
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = folder / "video.mkv";
        {
            std::ofstream out(path, std::ios::binary);
            out << c.head;
        }
        // Pads the file with zero bytes up to head plus gap without writing them, so the gigabyte
        // cases stay cheap where the file system leaves holes.
        std::filesystem::resize_file(path, c.head.size() + c.gap);
        {
            // Append mode puts the tail after the gap instead of truncating the file.
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out << c.tail;
        }
        PhotoFile file(path);
        ASSERT_TRUE(file.is_open());
        EXPECT_TRUE(is_matroska(file));
        EXPECT_EQ(matroska_created_unix_ms(file), c.created);
        // Every gap is far larger than this bound, so passing means the reader skipped element
        // bodies instead of reading through them.
        EXPECT_LT(file.bytes_read(), PhotoFile::head_size + 4096u);
        std::filesystem::remove(path);
    }
}

TEST(MatroskaDate, TellsMatroskaFromOtherEbmlAndOtherFiles)
{
    struct Case {
        std::string what, bytes;
        bool matroska;
    } cases[] = {
        {"Matroska", _ebml("matroska"), true},
        {"WebM", _ebml("webm"), true},
        {"another EBML document", _ebml("dvb"), false},
        {"EBML header without a document type", _element(0x1A45DFA3, _element(0x4286, "\x01")), false},
        {"EBML header cut short", _ebml("matroska").substr(0, 10), false},
        {"MP4", _big_endian(16, 4) + "ftypisom" + std::string(4, '\0'), false},
        {"empty", "", false},
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("file", c.bytes);
        PhotoFile file(folder / "file");
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(is_matroska(file), c.matroska);
    }
}

}  // namespace
}  // namespace zolvane::photo_dates
