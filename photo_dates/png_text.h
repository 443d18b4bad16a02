#pragma once

#include <optional>
#include <string>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// The text a PNG keeps under the keyword "Creation Time" (a tEXt chunk, or
// an iTXt one left uncompressed); none when the file is no PNG or has none.
// The chunks are walked up to the image data, and past it only as far as the
// file's first 64 KiB, which are read anyway: a small picture's text written
// after its pixels is found, a large one's pixels are never read.
[[nodiscard]] std::optional<std::string> png_creation_time(PhotoFile& file);

}  // namespace zolvane::photo_dates
