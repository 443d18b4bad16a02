#include "base/decimal_digit.h"

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

// Known answers that must hold on every platform, including those where no
// Unicode library is at hand to compare the whole table with.
TEST(DecimalDigit, KnownCodePoints)
{
    struct Row {
        char32_t c;
        int value;
    } rows[] = {
        {U'0', 0},            // ASCII
        {U'9', 9},            // ASCII
        {U'/', -1},           // right before the ASCII digits
        {U':', -1},           // right after them
        {0, -1},              // the first code point
        {U'a', -1},           // a letter
        {U'\u0660', 0},       // Arabic-Indic
        {U'\u0669', 9},       // Arabic-Indic
        {U'\u066A', -1},      // Arabic percent sign, right after the run
        {U'\u0966', 0},       // Devanagari
        {U'\uFF0F', -1},      // full-width solidus, right before the run
        {U'\uFF1A', -1},      // full-width colon, right after it
        {U'\U0001D7CE', 0},   // mathematical bold digit zero, beyond the Basic Multilingual Plane
        {U'\U0001D7D8', 0},   // the next run begins where the bold one ends
        {U'\U0001D7FF', 9},   // mathematical monospace digit nine
        {U'\U0001D800', -1},  // right after it
        {U'\U0001FBF9', 9},   // segmented digit nine, the last run
        {U'\U0001FBFA', -1},  // right after it
        {U'\u00B2', -1},      // superscript two: a numeric value, but no decimal digit
        {U'\u00BD', -1},      // one half
        {U'\u216B', -1},      // Roman numeral twelve
        {U'\u1369', -1},      // Ethiopic digit one: no decimal digit either
        {U'\u3007', -1},      // ideographic number zero is a letter number
        {U'\u4E00', -1},      // the ideograph for one
        {0xD800, -1},         // a lone surrogate
        {0x110000, -1},       // past the last code point
        {0xFFFFFFFF, -1},     // the largest char32_t
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << "U+" << static_cast<unsigned>(row.c));
        EXPECT_EQ(decimal_digit_value(row.c), row.value);
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decimal_digit_value(static_cast<char32_t>(U'\uFF10' + i)), i);  // full-width digits
    }
}

}  // namespace
}  // namespace zolvane::base
