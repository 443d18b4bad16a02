/*
 * Parses the scope count typed in a face into a non-negative int64, or none for blank text, and
 * throws PlanError for text that is not such a number.
 */
#include "faces/scope_count.h"

#include <limits>

#include "base/decimal_digit.h"
#include "base/text.h"
#include "planning/plan_error.h"

namespace zolvane::faces {

std::optional<std::int64_t> scope_count(std::u32string_view typed)
{
    const std::u32string_view text = base::trim(typed);
    if (text.empty()) {
        return std::nullopt;
    }
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == U'+' || text[0] == U'-') {
        negative = text[0] == U'-';
        ++i;
    }

    constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t value = 0;
    bool previous_was_digit = false;
    bool any_digit = false;
    for (; i < text.size(); ++i) {
        const char32_t c = text[i];
        // One underscore may follow a digit. A second one in a row, or a leading one, reaches
        // decimal_digit_value and, not being a digit, throws.
        if (c == U'_' && previous_was_digit) {
            previous_was_digit = false;
            continue;
        }
        const int digit = base::decimal_digit_value(c);
        if (digit < 0) {
            throw PlanError(PlanFailure::scope_int);
        }
        const auto d = static_cast<std::uint64_t>(digit);
        // Saturates instead of overflowing: once value*10+d would pass the int64 maximum, value
        // stays at that maximum, so twenty nines yield 9223372036854775807.
        value = value > (limit - d) / 10 ? limit : value * 10 + d;
        previous_was_digit = true;
        any_digit = true;
    }
    // A trailing underscore, or a sign with nothing behind it.
    if (!any_digit || !previous_was_digit) {
        throw PlanError(PlanFailure::scope_int);
    }
    // A minus sign is refused only on a nonzero value, so "-0" and "-0_0" read as 0.
    if (negative && value != 0) {
        throw PlanError(PlanFailure::scope_negative);
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace zolvane::faces
