#include "base/decimal_digit.h"

#include <algorithm>
#include <iterator>

#include "base/unicode_digit_table.h"

namespace zolvane::base {

// From a table generated from the Unicode Character Database
// (scripts/gen_unicode_case.py --digits), so that every face on every
// platform takes the same digits, whatever Unicode version its toolkit speaks.
int decimal_digit_value(char32_t c) noexcept
{
    using namespace digit_table;
    if (c < 0x80) return (c >= '0' && c <= '9') ? static_cast<int>(c - '0') : -1;
    // The last run that starts at or before c; c is its digit if it lies within.
    const char32_t* after = std::upper_bound(std::begin(zeros), std::end(zeros), c);
    if (after == std::begin(zeros)) return -1;
    const char32_t offset = c - *(after - 1);
    return offset < digits_per_run ? static_cast<int>(offset) : -1;
}

}  // namespace zolvane::base
