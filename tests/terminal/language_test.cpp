/*
 * Checks user_language against rows of LC_ALL, LC_MESSAGES and LANG, each set or unset in the
 * process environment before the call, and puts back the values found at the start.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cli/terminal/terminal.h"

namespace zolvane::terminal {
namespace {

// The locale's variables in their order of precedence; an empty one counts
// as not set.
TEST(LanguageTest, TheFirstLocaleVariableSetDecidesAndChineseInAnyRegionGivesZh)
{
    struct Row {
        // An empty optional unsets the variable, while "" sets it empty. The row {"", "",
        // "zh_SG.UTF-8"} shows that empty values are passed over, so LANG decides.
        std::optional<std::string> lc_all, lc_messages, lang;
        const char* language;
    };
    // For example, the row with LC_ALL "en_US.UTF-8" gives en even though both later variables say
    // zh. "zu_ZA.UTF-8" gives en because only a leading "zh" counts.
    const Row rows[] = {
        {{}, {}, {}, "en"},
        {{}, {}, "zh_CN.UTF-8", "zh"},
        {{}, {}, "zh_TW.Big5", "zh"},
        {{}, {}, "zh", "zh"},
        {{}, {}, "C.UTF-8", "en"},
        {{}, {}, "zu_ZA.UTF-8", "en"},
        {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "en"},
        {{}, "zh_HK.UTF-8", "en_GB.UTF-8", "zh"},
        {"", "", "zh_SG.UTF-8", "zh"},
        {"zh_CN.GB18030", "en_US.UTF-8", {}, "zh"},
    };
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // A variable absent at the start stays an empty optional, so the final loop unsets it again.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* value = std::getenv(names[i])) saved[i] = value;
    }
    const auto set = [&](int i, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(names[i], value->c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    };
    for (const Row& row : rows) {
        // "-" marks an unset variable in the trace.
        SCOPED_TRACE(row.lc_all.value_or("-") + " " + row.lc_messages.value_or("-") + " " + row.lang.value_or("-"));
        set(0, row.lc_all);
        set(1, row.lc_messages);
        set(2, row.lang);
        EXPECT_EQ(user_language(), row.language);
    }
    // EXPECT_EQ does not end the test, so the loop above always finishes and the restore always
    // runs.
    for (int i = 0; i < 3; ++i) set(i, saved[i]);
}

}  // namespace
}  // namespace zolvane::terminal
