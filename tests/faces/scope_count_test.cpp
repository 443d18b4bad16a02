#include "faces/scope_count.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "planning/plan_error.h"

namespace zolvane::faces {
namespace {

TEST(ScopeCount, ReadsAnyScriptsDecimalDigitsAndRefusesTheRest)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::u32string typed;
        std::optional<std::int64_t> value;  // when it parses
        const char* failure;                // else the failure code
    };
    const Case cases[] = {
        {U"", std::nullopt, nullptr},
        {U" \t\u3000\u001f", std::nullopt, nullptr},  // white space only is blank too
        {U"3", 3, nullptr},
        {U"\u3000 42\t", 42, nullptr},
        {U"007", 7, nullptr},
        {U"+8", 8, nullptr},
        {U"-0", 0, nullptr},
        {U"1_000_000", 1000000, nullptr},
        {U"\uFF13", 3, nullptr},                         // full-width
        {U"\uFF11\uFF12", 12, nullptr},                  // full-width
        {U"\u0661\u0662\u0663", 123, nullptr},           // Arabic-Indic
        {U"1\u0662\uFF13_4\U0001D7D1", 12343, nullptr},  // scripts mixed, the last beyond the BMP
        {U"9223372036854775807", max, nullptr},
        {U"9223372036854775808", max, nullptr},  // clamped
        {U"99_999_999_999_999_999_999_999", max, nullptr},
        {U"-5", std::nullopt, "scope_negative"},
        {U"-\uFF15", std::nullopt, "scope_negative"},
        {U"-99999999999999999999999", std::nullopt, "scope_negative"},
        {U"\u00B2", std::nullopt, "scope_int"},  // superscript two: a numeric value, no decimal digit
        {U"1\u00B2", std::nullopt, "scope_int"},
        {U"\u216B", std::nullopt, "scope_int"},  // Roman numeral twelve
        {U"\u4E09", std::nullopt, "scope_int"},  // the ideograph for three
        {U"a", std::nullopt, "scope_int"},
        {U"2x", std::nullopt, "scope_int"},
        {U"0x10", std::nullopt, "scope_int"},
        {U"3.5", std::nullopt, "scope_int"},
        {U"1 2", std::nullopt, "scope_int"},
        {U"- 5", std::nullopt, "scope_int"},
        {U"\uFF0D5", std::nullopt, "scope_int"},  // full-width minus: the sign is ASCII only
        {U"\uFF0B5", std::nullopt, "scope_int"},  // full-width plus
        {U"+-1", std::nullopt, "scope_int"},
        {U"+", std::nullopt, "scope_int"},
        {U"-", std::nullopt, "scope_int"},
        {U"_1", std::nullopt, "scope_int"},
        {U"1_", std::nullopt, "scope_int"},
        {U"1__0", std::nullopt, "scope_int"},
        {U"-_1", std::nullopt, "scope_int"},
        {U"\u200B5", std::nullopt, "scope_int"},  // zero-width space is no white space
        {U"5\xDCFF", std::nullopt, "scope_int"},  // a byte that was not UTF-8, as decoded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::encode_text(c.typed));
        if (c.failure == nullptr) {
            EXPECT_EQ(scope_count(c.typed), c.value);
            continue;
        }
        try {
            const auto value = scope_count(c.typed);
            ADD_FAILURE() << "parsed as " << (value ? std::to_string(*value) : "absent");
        } catch (const PlanError& failure) {
            EXPECT_STREQ(failure.what(), c.failure);
        }
    }
}

}  // namespace
}  // namespace zolvane::faces
