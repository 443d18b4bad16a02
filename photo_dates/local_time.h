#pragma once

#include <cstdint>
#include <optional>

#include "base/taken_time.h"

namespace zolvane::photo_dates {

// The reading of a moment, given as milliseconds since 1970-01-01 UTC, on
// this computer's calendar and clock in its own time zone (TZ where set);
// none where the system cannot show it.
[[nodiscard]] std::optional<base::TakenTime> local_reading(std::int64_t unix_ms, base::DateSource source);

}  // namespace zolvane::photo_dates
