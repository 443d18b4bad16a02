/*
 * Chooses a date for a file: a movie's phone clock, else its movie header's creation time, else a
 * Matroska creation date, else the photo metadata. When those give nothing, or anything throws,
 * the file's date modified is used, and failing that a reading marked read_failed. Video times
 * counted in UTC go through local_reading.
 */
#include "photo_dates/read_taken_time.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include "photo_dates/date_text.h"
#include "photo_dates/local_time.h"
#include "photo_dates/matroska_date.h"
#include "photo_dates/metadata_time.h"
#include "photo_dates/movie_header.h"
#include "photo_dates/movie_local_time.h"
#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {
namespace {

using base::DateSource;
using base::TakenTime;

// A video's clock that was never set, counted in milliseconds from 1970 in
// UTC.
bool _placeholder(std::int64_t unix_ms)
{
    using namespace std::chrono;
    // Each year's 1 January at midnight UTC is matched exactly, so a clock set even a millisecond
    // later is kept.
    for (const int year : placeholder_years) {
        const sys_days start{std::chrono::year{year} / January / 1};
        if (unix_ms == duration_cast<milliseconds>(start.time_since_epoch()).count()) return true;
    }
    return false;
}

std::optional<TakenTime> _time_within(const std::filesystem::path& path)
{
    PhotoFile file(path);
    if (!file.is_open()) return std::nullopt;
    if (is_movie(file)) {
        if (auto time = movie_local_time(file)) return time;
        const auto seconds = movie_created_unix_seconds(file);
        // The header's seconds become milliseconds before the check, as Matroska's times already
        // are.
        if (!seconds || _placeholder(*seconds * 1000)) return std::nullopt;
        return local_reading(*seconds * 1000, DateSource::video_created);
    }
    if (is_matroska(file)) {
        const auto milliseconds = matroska_created_unix_ms(file);
        if (!milliseconds || _placeholder(*milliseconds)) return std::nullopt;
        return local_reading(*milliseconds, DateSource::video_created);
    }
    return metadata_time(file);
}

}  // namespace

TakenTime read_taken_time(const std::filesystem::path& file) noexcept
{
    try {
        if (auto time = _time_within(file)) return *time;
    } catch (...) {
        // exiv2's errors and the system's alike: the date modified will do.
    }
    try {
        if (const auto modified = modified_unix_ms(file)) {
            if (auto time = local_reading(*modified, DateSource::modified)) return *time;
        }
    } catch (...) {
    }
    // No date at all: a default TakenTime flagged read_failed, which the caller can tell apart
    // from a real date.
    TakenTime unknown;
    unknown.read_failed = true;
    return unknown;
}

}  // namespace zolvane::photo_dates
