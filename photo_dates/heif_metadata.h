#pragma once

#include <optional>
#include <string>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// A HEIF image's Exif block (its TIFF structure) and its XMP packet, each
// empty where it has none.
struct HeifMetadata {
    std::string exif;
    std::string xmp;
};

// The metadata items of a HEIF image (HEIC, AVIF), as its meta box lists and
// locates them, wherever in the file their bytes lie, as phones keep them in
// the media data: the item of type Exif, and the item of type mime whose
// content is XMP (application/rdf+xml). An item whose boxes are damaged is
// left empty; none when the file is no such image. Reads the meta box and
// the items, never more than a few MiB each.
[[nodiscard]] std::optional<HeifMetadata> heif_metadata(PhotoFile& file);

}  // namespace zolvane::photo_dates
