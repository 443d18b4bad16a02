#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "planning/date_naming.h"
#include "planning/listing.h"
#include "planning/name_rule.h"
#include "base/plan_item.h"
#include "planning/unique_path.h"

namespace zolvane::planning {

// build_rename_plan takes the quick way of each step. This entry point can
// force the long ways, so that tests hold the two against each other on a
// machine where the quick ones always work.
struct PlanWays {
    ListingWays listing{};
    CheckWay check = CheckWay::from_listing;
    // For the date mode and the order by date taken; without it every file
    // is dated by nothing and named by a zero moment.
    const DateNaming* dates = nullptr;
};

[[nodiscard]] RenamePlan build_rename_plan_by(PlanWays ways, const std::filesystem::path& folder, std::string_view mode,
                                              std::string_view new_name, std::string_view replace_old,
                                              bool case_sensitive, std::string_view scope,
                                              std::optional<std::int64_t> scope_chars,
                                              const std::optional<std::filesystem::path>& output_folder,
                                              std::string_view new_format, NameRule rule = platform_name_rule(),
                                              const PlanControl& control = {});

}  // namespace zolvane::planning
