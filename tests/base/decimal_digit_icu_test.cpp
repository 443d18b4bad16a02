/*
 * Compares decimal_digit_value with ICU for every code point from 0 to 0x10FFFF, once ICU's
 * Unicode version is confirmed to match the table's; the first ten mismatches are reported one by
 * one and the total must be zero.
 */
#include "base/decimal_digit.h"

#include <unicode/uchar.h>

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

TEST(DecimalDigitIcu, TableEqualsIcuForEveryCodePoint)
{
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    // A version mismatch stops the test here, before differing digit assignments could show up as
    // failures.
    ASSERT_STREQ(text, "15.0") << "ICU speaks another Unicode version than the table";

    int differences = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const auto cp = static_cast<UChar32>(c);
        // u_charDigitValue alone would also give '²' its 2.
        const int expected = u_charType(cp) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(cp) : -1;
        if (decimal_digit_value(c) != expected && ++differences <= 10) {
            ADD_FAILURE() << std::hex << "decimal_digit_value(U+" << static_cast<unsigned>(c) << ") = " << std::dec
                          << decimal_digit_value(c) << ", ICU: " << expected;
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace zolvane::base
