#pragma once

#include <cstdint>
#include <optional>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// Whether the file is a QuickTime or MP4 movie: an ISO base media file whose
// brands name no still image format (HEIC, AVIF and the like keep their dates
// in Exif), or an old QuickTime file that starts with its movie's boxes.
[[nodiscard]] bool is_movie(PhotoFile& file);

// When the movie was made, from its movie header (moov/mvhd, version 0 or 1),
// as seconds since 1970-01-01 UTC; none when there is no header or it leaves
// the time unset (zero). Only box headers and the movie header are read: a
// few small reads, however large the file.
[[nodiscard]] std::optional<std::int64_t> movie_created_unix_seconds(PhotoFile& file);

}  // namespace zolvane::photo_dates
