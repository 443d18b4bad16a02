#pragma once

#include <cstddef>
#include <string>

#include "carry/carry_out.h"
#include "faces/catalogue.h"

namespace zolvane::faces {

// A summary names at most this many failures; the count is always complete.
inline constexpr std::size_t listed_failures_cap = 20;

// The text a failure of a run, or an undo, is told by: the carrier's own
// failures in `lang`, the system's in its own words.
[[nodiscard]] std::string failure_text(const RunFailure& failure, Language lang);

// The `partial_fail_msg` text for a run, or an undo, with failures, in `lang`.
[[nodiscard]] std::string partial_fail_message(const RunReport& report, Language lang);

// The `stopped_msg` text for a run, or an undo, that a stop ended, out of
// `total` items; the failure lines follow as in `partial_fail_msg`.
[[nodiscard]] std::string stopped_message(const RunReport& report, std::size_t total, Language lang);

}  // namespace zolvane::faces
