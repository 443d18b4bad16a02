/*
 * Tests DateFormat: which format strings usable() accepts, and how name() and append() turn a
 * base::TakenTime into text. The first test checks acceptance only. The second test checks
 * rendering, runs and quotes, and that append() matches name() byte for byte.
 */
#include "planning/date_format.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zolvane::planning {
namespace {

// A format is refused when it is blank or only whitespace, including U+3000. It is also refused
// when its only letters are quoted or are lone y, m, s or z, which render as typed. Control bytes
// and the path characters tested below refuse it as well.
TEST(DateFormat, RefusesBlankLetterlessAndForbiddenFormats)
{
    struct Case {
        std::string format;
        bool usable;
    };
    std::vector<Case> cases = {
        {"", false},
        {"   ", false},
        {"\xE3\x80\x80", false},  // U+3000, the ideographic space
        {"photo", false},
        {"'yyyy-MM-dd'", false},  // quoted letters stand as typed
        {"y", false},
        {"m", false},
        {"s", false},
        {"z zz", false},
        {"'IMG_", false},
        {"yyyy-MM-dd HH.mm.ss", true},
        {"yyyyMMdd_HHmmss", true},
        {"yyyy-MM-dd", true},
        {"yyyy\xE5\xB9\xB4MM\xE6\x9C\x88"
         "dd\xE6\x97\xA5 HH.mm.ss",
         true},  // yyyy年MM月dd日 HH.mm.ss
        {"'IMG_'yyyyMMdd", true},
        {"HH'h'mm", true},
        {"yyyy''MM", true},
        {"yyyy 'never closed", true},
        {" d ", true},
        {"zzz", true},
        {"yyyy\tMM", false},
        {"yyyy\nMM", false},
        {"yyyy\x1FMM", false},
        {"yyyy\x7FMM", false},
        {std::string("yyyy\0MM", 7), false},
        {"'\x01'yyyy", false},
    };
    // Each forbidden character is tried bare, inside a closed quote and after an unclosed quote,
    // since every one of these places puts its bytes into the name.
    for (const char c : std::string("/\\:*?\"<>|")) {
        cases.push_back({std::string("yyyy") + c + "MM", false});
        cases.push_back({std::string("yyyy'") + c + "'MM", false});  // still lands in the name
        cases.push_back({std::string("yyyy'MM") + c, false});        // inside an unclosed quote
    }
    // PrintToString escapes the control bytes and the NUL, kept there by the length-7 constructor,
    // so a failing case stays readable.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.format));
        EXPECT_EQ(DateFormat(c.format).usable(), c.usable);
    }
}

TEST(DateFormat, NamesTheMomentLetterByLetter)
{
    // The fields run year, month, day, hour, minute, second, millisecond, source. Afternoon has
    // two-digit fields, morning has single-digit fields and no milliseconds, and early has a
    // three-digit year and 999 ms.
    const base::TakenTime afternoon{2024, 5, 1, 14, 3, 22, 45, base::DateSource::taken};
    const base::TakenTime morning{2009, 1, 2, 3, 4, 5, 0, base::DateSource::modified};
    const base::TakenTime early{987, 11, 30, 23, 59, 59, 999, base::DateSource::video_created};
    struct Case {
        std::string format;
        base::TakenTime time;
        std::string name;
    } cases[] = {
        {"yyyy-MM-dd HH.mm.ss", afternoon, "2024-05-01 14.03.22"},
        {"yyyyMMdd_HHmmss", afternoon, "20240501_140322"},
        {"yyyy-MM-dd", afternoon, "2024-05-01"},
        {"yyyy\xE5\xB9\xB4MM\xE6\x9C\x88"
         "dd\xE6\x97\xA5 HH.mm.ss",
         afternoon,
         "2024\xE5\xB9\xB4"
         "05\xE6\x9C\x88"
         "01\xE6\x97\xA5 14.03.22"},
        {"yyyy-MM-dd HH.mm.ss", morning, "2009-01-02 03.04.05"},
        {"yy M d H", morning, "09 1 2 3"},
        {"yyyy yy", early, "0987 87"},
        {"MM dd HH mm ss", early, "11 30 23 59 59"},
        // Milliseconds, 000 where there are none.
        {"HH.mm.ss.zzz", afternoon, "14.03.22.045"},
        {"HH.mm.ss.zzz", morning, "03.04.05.000"},
        {"zzz", early, "999"},
        // The longest letter run first; what is left stands as typed.
        {"yyyyy", afternoon, "2024y"},
        {"yyy", afternoon, "24y"},
        {"MMM", afternoon, "055"},
        {"ddd", afternoon, "011"},
        {"HHH", afternoon, "1414"},
        {"mmm", afternoon, "03m"},
        {"sss", afternoon, "22s"},
        {"zzzz", afternoon, "045z"},
        {"zz y m s", afternoon, "zz y m s"},
        {"Meeting", afternoon, "5eeting"},  // a capital M is the month
        // Quotes.
        {"'IMG_'yyyyMMdd", afternoon, "IMG_20240501"},
        {"'yyyy-MM-dd'", afternoon, "yyyy-MM-dd"},
        {"HH'h'mm", afternoon, "14h03"},
        {"yyyy''MM", afternoon, "2024'05"},
        {"'o''clock' H", afternoon, "o'clock 14"},
        {"''''", afternoon, "''"},
        {"yyyy 'MM dd", afternoon, "2024 MM dd"},
        {"'", afternoon, ""},
        {"", afternoon, ""},
    };
    // For "yyy", the run yy takes two letters and gives 24, and the leftover y stands as typed,
    // giving "24y". For "MMM", MM gives 05 and the lone M gives 5, giving "055".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const DateFormat format(c.format);
        EXPECT_EQ(format.name(c.time), c.name);
        // Appended behind what a name already holds, the same bytes.
        std::string name = "trip ";
        format.append(name, c.time);
        EXPECT_EQ(name, "trip " + c.name);
    }
}

}  // namespace
}  // namespace zolvane::planning
