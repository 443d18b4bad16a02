#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/plan_item.h"
#include "planning/file_system_error.h"
#include "planning/name_rule.h"
#include "planning/plan_control.h"
#include "planning/plan_error.h"
#include "planning/rename_settings.h"

namespace zolvane {

// Computes the complete plan for one folder without touching the disk.
// Throws PlanError for bad settings and FileSystemError for a read that fails
// for another reason than the entry's absence, and PlanStopped when a stop
// asked for through `control` ends it.
[[nodiscard]] RenamePlan plan_renames(const RenameSettings& settings, const PlanControl& control = {},
                                      NameRule rule = platform_name_rule());

// plan_renames with the mode and the scope as their Chinese texts: mode
// "完全替换", "前面追加", "后面追加", "部分替换" or "拍摄日期" (which, given no date
// format here, refuses a folder with files as "bad_date_format"); scope
// "全部", "前面" or "后面", any other the middle. Another mode fails with
// "unknown_mode", once the folder is found to hold files.
[[nodiscard]] RenamePlan build_rename_plan(const std::filesystem::path& folder, std::string_view mode,
                                           std::string_view new_name, std::string_view replace_old, bool case_sensitive,
                                           std::string_view scope, std::optional<std::int64_t> scope_chars,
                                           const std::optional<std::filesystem::path>& output_folder,
                                           std::string_view new_format);

}  // namespace zolvane
