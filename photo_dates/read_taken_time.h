#pragma once

#include <filesystem>

#include "base/taken_time.h"

namespace zolvane::photo_dates {

// When the photo or video at `file` was taken, from the first source that
// gives a real date:
//   1. the photo's Exif or XMP date of taking (DateSource::taken), then its
//      date of digitizing or creation, then a PNG's "Creation Time" text
//      (digitized_or_created): the camera's clock as it stands, sub-seconds
//      as milliseconds; a date with a time of day before a date alone, and
//      a clock never set (1970-01-01, 1900-01-01, 1904-01-01 at 00:00:00)
//      taken as no date;
//   2. a video's creation time (video_created): a QuickTime or MP4 movie's
//      metadata key com.apple.quicktime.creationdate, else its user data's
//      ©day, each with its zone's offset and kept as the phone's clock showed
//      it; else the movie header's time, or a Matroska or WebM video's
//      DateUTC, kept in UTC and shown in the computer's local time zone;
//   3. the file's date modified (modified), in local time.
// Damaged or unreadable metadata moves on to the next source, and a file that
// cannot be read at all gives its date modified. When not even that can be
// read (the file is gone), the reading is all zeros with read_failed set.
// Large files cost a few reads, never a reading of the whole. Safe to call
// from several threads at once.
[[nodiscard]] base::TakenTime read_taken_time(const std::filesystem::path& file) noexcept;

}  // namespace zolvane::photo_dates
