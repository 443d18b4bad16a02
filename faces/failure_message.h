#pragma once

#include <string>

#include "faces/catalogue.h"
#include "planning/plan_error.h"

namespace zolvane::faces {

// The message shown in `lang` for a failure of the settings or the planner,
// as UTF-8. A code without a message of its own (unknown_mode) is shown as
// what() gives it.
[[nodiscard]] std::string failure_message(Language lang, const PlanError& failure);

}  // namespace zolvane::faces
