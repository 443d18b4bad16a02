#include "planning/mode_table.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zolvane::planning {
namespace {

// Every value of Mode. The switch has no default, so the compiler warns
// (-Wswitch) when a mode is added to the enum and not here.
std::vector<Mode> every_mode()
{
    std::vector<Mode> modes;
    for (int value = 0; value < 256; ++value) {
        const Mode mode = static_cast<Mode>(value);
        switch (mode) {
        case Mode::replace_all:
        case Mode::prefix:
        case Mode::suffix:
        case Mode::partial:
        case Mode::date:
        case Mode::letter_case: modes.push_back(mode); break;
        }
    }
    return modes;
}

TEST(ModeTable, EveryModeHasExactlyOneRowAndEveryRowItsOwnTexts)
{
    const std::vector<Mode> modes = every_mode();
    EXPECT_EQ(mode_rows().size(), modes.size());
    for (const Mode mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        int rows = 0;
        for (const ModeRow& row : mode_rows()) rows += row.mode == mode ? 1 : 0;
        EXPECT_EQ(rows, 1);
        const ModeRow* row = find_mode_row(mode);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->mode, mode);
    }
    std::set<std::string_view> keys, catalogue_keys, plan_texts;
    for (const ModeRow& row : mode_rows()) {
        SCOPED_TRACE(std::string(row.key));
        EXPECT_FALSE(row.key.empty());
        EXPECT_TRUE(keys.insert(row.key).second);
        EXPECT_TRUE(catalogue_keys.insert(row.catalogue_key).second);
        EXPECT_TRUE(plan_texts.insert(row.plan_text).second);
        EXPECT_EQ(find_mode_row(row.plan_text), &row);
        EXPECT_NE(row.former, nullptr);
    }
    EXPECT_EQ(find_mode_row(static_cast<Mode>(modes.size() + 100)), nullptr);
    EXPECT_EQ(find_mode_row(std::string_view("replace_all")), nullptr);  // a key is no plan text
}

// Only the modes whose names come from the files themselves leave a file
// that already bears its name be; the others move it aside, as they always
// have. The date mode's new name is only the text before the date, and says so.
TEST(ModeTable, OnlyTheDateAndCaseModesKeepANameAndTheDateModeLabelsItsTextAsBeforeTheDate)
{
    struct Case {
        Mode mode;
        SameName same_name;
        std::string_view new_name_key;
    } cases[] = {
        {Mode::replace_all, SameName::moved_aside, "new_name"},
        {Mode::prefix, SameName::moved_aside, "new_name"},
        {Mode::suffix, SameName::moved_aside, "new_name"},
        {Mode::partial, SameName::moved_aside, "new_name"},
        {Mode::date, SameName::kept, "date_prefix"},
        {Mode::letter_case, SameName::kept, "new_name"},
    };
    ASSERT_EQ(std::size(cases), mode_rows().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const ModeRow* row = find_mode_row(c.mode);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->same_name, c.same_name);
        EXPECT_EQ(row->new_name_key, c.new_name_key);
    }
}

}  // namespace
}  // namespace zolvane::planning
