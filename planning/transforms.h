#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planning/rename_settings.h"

namespace zolvane::planning {

// Literal replacement of every non-overlapping occurrence, left to right;
// inserted text is never searched again. An empty search text changes nothing.
[[nodiscard]] std::u32string replace_exact(std::u32string_view text, std::u32string_view old_text,
                                           std::u32string_view new_text);
[[nodiscard]] std::u32string _apply_case_insensitive_replace(std::u32string_view text, std::u32string_view old_text,
                                                             std::u32string_view new_text);

// The characters of a stem of `size` that a scope covers: from `start`,
// `length` of them.
struct ScopeSpan {
    std::size_t start;
    std::size_t length;
};
[[nodiscard]] ScopeSpan _scope_span(std::size_t size, Scope scope, std::optional<std::int64_t> count) noexcept;

// Replaces only inside the first, the last or the middle `count` characters
// of the stem; Scope::all, or an absent, zero or negative count, means the
// whole stem.
[[nodiscard]] std::u32string _replace_in_scope(std::u32string_view stem, std::u32string_view old_text,
                                               std::u32string_view new_text, bool case_sensitive, Scope scope,
                                               std::optional<std::int64_t> count);

// Comma-separated lists: at least two non-empty pieces, or absent.
[[nodiscard]] std::optional<std::vector<std::u32string>> _parse_keyword_list(std::u32string_view raw);
[[nodiscard]] std::u32string _normalize_single_keyword(std::u32string_view raw);
[[nodiscard]] std::optional<std::vector<std::u32string>> _parse_format_list(std::u32string_view raw);
[[nodiscard]] std::u32string _normalize_single_format(std::u32string_view raw);

}  // namespace zolvane::planning
