#pragma once

#include <cstddef>

#include <QString>

#include "carry/carry_out.h"
#include "faces/run_summary.h"

namespace zolvane {

using faces::listed_failures_cap;

// The `partial_fail_msg` text for a run, or an undo, with failures, in `lang`.
[[nodiscard]] QString partial_fail_message(const RunReport& report, const QString& lang);

// The `stopped_msg` text for a run, or an undo, that a stop ended, out of
// `total` items; the failure lines follow as in `partial_fail_msg`.
[[nodiscard]] QString stopped_message(const RunReport& report, std::size_t total, const QString& lang);

}  // namespace zolvane
