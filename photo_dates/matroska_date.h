#pragma once

#include <cstdint>
#include <optional>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// Whether the file is a Matroska or WebM video: an EBML header whose document
// type names one of them.
[[nodiscard]] bool is_matroska(PhotoFile& file);

// When the video was made, from its segment information's DateUTC, as
// milliseconds since 1970-01-01 UTC; none when the information, looked for
// among the segment's first elements up to its first cluster, holds no date.
// Only element headers and the information's own elements are read.
[[nodiscard]] std::optional<std::int64_t> matroska_created_unix_ms(PhotoFile& file);

}  // namespace zolvane::photo_dates
