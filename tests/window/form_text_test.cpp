/*
 * Table tests for two text helpers of the form: parse_scope_count, which reads a typed scope
 * count, and trimmed_text. The count allows surrounding white space, one leading ASCII plus,
 * single underscores between digits and decimal digits of any script. It gives no value for blank
 * text and clamps anything beyond int64 to its maximum. Anything else throws a PlanError whose
 * code is scope_negative or scope_int. trimmed_text removes only characters of a white-space set
 * at both ends.
 */
#include "window/form_text.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "planning/rename_plan.h"

namespace zolvane {
namespace {

TEST(ScopeCount, ParsesWhatPeopleTypeAndRejectsTheRest)
{
    // Numbers past int64 clamp to this value instead of failing.
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        QString typed;
        std::optional<std::int64_t> value;  // when it parses
        const char* failure;                // else the failure code
    };
    // "-0" parses to 0 while "-5" is negative, so the minus sign fails only a value above zero;
    // "-99999999999999999999999" is still negative rather than clamped.
    const Case cases[] = {
        {"", std::nullopt, nullptr},
        {" \t\u3000", std::nullopt, nullptr},
        {"3", 3, nullptr},
        {"  42 ", 42, nullptr},
        {"\u3000"
         "5"
         "\u3000",
         5, nullptr},
        {"007", 7, nullptr},
        {"+8", 8, nullptr},
        {"1_0", 10, nullptr},
        {"1_000_000", 1000000, nullptr},
        {"-0", 0, nullptr},
        {"０", 0, nullptr},
        {"１２", 12, nullptr},                                      // full-width digits
        {"\u0661\u0662", 12, nullptr},                              // Arabic-Indic digits
        {QString::fromUcs4(U"\U0001D7D9\U0001D7DA"), 12, nullptr},  // mathematical digits, beyond UTF-16's BMP
        {"99999999999999999999999", max, nullptr},
        {"9223372036854775807", max, nullptr},
        {"9223372036854775808", max, nullptr},
        {"-5", std::nullopt, "scope_negative"},
        {"-1_0", std::nullopt, "scope_negative"},
        {"-99999999999999999999999", std::nullopt, "scope_negative"},
        {"－5", std::nullopt, "scope_int"},  // full-width minus
        {"＋5", std::nullopt, "scope_int"},  // full-width plus
        {"3.5", std::nullopt, "scope_int"},
        {"abc", std::nullopt, "scope_int"},
        {"1 2", std::nullopt, "scope_int"},
        {"- 5", std::nullopt, "scope_int"},
        {"1__0", std::nullopt, "scope_int"},
        {"_1", std::nullopt, "scope_int"},
        {"1_", std::nullopt, "scope_int"},
        {"+", std::nullopt, "scope_int"},
        {"-", std::nullopt, "scope_int"},
        {"+-1", std::nullopt, "scope_int"},
        {"²", std::nullopt, "scope_int"},  // has a digit value, but is no decimal digit
        {"Ⅻ", std::nullopt, "scope_int"},
        {"0x10", std::nullopt, "scope_int"},
        {"\u200b"
         "5",
         std::nullopt, "scope_int"},  // zero-width space is no white space
    };
    // A null failure means the text must parse to c.value. Any other case must throw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (c.failure == nullptr) {
            EXPECT_EQ(parse_scope_count(c.typed), c.value);
            continue;
        }
        // A case that should fail but returns is reported with what it parsed to, or "absent" for
        // no value.
        try {
            const auto value = parse_scope_count(c.typed);
            ADD_FAILURE() << "parsed as " << (value ? std::to_string(*value) : "absent");
        } catch (const PlanError& failure) {
            // The exception's message and its code's text must both be the expected failure code.
            EXPECT_STREQ(failure.what(), c.failure);
            EXPECT_EQ(failure_code_text(failure.code()), c.failure);
        }
    }
}

TEST(TrimmedText, RemovesTheWhiteSpaceSetOnly)
{
    struct Case {
        QString text;
        QString trimmed;
    };
    // The ASCII separators 0x1C to 0x1F, the next-line character, no-break and ideographic spaces
    // all count as white space. Zero-width space and U+FEFF are kept even at the ends.
    const Case cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\v\f\r a \r\n", "a"},
        {"\u001c\u001d\u001e\u001f"
         "a"
         "\u001f",
         "a"},
        {"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000"
         "a"
         "\u3000",
         "a"},
        {"\u200b"
         "a"
         "\ufeff",
         "\u200b"
         "a"
         "\ufeff"},
        {"\u3000\u3000", ""},
        {"/tmp/my folder ", "/tmp/my folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(trimmed_text(c.text), c.trimmed);
    }
}

}  // namespace
}  // namespace zolvane
