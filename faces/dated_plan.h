#pragma once

#include <vector>

#include "planning/plan_control.h"
#include "planning/rename_plan.h"
#include "planning/rename_settings.h"

namespace zolvane::faces {

// The plan of `settings`, each file's moment taken read by the photo dates
// library where the mode or the order asks for it. `fell_back`, when given,
// tells per item of a plan named by the date taken whether its date is only
// the file's date modified, for the preview's lines.
[[nodiscard]] RenamePlan plan_with_dates(const RenameSettings& settings, const PlanControl& control = {},
                                         std::vector<bool>* fell_back = nullptr);

}  // namespace zolvane::faces
