#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace zolvane {

// The text without white space at either end. White space is the Unicode
// White_Space set plus the separator controls U+001C to U+001F, the same set
// the planner trims with; zero-width characters are kept.
[[nodiscard]] QString trimmed_text(const QString& text);

// The scope count as typed, read as faces::scope_count reads it, so that the
// window and the command line take the same texts.
[[nodiscard]] std::optional<std::int64_t> parse_scope_count(const QString& text);

}  // namespace zolvane
