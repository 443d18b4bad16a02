#pragma once

#include <optional>
#include <string>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// A JPEG's Exif block (the TIFF structure after "Exif\0\0") and its XMP
// packet, each empty where it has none.
struct JpegMetadata {
    std::string exif;
    std::string xmp;
};

// Walks a JPEG's segments up to its image data, the first of each kind
// taken; none when the file is no JPEG. A segment cut off by the end of the
// file ends the walk with what was found before it.
[[nodiscard]] std::optional<JpegMetadata> jpeg_metadata(PhotoFile& file);

}  // namespace zolvane::photo_dates
