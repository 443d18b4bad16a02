#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zolvane::faces {

// The scope count as typed in either face: absent when blank, else a whole
// number >= 0 with an optional ASCII sign, decimal digits of any script and
// single underscores between digits. White space at either end is ignored;
// values past the int64 range are clamped. Throws PlanError "scope_int" for
// anything else and "scope_negative" below zero.
[[nodiscard]] std::optional<std::int64_t> scope_count(std::u32string_view typed);

}  // namespace zolvane::faces
