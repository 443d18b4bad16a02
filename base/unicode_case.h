#pragma once

#include <string>

namespace zolvane::base {

// Two characters match regardless of case exactly when their keys are equal:
// the full upper-case mapping of the simple lower-case mapping. Equal simple
// lower-case mappings give equal keys, so one comparison covers both ways in
// which characters may match, and no character ever matches several.
[[nodiscard]] std::u32string case_key(char32_t c);

// The simple (one-to-one) lower-case mapping, as Windows compares names.
[[nodiscard]] char32_t simple_lower(char32_t c) noexcept;

}  // namespace zolvane::base
