#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace zolvane {

// The text without white space at either end. White space is the Unicode
// White_Space set plus the separator controls U+001C to U+001F, the same set
// the planner trims with; zero-width characters are kept.
[[nodiscard]] QString trimmed_text(const QString& text);

// The scope count as typed: absent when blank, else a whole number >= 0 with
// an optional ASCII sign, any Unicode decimal digits and single underscores
// between digits. Values past the int64 range are clamped. Throws PlanError
// "scope_int" for anything else and "scope_negative" below zero.
[[nodiscard]] std::optional<std::int64_t> parse_scope_count(const QString& text);

}  // namespace zolvane
