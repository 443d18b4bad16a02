#pragma once

#include <filesystem>
#include <system_error>

#include "carry/move_no_replace.h"

namespace zolvane::carry_detail {

// One no-replace move of the system's own, from one name to another.
using PlainMove = std::error_code (*)(const std::filesystem::path& src, const std::filesystem::path& dst);

// Moves src onto dst, a name that differs from its own only in case, where
// the folder will not rename it in place: the file steps aside under a fresh
// dot-name, told to `before_aside` first, and comes back under dst, each step
// by `move`, which refuses to replace anything. Should the new name be
// another file's after all, the second step fails and the file returns.
[[nodiscard]] std::error_code move_by_way_of_aside(const std::filesystem::path& src, const std::filesystem::path& dst,
                                                   const BeforeAside& before_aside, PlainMove move);

}  // namespace zolvane::carry_detail
