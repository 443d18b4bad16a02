#pragma once

#include <optional>

#include "photo_dates/photo_file.h"
#include "base/taken_time.h"

namespace zolvane::photo_dates {

// The first of these in the file's Exif and XMP that reads as a real date:
//   taken:                Exif DateTimeOriginal (with SubSecTimeOriginal),
//                         XMP exif:DateTimeOriginal, photoshop:DateCreated;
//   digitized_or_created: Exif DateTimeDigitized (with SubSecTimeDigitized),
//                         XMP xmp:CreateDate, exif:DateTimeDigitized.
// A JPEG's segments are walked here, a HEIF image's Exif item located here,
// and the date of taking read straight from an Exif block's directory;
// everything else is exiv2's reading.
// None for a file exiv2 does not know or that holds none of them. What was
// read before damage stopped the reading still counts. Throws what exiv2 or
// the system throws.
[[nodiscard]] std::optional<base::TakenTime> metadata_time(PhotoFile& file);

}  // namespace zolvane::photo_dates
