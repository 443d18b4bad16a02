#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "planning/name_rule.h"

namespace zolvane::planning {

// A leading dot, or a hidden flag or attribute where the platform has one.
[[nodiscard]] bool _is_hidden_file(const std::filesystem::path& path);

// The folder's visible regular files (links followed), not descending, sorted
// by name code point by code point (after lower-casing under the Windows rule).
[[nodiscard]] std::vector<std::filesystem::path> _list_visible_files(
    const std::filesystem::path& folder, NameRule rule = platform_name_rule());

// The number of entries in the folder, "." and ".." not counted; absent when
// it cannot be listed.
[[nodiscard]] std::optional<std::size_t> count_entries(const std::filesystem::path& folder);

}  // namespace zolvane::planning
