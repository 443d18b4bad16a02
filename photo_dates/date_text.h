#pragma once

#include <optional>
#include <string_view>

#include "base/taken_time.h"

namespace zolvane::photo_dates {

// The moment in a date text as Exif writes it ("2024:05:01 14:03:22") or XMP
// (ISO 8601, "2024-05-01T14:03:22.5+08:00", the time or its seconds may be
// left out). A zone after the time is left out of the reading: the clock is
// taken as it stands. Trailing NULs and spaces are allowed; a text that is
// blank, zero ("0000:00:00 00:00:00") or not a real date gives none. The
// reading's source is left to the caller.
[[nodiscard]] std::optional<base::TakenTime> parse_date_text(std::string_view text);

// The milliseconds in an Exif sub-second text: the digits of a decimal
// fraction, so "5" is 500 and "045" is 45; beyond three digits they are cut.
[[nodiscard]] int subsecond_milliseconds(std::string_view text);

}  // namespace zolvane::photo_dates
