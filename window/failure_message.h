#pragma once

#include <QString>

#include "planning/plan_error.h"

namespace zolvane {

// The message shown in `lang` for a failure of the form reader or the
// planner. A code without a message of its own (unknown_mode) is shown as
// what() gives it.
[[nodiscard]] QString failure_message(const QString& lang, const PlanError& failure);

}  // namespace zolvane
