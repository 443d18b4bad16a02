#pragma once

namespace zolvane::base {

// The value 0..9 of a decimal digit of any script (general category Nd), or
// -1 for anything else: '²' and 'Ⅻ' have numeric values, but are no digits.
[[nodiscard]] int decimal_digit_value(char32_t c) noexcept;

}  // namespace zolvane::base
