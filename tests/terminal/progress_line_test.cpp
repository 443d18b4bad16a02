/*
 * Checks fitted_to_width and display_width on tables of text, then drives ProgressLine through
 * timed steps on a fake surface and compares every byte it writes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/terminal/terminal.h"

namespace zolvane::terminal {
namespace {

TEST(DisplayWidthTest, TextIsCutToWholeCharactersCountingWideOnesAsTwo)
{
    struct Row {
        // columns is the room allowed. fitted is the expected cut text, and width its display
        // width.
        const char* text;
        int columns;
        const char* fitted;
        int width;
    };
    // For "中文" in 3 columns, 中 takes 2 and adding 文 would need 4, so the cut falls after 中 at
    // width 2. Control characters become '?', and a byte that is not UTF-8 becomes U+FFFD, one
    // column wide.
    const Row rows[] = {
        {"abc", 2, "ab", 2},
        {"abc", 0, "", 0},
        {"中文", 3, "中", 2},
        {"中文", 4, "中文", 4},
        {"a中", 2, "a", 1},
        {"한국", 3, "한", 2},
        {"ＡＢ", 2, "Ａ", 2},  // full-width forms
        {"ｱｲ", 2, "ｱｲ", 2},    // half-width katakana are narrow
        {"😀x", 2, "😀", 2},
        {"e\u0301x", 2, "e\u0301x", 2},    // a combining mark takes no column
        {"a\nb\tc\x7f", 10, "a?b?c?", 6},  // a name's line break stays on the line
        {"\xff"
         "a",
         5,
         "\uFFFD"
         "a",
         2},  // a byte that is not UTF-8
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.columns));
        const std::string fitted = fitted_to_width(row.text, row.columns);
        EXPECT_EQ(fitted, row.fitted);
        // The width is measured on the fitted output, not on the input.
        EXPECT_EQ(display_width(fitted), row.width);
    }
}

// What the line writes, step by step, on a surface whose width and clock the
// test sets; the line is gone (and has erased itself) at the end.
TEST(ProgressLineTest, DrawsInPlaceAtMostEveryFewTenthsOfASecondWithinTheWidth)
{
    struct Step {
        // The clock value set just before the step runs.
        long long at_ms;
        std::optional<std::string> text;  // none: clear()
    };
    struct Row {
        const char* name;
        bool shown;
        int columns;
        bool erases_by_escape;
        std::vector<Step> steps;
        std::string written;
    };
    // ESC [ K erases from the cursor to the end of the line.
    const std::string clear_to_end = "\x1b[K";
    // Row one: 1000 is drawn, 1100 falls in the pause and is dropped, and 1200 is drawn, so the
    // pause is over 100 ms and at most 200. At width 6 the text gets 5 columns: 中文 fills 4, and 名
    // would need 6. Without escapes, "ab" is padded with 4 spaces to cover the 6 columns of "中文
    // 1", and the end blanks 2 columns.
    const Row rows[] = {
        {"the first text at once, another within the pause left out",
         true,
         40,
         true,
         {{1000, "1 of 3"}, {1100, "2 of 3"}, {1200, "3 of 3"}},
         "\r1 of 3" + clear_to_end + "\r3 of 3" + clear_to_end + "\r" + clear_to_end},
        {"cut one column short of the width, wide characters counting two",
         true,
         6,
         true,
         {{0, "中文名字.jpg"}},
         "\r中文" + clear_to_end + "\r" + clear_to_end},
        {"a terminal of unknown width taken as 80 columns",
         true,
         0,
         true,
         {{0, std::string(100, 'x')}},
         "\r" + std::string(79, 'x') + clear_to_end + "\r" + clear_to_end},
        {"a line break in a name drawn as '?'",
         true,
         40,
         true,
         {{0, "a\nb.jpg"}},
         "\ra?b.jpg" + clear_to_end + "\r" + clear_to_end},
        {"after clear the next text is drawn at once",
         true,
         40,
         true,
         {{0, "a"}, {10, std::nullopt}, {20, "b"}},
         "\ra" + clear_to_end + "\r" + clear_to_end + "\rb" + clear_to_end + "\r" + clear_to_end},
        {"clear without a drawing writes nothing", true, 40, true, {{0, std::nullopt}}, ""},
        {"without escapes a shorter text is padded and the line blanked with spaces",
         true,
         40,
         false,
         {{0, "中文 1"}, {500, "ab"}},
         "\r中文 1\r"
         "ab    "
         "\r  \r"},
        {"not shown: nothing", false, 40, true, {{0, "1 of 3"}, {500, std::nullopt}, {900, "2 of 3"}}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string written;
        long long now = 0;
        {
            // The callbacks capture now and written by reference, so each step's clock and every
            // write are seen. The inner block destroys the line before the comparison, so the
            // erase it writes when it goes is included.
            ProgressLine line(row.shown,
                              ProgressSurface{[&] { return row.columns; }, [&] { return now; },
                                              [&](std::string_view text) { written += text; }, row.erases_by_escape});
            for (const Step& step : row.steps) {
                now = step.at_ms;
                if (step.text) {
                    line.show(*step.text);
                } else {
                    line.clear();
                }
            }
        }
        EXPECT_EQ(written, row.written);
    }
}

}  // namespace
}  // namespace zolvane::terminal
