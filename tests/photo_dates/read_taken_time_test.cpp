#include "photo_dates/read_taken_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>

#include "tests/support/child_process.h"
#endif

#include "photo_dates/metadata_time.h"
#include "photo_dates/photo_file.h"
#include "tests/support/temp_folder.h"

namespace zolvane::photo_dates {
namespace {

using base::DateSource;
using base::TakenTime;

// Every fixture's date modified, 2020-02-03 04:05:06 UTC, as this computer
// shows it in the zone the tests set.
constexpr const char* _modified = "2020-02-03 12:05:06.000 modified";

std::filesystem::path _fixture(const std::string& name)
{
    return std::filesystem::path(ZOLVANE_PHOTO_FIXTURES) / testing::utf8_path(name);
}

std::string _describe(const TakenTime& time)
{
    const char* source = "";
    switch (time.source) {
    case DateSource::taken: source = "taken"; break;
    case DateSource::digitized_or_created: source = "digitized_or_created"; break;
    case DateSource::video_created: source = "video_created"; break;
    case DateSource::modified: source = "modified"; break;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d %s%s", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, time.millisecond, source,
                  time.read_failed ? " read_failed" : "");
    return text;
}

// The computer's time zone for the test: eight hours ahead of UTC all year
// (China's), written so that neither glibc nor Windows needs a zone database.
class PhotoDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ")) _saved = zone;
        _set_zone("CST-8");
    }
    void TearDown() override { _set_zone(_saved); }

    static void _set_zone(const std::string& zone)
    {
#ifdef _WIN32
        _putenv_s("TZ", zone.c_str());
        _tzset();
#else
        if (zone.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", zone.c_str(), 1);
        }
        tzset();
#endif
    }

private:
    std::string _saved;
};

struct Reading {
    const char* file;
    const char* reading;
};

const Reading _readings[] = {
    // The photo's own clock, each source in turn.
    {"jpeg_taken.jpg", "2024-05-01 14:03:22.123 taken"},
    {"jpeg_intel.jpg", "2013-04-05 06:07:08.987 taken"},
    {"jpeg_digitized.jpg", "2023-06-07 08:09:10.500 digitized_or_created"},
    {"jpeg_xmp_taken.jpg", "2020-01-02 03:04:05.678 taken"},
    {"jpeg_xmp_created.jpg", "2021-03-04 05:06:07.000 digitized_or_created"},
    {"jpeg_zero_date.jpg", "2018-11-12 13:14:15.000 digitized_or_created"},
    {"png_taken.png", "2017-08-09 10:11:12.000 taken"},
    {"png_xmp.png", "2016-07-08 09:10:11.000 taken"},
    {"tiff_taken.tif", "2015-06-07 08:09:10.450 taken"},
    {"heic_taken.heic", "2014-05-06 07:08:09.900 taken"},
    {"heic_edited.heic", "2012-03-04 05:06:07.250 taken"},
    {"heic_edited_digitized.heic", "2011-02-03 04:05:06.000 digitized_or_created"},
    {"\xE7\x85\xA7\xE7\x89\x87 2024.jpg", "2024-05-01 14:03:22.123 taken"},  // 照片 2024.jpg
    // A HEIF image's XMP item, wherever its writer put it.
    {"heic_xmp.heic", "2008-07-06 05:04:03.210 taken"},
    {"avif_xmp.avif", "2008-07-06 05:04:03.210 taken"},
    {"heic_xmp_edited.heic", "2010-01-02 03:04:05.000 digitized_or_created"},
    {"heic_xmp_taken_exif_digitized.heic", "2010-11-12 13:14:15.000 taken"},
    // A date alone only where no source has a time of day.
    {"xmp_day_then_time.jpg", "2019-03-04 15:16:17.000 digitized_or_created"},
    {"xmp_day_then_time_same_rank.jpg", "2019-03-05 10:20:30.000 taken"},
    {"xmp_days.jpg", "2019-03-06 00:00:00.000 taken"},
    {"xmp_day.jpg", "2019-03-08 00:00:00.000 digitized_or_created"},
    {"png_creation_time_and_day.png", "2017-08-09 10:11:12.000 digitized_or_created"},
    // DateTimeOriginal in the first directory, where the Exif one has none.
    {"ifd0_taken.jpg", "2005-06-07 08:09:10.420 taken"},
    {"ifd0_taken_alone.jpg", "2004-05-06 07:08:09.000 taken"},
    {"ifd0_and_exif_taken.jpg", "2002-03-04 05:06:07.000 taken"},
    {"tiff_ifd0_taken.tif", "2001-02-03 04:05:06.000 taken"},
    // A clock never set is passed over; every other date stands.
    {"placeholder_1970.jpg", "2018-11-12 13:14:15.000 digitized_or_created"},
    {"placeholder_1900.jpg", "2018-11-12 13:14:15.000 digitized_or_created"},
    {"placeholder_1904.jpg", "2018-11-12 13:14:15.000 digitized_or_created"},
    {"placeholder_xmp_1970.jpg", "2018-11-12 13:14:15.000 digitized_or_created"},
    {"placeholder_exif_ifd0.jpg", "1999-12-31 23:59:58.000 taken"},
    {"real_1950.jpg", "1950-06-07 08:09:10.000 taken"},
    {"real_1970.jpg", "1970-01-01 00:00:01.000 taken"},
    // A PNG's "Creation Time" text, after its Exif and XMP.
    {"png_creation_time.png", "2017-08-09 10:11:12.000 digitized_or_created"},
    {"png_creation_time_mail.png", "2017-08-09 10:11:12.000 digitized_or_created"},
    {"png_creation_time_after_pixels.png", "2015-04-05 06:07:08.000 digitized_or_created"},
    {"png_creation_time_and_exif.png", "2016-01-02 03:04:05.000 taken"},
    {"png_large_creation_time.png", "2014-03-04 05:06:07.000 digitized_or_created"},
    {"png_large_creation_time_after_pixels.png", _modified},
    // Movies: 06:03:22 UTC is 14:03:22 eight hours ahead.
    {"movie.mp4", "2024-05-01 14:03:22.000 video_created"},
    {"movie_faststart.mp4", "2024-05-01 14:03:22.000 video_created"},
    {"movie.mov", "2024-05-01 14:03:22.000 video_created"},
    {"phone_key_only.mov", "2024-05-01 14:03:22.000 video_created"},
    {"video.mkv", "2024-05-01 14:03:22.250 video_created"},
    {"video.webm", "2024-05-01 14:03:22.000 video_created"},
    // Damage moves on to the next source.
    {"damaged_exif.jpg", "2022-02-02 02:02:02.000 digitized_or_created"},
    {"cut_off.jpg", _modified},
    // Nothing inside: the date modified.
    {"no_date.jpg", _modified},
    {"movie_unset.mp4", _modified},
    {"video_unset.mkv", _modified},
    {"movie_1970.mp4", _modified},
    {"notes.txt", _modified},
    {"empty.jpg", _modified},
};

