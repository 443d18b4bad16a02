#pragma once

#include "base/plan_item.h"
#include "planning/listing.h"
#include "planning/name_rule.h"
#include "planning/plan_control.h"
#include "planning/rename_settings.h"
#include "planning/unique_path.h"

namespace zolvane::planning {

// plan_renames takes the quick way of each step. This entry point can force
// the long ways, so that tests hold the two against each other on a machine
// where the quick ones always work. The listing's order is the settings'.
struct PlanWays {
    ListingWays listing{};
    CheckWay check = CheckWay::from_listing;
};

[[nodiscard]] RenamePlan plan_renames_by(PlanWays ways, const RenameSettings& settings, const PlanControl& control = {},
                                         NameRule rule = platform_name_rule());

}  // namespace zolvane::planning
