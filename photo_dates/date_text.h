#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/taken_time.h"

namespace zolvane::photo_dates {

// A clock that was never set says midnight at the start of one of these
// years: such a moment is no date, wherever it is read.
inline constexpr std::array<int, 3> placeholder_years{1970, 1900, 1904};

// A date text's reading, and whether the text gave a time of day or a date
// alone (read as 00:00:00).
struct DateReading {
    base::TakenTime time;
    bool has_time = false;
};

// The moment in a date text as Exif writes it ("2024:05:01 14:03:22"), XMP
// (ISO 8601, "2024-05-01T14:03:22.5+08:00", the time or its seconds may be
// left out) or a mail header ("Wed, 01 May 2024 14:03:22 +0800", as PNG's
// text asks). A zone after the time is left out of the reading: the clock is
// taken as it stands. Trailing NULs and spaces are allowed; a text that is
// blank, zero ("0000:00:00 00:00:00") or not a real date gives none, and so
// does a clock never set: exactly 1970-01-01, 1900-01-01 or 1904-01-01 at
// 00:00:00 (a date alone of those days stands, as does every other moment).
// The reading's source is left to the caller.
[[nodiscard]] std::optional<DateReading> read_date_text(std::string_view text);

// read_date_text's moment alone.
[[nodiscard]] std::optional<base::TakenTime> parse_date_text(std::string_view text);

// The milliseconds in an Exif sub-second text: the digits of a decimal
// fraction, so "5" is 500 and "045" is 45; beyond three digits they are cut.
[[nodiscard]] int subsecond_milliseconds(std::string_view text);

}  // namespace zolvane::photo_dates