TEST_F(PhotoDates, ReadsTheFirstSourceThatHoldsADate)
{
    for (const auto& r : _readings) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(_describe(read_taken_time(_fixture(r.file))), r.reading);
    }
}

TEST_F(PhotoDates, KeepsAPhonesOwnClockForItsVideosWhereverTheComputerIs)
{
    // Shot in Shanghai at 14:03:22 (06:03:22 UTC), renamed in Los Angeles,
    // eight hours behind UTC all year here: the phone's clock, as its photos
    // keep theirs, not the header's time shown there on the day before.
    _set_zone("PST8");
    const Reading readings[] = {
        {"phone.mov", "2024-05-01 14:03:22.000 video_created"},
        {"phone_key_only.mov", "2024-05-01 14:03:22.000 video_created"},
        {"phone_android.mp4", "2024-05-01 14:03:22.000 video_created"},
        // No phone's clock: the header's UTC time in the computer's zone.
        {"phone_year_only.mp4", "2024-04-30 22:03:22.000 video_created"},
        {"movie.mov", "2024-04-30 22:03:22.000 video_created"},
        {"video.mkv", "2024-04-30 22:03:22.250 video_created"},
        {"video.webm", "2024-04-30 22:03:22.000 video_created"},
        {"video_unset.mkv", "2020-02-02 20:05:06.000 modified"},
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(_describe(read_taken_time(_fixture(r.file))), r.reading);
    }
}

TEST_F(PhotoDates, GivesTheSameReadingsFromSeveralThreads)
{
    std::vector<std::vector<std::string>> seen(4);
    {
        std::vector<std::jthread> threads;
        for (auto& mine : seen) {
            threads.emplace_back([&mine] {
                for (int turn = 0; turn < 5; ++turn) {
                    for (const auto& r : _readings) mine.push_back(_describe(read_taken_time(_fixture(r.file))));
                }
            });
        }
    }
    for (const auto& mine : seen) {
        ASSERT_EQ(mine.size(), 5 * std::size(_readings));
        for (std::size_t i = 0; i < mine.size(); ++i) {
            SCOPED_TRACE(_readings[i % std::size(_readings)].file);
            EXPECT_EQ(mine[i], _readings[i % std::size(_readings)].reading);
        }
    }
}

TEST_F(PhotoDates, AGoneFileReadsAsFailedWithZeros)
{
    const testing::TempFolder folder;
    TakenTime failed;
    failed.read_failed = true;
    EXPECT_EQ(read_taken_time(folder / "gone.jpg"), failed);
}

TEST_F(PhotoDates, ReadsOnlyTheHeadOfALargePhoto)
{
    // A gigabyte of pixels after the metadata, left as a hole.
    const testing::TempFolder folder;
    struct Case {
        std::string name;
        DateSource source;
    } cases[] = {
        {"jpeg_taken.jpg", DateSource::taken},
        {"png_taken.png", DateSource::taken},
        {"png_creation_time.png", DateSource::digitized_or_created},
        {"heic_xmp.heic", DateSource::taken},
    };
    for (const auto& [name, source] : cases) {
        SCOPED_TRACE(name);
        const auto path = folder / name;
        std::filesystem::copy_file(_fixture(name), path);
        std::filesystem::resize_file(path, 1024ull * 1024 * 1024);
        PhotoFile file(path);
        ASSERT_TRUE(file.is_open());
        const auto time = metadata_time(file);
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(time->source, source);
        EXPECT_LE(file.bytes_read(), 128u * 1024);
    }
}

#ifndef _WIN32
// Windows under Wine keeps no rights that would deny this program a file.
TEST_F(PhotoDates, AFileItMayNotReadGivesItsDateModified)
{
    const testing::TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const auto path = folder / "private.jpg";
    std::filesystem::copy_file(_fixture("jpeg_taken.jpg"), path);
    const auto modified = std::filesystem::last_write_time(_fixture("jpeg_taken.jpg"));
    std::filesystem::last_write_time(path, modified);
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(testing::run_unprivileged([&] { return _describe(read_taken_time(path)); }), _modified);
}
#endif

}  // namespace
}  // namespace zolvane::photo_dates
