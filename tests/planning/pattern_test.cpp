/*
 * Runs plan_renames in partial mode with regular expressions over real temporary folders, and
 * compares the planned renames, or the failure's text, with expected lines. pattern_outcome turns
 * each plan into "src>dst" lines plus a "kept:n" count. One table can therefore cover replacement
 * syntax, scope limits, case rules, name conflicts and refused patterns. A last test shows that
 * with regex left off, the old text is matched literally.
 */
#include "planning/rename_plan.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zolvane {
namespace {

using namespace zolvane::testing;
using Lines = std::vector<std::string>;

// The options a case may set. The defaults are case-sensitive, the whole name in scope, no
// character count and no new format.
struct Pattern {
    std::string pattern;
    std::string new_name;
    bool case_sensitive = true;
    Scope scope = Scope::all;
    // Passed on as scope_chars, the number of characters Scope::first, last or middle covers.
    std::optional<std::int64_t> count{};
    std::string format{};
};

// "src>dst" per item, then "kept:n"; or the failure's text.
Lines pattern_outcome(const std::vector<std::string>& names, const Pattern& p)
{
    // A fresh folder per call, so the cases never see each other's files.
    TempFolder folder;
    for (const std::string& name : names) folder.write(name);
    try {
        const auto plan = plan_renames({.folder = folder.path(),
                                        .mode = Mode::partial,
                                        .new_name = p.new_name,
                                        .old_text = p.pattern,
                                        .case_sensitive = p.case_sensitive,
                                        .regex = true,
                                        .scope = p.scope,
                                        .scope_chars = p.count,
                                        .new_format = p.format});
        Lines lines;
        for (const auto& item : plan) lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
        // The kept line appears only when some name stayed unchanged, so a plan that renames
        // everything has no such line.
        if (plan.unchanged() != 0) lines.push_back("kept:" + std::to_string(plan.unchanged()));
        return lines;
    } catch (const std::exception& e) {
        // Any std::exception's text becomes the only line, so failures are compared just like
        // plans.
        return {e.what()};
    }
}

// The long run of 'a' before '!' gives "(a+)+$" exponentially many ways to fail. The planner must
// refuse with pattern_too_costly, naming this file.
const std::string runaway_name = std::string(60, 'a') + "!.txt";

// $0 is the whole match and $01 is group 1 written with two digits. For "ab" with (a)(b),
// "$2$01$0" gives "b" + "a" + "ab" = "baab". Anchors and matches apply to the scoped part alone.
// In "abab", the middle two characters are "ba", so "ab" cannot match and the name is kept.
TEST(PatternPlan, ReplacesEveryMatchInTheScopeByTheNewName)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        Pattern pattern;
        Lines result;
    } cases[] = {
        {"numbered groups",
         {"IMG_0412.JPG", "IMG_7.jpg"},
         {R"(IMG_(\d+))", "photo-$1"},
         {"IMG_0412.JPG>photo-0412.JPG", "IMG_7.jpg>photo-7.jpg"}},
        {"the whole match and two digits", {"ab.txt"}, {"(a)(b)", "$2$01$0"}, {"ab.txt>baab.txt"}},
        {"named groups", {"12_ab.txt"}, {R"((?<n>\d+)_(?<w>[a-z]+))", "${w}-${n}"}, {"12_ab.txt>ab-12.txt"}},
        {"group by number in braces", {"x7.txt"}, {R"(x(\d))", "${1}y"}, {"x7.txt>7y.txt"}},
        {"a dollar", {"a1b22.txt"}, {R"(\d+)", "$$$0"}, {"a1b22.txt>a$1b$22.txt"}},
        {"a lone dollar stays", {"a.txt"}, {"a", "$x$"}, {"a.txt>$x$.txt"}},
        {"a group left unset is empty", {"b.txt"}, {"(a)?b", "[$1]"}, {"b.txt>[].txt"}},
        {"inserted text is not searched again", {"aa.txt"}, {"a", "aa"}, {"aa.txt>aaaa.txt"}},
        {"empty matches", {"ab.txt"}, {"x*", "-"}, {"ab.txt>-a-b-.txt"}},
        {"an anchor", {"a.txt", "b.txt"}, {"^", "p-"}, {"a.txt>p-a.txt", "b.txt>p-b.txt"}},
        {"the extension is left out", {"jpg.jpg"}, {"jpg", "x"}, {"jpg.jpg>x.jpg"}},
        {"the first characters", {"aaaaa.txt"}, {"a", "X", true, Scope::first, 3}, {"aaaaa.txt>XXXaa.txt"}},
        {"an anchor inside the last characters",
         {"abca.txt"},
         {"^a", "X", true, Scope::last, 1},
         {"abca.txt>abcX.txt"}},
        {"a match across the scope's edge", {"abab.txt"}, {"ab", "X", true, Scope::middle, 2}, {"kept:1"}},
        {"caseless with letters beyond ASCII",
         {"CAFÉ.txt", "Straße.txt"},
         {"é|SS|ẞ", "_", false},
         {"CAFÉ.txt>CAF_.txt", "Straße.txt>Stra_e.txt"}},
        {"case sensitive beyond ASCII", {"CAFÉ.txt"}, {"é", "_"}, {"kept:1"}},
        {"Unicode classes", {"Åsa 2.txt"}, {R"(\p{Lu}\w+)", "N"}, {"Åsa 2.txt>N 2.txt"}},
        {"no match keeps the name", {"a.txt", "b.txt"}, {"b", "c"}, {"b.txt>c.txt", "kept:1"}},
        {"the same name is kept", {"a.txt"}, {"a", "a"}, {"kept:1"}},
        {"a name another file bears", {"a.txt", "b.txt"}, {"b", "a"}, {"b.txt>a(1).txt", "kept:1"}},
#ifndef _WIN32
        {"bytes that are not UTF-8",
         {"\xff"
          "1.txt"},
         {R"(\d)", "n"},
         {"\xff"
          "1.txt>\xff"
          "n.txt"}},
#endif
        {"a runaway pattern", {runaway_name}, {"(a+)+$", "x"}, {"pattern_too_costly:" + runaway_name}},
        {"a pattern that does not compile",
         {"a.txt"},
         {"a(", "x"},
         {"bad_pattern:missing closing parenthesis at offset 2"}},
        {"refused before the formats are counted",
         {"a.txt", "b.txt"},
         {"[", "x", true, Scope::all, {}, "png"},
         {"bad_pattern:missing terminating ] for character class at offset 1"}},
        {"a group the pattern does not have", {"a.txt"}, {"(a)", "$2"}, {"bad_pattern:no group 2 in the pattern"}},
        {"a name the pattern does not have", {"a.txt"}, {"(?<n>a)", "${m}"}, {"bad_pattern:no group m in the pattern"}},
        {"an unclosed brace", {"a.txt"}, {"a", "${1"}, {"bad_pattern:no '}' after '${' in the new name"}},
        {"a blank pattern", {"a.txt"}, {"  ", "x"}, {"missing_old_text"}},
    };
    // Each row's what is traced, so a failing row names its rule.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pattern_outcome(c.names, c.pattern), c.result);
    }
}

TEST(PatternPlan, ALiteralTextIsNoPatternWhenTheBoxIsOff)
{
    // The stem "a.b" has a dot, which becomes '_'. "axb" has no dot, so its name does not change.
    TempFolder folder{file("a.b.txt"), file("axb.txt")};
    // regex is left at its default, so "." is a literal dot rather than any character.
    const auto plan = plan_renames({.folder = folder.path(), .mode = Mode::partial, .new_name = "_", .old_text = "."});
    Lines lines;
    for (const auto& item : plan) lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
    // The older rule: a name that does not change takes its next numbered form.
    EXPECT_EQ(lines, (Lines{"a.b.txt>a_b.txt", "axb.txt>axb(1).txt"}));
}

}  // namespace
}  // namespace zolvane
