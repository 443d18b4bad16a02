/*
 * Checks movie_created_unix_seconds, movie_local_time and is_movie against ISO base media and
 * QuickTime files built box by box. In the date cases the moov box sits after a media box of up to
 * 4 GiB that is left as a zero gap. The readers must therefore follow 32-bit or 64-bit box sizes
 * to reach it, and every case bounds the bytes read. movie_created_unix_seconds gives the header's
 * creation time, or nothing when that time is unset, malformed or out of reach. movie_local_time
 * gives the phone's wall clock from the creation-date key or ©day, but only when the text carries
 * a zone offset.
 */
#include "photo_dates/movie_header.h"
#include "photo_dates/movie_local_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace zolvane::photo_dates {
namespace {

// Movies laid out byte by byte, for the layouts no tool at hand writes: 64-bit
// box sizes, version 1 headers, damage, files of several GiB (left sparse).

constexpr std::uint64_t _gib = 1024ull * 1024 * 1024;
constexpr std::int64_t _unix_created = 1714543402;  // 2024-05-01 06:03:22 UTC
// 1714543402 + 2082844800 = 3797388202 seconds since 1904. That is still below 2^32, so it fits
// the four-byte fields of a version 0 header.
constexpr std::uint64_t _created_since_1904 = _unix_created + 2082844800;

std::string _big_endian(std::uint64_t n, int bytes)
{
    std::string text(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, n >>= 8) text[i] = static_cast<char>(n & 0xFF);
    return text;
}

std::string _box(const std::string& type, const std::string& body)
{
    // The size counts the eight-byte header itself, so a box with an empty body has size 8.
    return _big_endian(8 + body.size(), 4) + type + body;
}

std::string _ftyp(const std::string& brands)
{
    // The first four characters become the major brand, then come four zero bytes, then every four
    // characters as a compatible brand. "isomiso2mp41" yields major isom with isom, iso2 and mp41
    // listed.
    return _box("ftyp", brands.substr(0, 4) + std::string(4, '\0') + brands);
}

std::string _mvhd(int version, std::uint64_t created)
{
    // Only version 1 widens the times and duration to eight bytes. Version 2 is written with
    // four-byte fields, and its case expects no date because of the version alone.
    const int width = version == 1 ? 8 : 4;
    std::string body = std::string(1, static_cast<char>(version)) + std::string(3, '\0');
    body += _big_endian(created, width) + _big_endian(created, width);  // created, modified
    body += _big_endian(1000, 4) + _big_endian(200, width);             // time scale, duration
    body += std::string(80, '\0');                                      // rate, volume, matrix, ...
    return _box("mvhd", body);
}

// An mdat box's header for `payload` bytes that follow it.
std::string _mdat_header(std::uint64_t payload, bool wide_size)
{
    // A size field of 1 means a 64-bit size follows the type, and that size counts the 16-byte
    // header. A payload of 4 GiB gives 4294967312, too large for four bytes.
    if (wide_size) return _big_endian(1, 4) + "mdat" + _big_endian(16 + payload, 8);
    // The four-byte form suits sizes below 4 GiB only; larger values would lose their high bits in
    // _big_endian.
    return _big_endian(8 + payload, 4) + "mdat";
}

// `head`, then `gap` zero bytes left as a hole, then `tail`.
void _write_movie(const std::filesystem::path& path, const std::string& head, std::uint64_t gap,
                  const std::string& tail)
{
    {
        std::ofstream out(path, std::ios::binary);
        out << head;
    }
    std::filesystem::resize_file(path, head.size() + gap);
    // This stream stays open until the function returns, and the tail is flushed then.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << tail;
}

TEST(MovieHeader, FindsTheCreationTimeReadingLittleOfTheFile)
{
    const std::string isom = _ftyp("isomiso2mp41");
    const std::string movie_v0 = _box("moov", _mvhd(0, _created_since_1904));
    // A box size of 0 means the box runs to the end of the file, so nothing after it is sought. A
    // size of 4 is below the eight-byte header, and an 8 GiB size overruns a 1 GiB gap; both cases
    // expect the search to end without a date.
    struct Case {
        std::string what, head;
        std::uint64_t gap;
        std::string tail;
        std::optional<std::int64_t> created;
    } cases[] = {
        {"header after 4 GiB of media with a 64-bit size", isom + _mdat_header(4 * _gib, true), 4 * _gib, movie_v0,
         _unix_created},
        {"header first, version 1", isom + _box("moov", _mvhd(1, _created_since_1904)) + _mdat_header(_gib, false),
         _gib, "", _unix_created},
        {"QuickTime without ftyp", _box("wide", "") + _mdat_header(1 << 20, false), 1 << 20, movie_v0, _unix_created},
        {"header after another box in moov", isom + _box("moov", _box("udta", "x") + _mvhd(0, _created_since_1904)), 0,
         "", _unix_created},
        {"creation time unset", isom + _box("moov", _mvhd(0, 0)), 0, "", std::nullopt},
        {"unknown header version", isom + _box("moov", _mvhd(2, _created_since_1904)), 0, "", std::nullopt},
        {"moov cut short", isom + _big_endian(1000, 4) + "moov" + _mvhd(0, _created_since_1904), 0, "", std::nullopt},
        {"mvhd too short", isom + _box("moov", _box("mvhd", std::string(6, '\0'))), 0, "", std::nullopt},
        {"last box runs to the end, no moov", isom + _big_endian(0, 4) + "mdat", _gib, "", std::nullopt},
        {"box smaller than its header", isom + _big_endian(4, 4) + "free" + movie_v0, 0, "", std::nullopt},
        {"64-bit size beyond the file", isom + _mdat_header(8 * _gib, true), _gib, movie_v0, std::nullopt},
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = folder / "movie.mp4";
        _write_movie(path, c.head, c.gap, c.tail);
        PhotoFile file(path);
        ASSERT_TRUE(file.is_open());
        // Damaged or dateless, every case must still be recognised as a movie from its first
        // boxes.
        EXPECT_TRUE(is_movie(file));
        EXPECT_EQ(movie_created_unix_seconds(file), c.created);
        // The head, read once for every reader, and a few box headers.
        EXPECT_LT(file.bytes_read(), PhotoFile::head_size + 4096u);
        std::filesystem::remove(path);
    }
}

// QuickTime metadata: the keys by name, and the items by their key's place.
std::string _metadata(const std::vector<std::string>& keys, std::uint32_t item, std::uint32_t type,
                      const std::string& value, bool full_box = false)
{
    // The keys body is four zero bytes of version and flags and the key count. Each key follows as
    // its own size (8 plus its length), the namespace "mdta" and the name.
    std::string key_list = _big_endian(0, 4) + _big_endian(keys.size(), 4);
    for (const auto& key : keys) key_list += _big_endian(8 + key.size(), 4) + "mdta" + key;
    // Type 1 marks text in the passing cases; the case using 23 expects no clock. Four zero bytes
    // separate the type from the value.
    const std::string data = _box("data", _big_endian(type, 4) + _big_endian(0, 4) + value);
    // The item box's type is the one-based place of its key, as four bytes. `full_box` adds the
    // four version and flags bytes that an MP4 meta box carries before its children.
    return _box("meta", (full_box ? std::string(4, '\0') : "") + _box("hdlr", std::string(24, '\0')) +
                            _box("keys", key_list) + _box("ilst", _box(_big_endian(item, 4), data)));
}

std::string _user_data_day(const std::string& text)
{
    // The ©day body is the text's length in two bytes, two further fixed bytes, then the text.
    return _box("udta", _box("\251day", _big_endian(text.size(), 2) + _big_endian(0x55C4, 2) + text));
}

TEST(MovieLocalTime, FindsThePhonesClockReadingLittleOfTheFile)
{
    const std::string isom = _ftyp("isomiso2mp41");
    const std::string key = "com.apple.quicktime.creationdate";
    const std::string shanghai = "2024-05-01T14:03:22+0800";
    const std::string header = _mvhd(0, _created_since_1904);
    // The creation-date key wins over ©day even where udta comes first in moov. A key with another
    // name, an item pointing at a different key, or a non-text value type yields nothing.
    struct Case {
        std::string what, moov_body;
        std::string clock;  // none: ""
    } cases[] = {
        {"the key", header + _metadata({key}, 1, 1, shanghai), "2024-05-01 14:03:22"},
        {"the key second of three, in an MP4 meta box",
         header + _metadata({"com.apple.quicktime.make", key, "com.apple.quicktime.model"}, 2, 1, shanghai, true),
         "2024-05-01 14:03:22"},
        {"an offset behind UTC, with a colon and milliseconds", _metadata({key}, 1, 1, "2023-12-31T23:59:59.500-05:00"),
         "2023-12-31 23:59:59"},
        {"©day with its offset", header + _user_data_day("2024-05-01T14:03:22+0800"), "2024-05-01 14:03:22"},
        {"the key before ©day", _user_data_day("2001-01-01T00:00:00+0100") + _metadata({key}, 1, 1, shanghai),
         "2024-05-01 14:03:22"},
        {"a key of another name", _metadata({"com.apple.quicktime.creationdatex"}, 1, 1, shanghai), ""},
        {"the item of another key", _metadata({"com.apple.quicktime.make", key}, 1, 1, shanghai), ""},
        {"a value that is not text", _metadata({key}, 1, 23, shanghai), ""},
        {"a time in UTC", _metadata({key}, 1, 1, "2024-05-01T06:03:22Z"), ""},
        {"a time without its zone", _user_data_day("2024-05-01T14:03:22"), ""},
        {"a date alone", _user_data_day("2024-05-01"), ""},
        {"a year alone", _user_data_day("2024"), ""},
        {"©day's length beyond its box", _box("udta", _box("\251day", _big_endian(200, 2) + "\0\0" + shanghai)), ""},
        {"a key's size beyond the keys",
         _box("meta", _box("keys", _big_endian(0, 4) + _big_endian(1, 4) + _big_endian(4000, 4) + "mdta" + key) +
                          _box("ilst", "")),
         ""},
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = folder / "movie.mov";
        // The movie's boxes after 4 GiB of media, as a phone writes them.
        _write_movie(path, isom + _mdat_header(4 * _gib, true), 4 * _gib, _box("moov", c.moov_body));
        PhotoFile file(path);
        ASSERT_TRUE(file.is_open());
        // Expected clocks are the wall time as written, not converted: +0800 and -05:00 both keep
        // their own digits. A time in UTC, one with no zone, a date alone or a year alone gives
        // nothing.
        const auto time = movie_local_time(file);
        if (c.clock.empty()) {
            EXPECT_FALSE(time.has_value());
        } else {
            ASSERT_TRUE(time.has_value());
            char text[32];
            // Only the year through the second are compared, so the .500 milliseconds in one case
            // are not checked.
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time->year, time->month, time->day,
                          time->hour, time->minute, time->second);
            EXPECT_EQ(text, c.clock);
            EXPECT_EQ(time->source, base::DateSource::video_created);
        }
        EXPECT_LT(file.bytes_read(), PhotoFile::head_size + 4096u);
        std::filesystem::remove(path);
    }
}

