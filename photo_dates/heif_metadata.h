#pragma once

#include <optional>
#include <string>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// The Exif block (its TIFF structure) of a HEIF image (HEIC, AVIF): the item
// of type Exif that the meta box lists and locates, wherever in the file its
// bytes lie, as phones keep it in the media data. None when the file is no
// such image, has no Exif item, or its boxes are damaged. Reads the meta box
// and the item, never more than a few MiB.
[[nodiscard]] std::optional<std::string> heif_exif_block(PhotoFile& file);

}  // namespace zolvane::photo_dates
