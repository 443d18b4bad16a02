#pragma once

#include <filesystem>
#include <vector>

#include "planning/name_rule.h"

namespace zolvane::planning {

// A leading dot, or a hidden flag or attribute where the platform has one.
[[nodiscard]] bool _is_hidden_file(const std::filesystem::path& path);

// The folder's visible regular files (links followed), not descending, sorted
// by name code point by code point (after lower-casing under the Windows rule).
[[nodiscard]] std::vector<std::filesystem::path> _list_visible_files(
    const std::filesystem::path& folder, NameRule rule = platform_name_rule());

}  // namespace zolvane::planning