TEST(MovieHeader, TellsMoviesFromStillImagesInTheSameBoxes)
{
    // Movies and still images share the ftyp box, so the brands decide. A major brand such as heic
    // or crx, or mif1 among the compatible brands, marks a still image. A file starting with a
    // moov box counts as an old QuickTime movie.
    struct Case {
        std::string what, bytes;
        bool movie;
    } cases[] = {
        {"MP4", _ftyp("isomiso2mp41") + _box("free", ""), true},
        {"QuickTime", _ftyp("qt  qt  "), true},
        {"3GP", _ftyp("3gp43gp4isom"), true},
        {"old QuickTime", _box("moov", _mvhd(0, 1)), true},
        {"HEIC", _ftyp("heicmif1heic"), false},
        {"HEIF by its compatible brand", _ftyp("abcdmif1"), false},
        {"AVIF", _ftyp("avifmif1miaf"), false},
        {"CR3", _ftyp("crx crx isom"), false},
        {"ftyp without brands", _box("ftyp", ""), false},
        {"JPEG",
         std::string("\xFF\xD8\xFF\xE1\x00\x10"
                     "Exif\0\0",
                     12),
         false},
        {"empty", "", false},
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("file", c.bytes);
        PhotoFile file(folder / "file");
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(is_movie(file), c.movie);
    }
}

}  // namespace
}  // namespace zolvane::photo_dates
