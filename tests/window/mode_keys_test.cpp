#include "window/mode_keys.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "planning/plan_error.h"

namespace zolvane {
namespace {

using planning::ListingOrder;

TEST(ModeKeys, TheDropDownsKeysChooseTheSettings)
{
    struct Case {
        const char* mode_key;
        const char* scope_key;
        const char* order_key;
        Mode mode;
        Scope scope;
        ListingOrder order;
    } cases[] = {
        {"replace_all", "all", "name", Mode::replace_all, Scope::all, ListingOrder::name},
        {"prefix", "prefix", "natural", Mode::prefix, Scope::first, ListingOrder::natural},
        {"suffix", "suffix", "modified", Mode::suffix, Scope::last, ListingOrder::modified},
        {"partial", "middle", "taken", Mode::partial, Scope::middle, ListingOrder::taken},
        {"date", "all", "taken", Mode::date, Scope::all, ListingOrder::taken},
        // Keys of no entry, which the drop-downs never give: the scope and
        // the order the planner has always taken for them.
        {"partial", "", "", Mode::partial, Scope::middle, ListingOrder::name},
        {"partial", "first", "Natural", Mode::partial, Scope::middle, ListingOrder::name},
        // The displayed texts are no keys.
        {"prefix", "前面", "name", Mode::prefix, Scope::middle, ListingOrder::name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode_key) + " / " + c.scope_key + " / " + c.order_key);
        const RenameSettings settings = keyed_settings(c.mode_key, c.scope_key, c.order_key);
        EXPECT_EQ(settings.mode, c.mode);
        EXPECT_EQ(settings.scope, c.scope);
        EXPECT_EQ(settings.order, c.order);
        // Nothing else is chosen by a key.
        RenameSettings rest = settings;
        rest.mode = Mode::replace_all;
        rest.scope = Scope::all;
        rest.order = ListingOrder::name;
        EXPECT_EQ(rest.new_name, RenameSettings{}.new_name);
        EXPECT_EQ(rest.dates.format, RenameSettings{}.dates.format);
        EXPECT_EQ(rest.case_sensitive, RenameSettings{}.case_sensitive);
        EXPECT_FALSE(rest.scope_chars || rest.output_folder);
    }
}

TEST(ModeKeys, AModeKeyOfNoEntryIsAnUnknownMode)
{
    for (const char* key : {"", "Replace all", "完全替换", "mode_prefix", "date "}) {
        SCOPED_TRACE(key);
        try {
            (void)keyed_settings(key, "all", "name");
            ADD_FAILURE() << "taken as a mode";
        } catch (const PlanError& failure) {
            EXPECT_EQ(failure.code(), PlanFailure::unknown_mode);
            EXPECT_STREQ(failure.what(), "unknown_mode");
        }
    }
}

// Each setting has one entry and each entry one key, so that a choice
// made in one language is the same choice in the other.
TEST(ModeKeys, EveryValueHasOneKey)
{
    const auto check = [](const auto& entries, std::size_t values) {
        std::set<std::string_view> keys;
        std::set<int> seen;
        for (const auto& entry : entries) {
            SCOPED_TRACE(std::string(entry.key));
            EXPECT_TRUE(keys.insert(entry.key).second);
            EXPECT_TRUE(seen.insert(static_cast<int>(entry.value)).second);
            EXPECT_EQ(value_of_key(entries, entry.key), entry.value);
        }
        EXPECT_EQ(seen.size(), values);
    };
    check(mode_entries, 5);
    check(scope_entries, 4);
    check(order_entries, 4);
}

}  // namespace
}  // namespace zolvane
