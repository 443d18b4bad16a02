#pragma once

#include <optional>

#include "photo_dates/photo_file.h"
#include "base/taken_time.h"

namespace zolvane::photo_dates {

// The first of these in the file's Exif, XMP and PNG text that reads as a
// date with a time of day, or where none has a time, the first date alone
// (at 00:00:00):
//   taken:                Exif DateTimeOriginal (with SubSecTimeOriginal), in
//                         the Exif directory, else in the first directory;
//                         XMP exif:DateTimeOriginal, photoshop:DateCreated;
//   digitized_or_created: Exif DateTimeDigitized (with SubSecTimeDigitized),
//                         XMP xmp:CreateDate, exif:DateTimeDigitized;
//                         a PNG's "Creation Time" text.
// A clock never set (1970-01-01, 1900-01-01 or 1904-01-01 at 00:00:00) is no
// date, and the next is looked for.
// A JPEG's segments are walked here, a HEIF image's Exif and XMP items
// located here, the date of taking read straight from an Exif block's
// directories, and a PNG's text chunks walked here; everything else is
// exiv2's reading.
// None for a file exiv2 does not know or that holds none of them. What was
// read before damage stopped the reading still counts. Throws what exiv2 or
// the system throws.
[[nodiscard]] std::optional<base::TakenTime> metadata_time(PhotoFile& file);

}  // namespace zolvane::photo_dates
