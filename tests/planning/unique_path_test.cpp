#include "planning/unique_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "planning/rename_plan.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace zolvane::planning {
namespace {

using namespace zolvane::testing;

TEST(UniquePath, MovesATakenTargetToTheFirstFreeNumber)
{
    struct Case {
        std::string target;
        std::vector<std::string> occupied;
        std::string result;
    } cases[] = {
        {"free.txt", {}, "free.txt"},
        {"a.txt", {}, "a(2).txt"},  // 'a.txt' and 'a(1).txt' on disk
        {"a.txt", {"a(2).txt"}, "a(3).txt"},
        {"a(1).txt", {}, "a(1)(1).txt"},
        {"a.txt.md", {}, "a.txt(1).md"},
        {"Makefile", {}, "Makefile(1)"},
#ifdef _WIN32
        // The fixture's 'x.' is 'x' there, and 'x.' a name Windows cannot
        // hold: free on disk, refused only by the run.
        {"x.", {}, "x."},
        {"x.", {"x."}, "x.(1)"},
#else
        {"x.", {}, "x.(1)"},
#endif
        {"sub", {}, "sub(1)"},  // a folder takes the name too
#ifndef _WIN32
        {"to_file", {}, "to_file(1)"},  // so does a link that resolves
        {"dangling", {}, "dangling"},   // a dangling link does not
        {"loop", {}, "loop"},
#endif
        {"new.txt", {"new.txt"}, "new(1).txt"},
        {"a.txt/x", {}, "a.txt/x"},  // a file is no folder: absent
    };
    TempFolder folder{file("a.txt"),    file("a(1).txt"), file("a.txt.md"),
                      file("Makefile"), file("x."),       subfolder("sub")};
#ifndef _WIN32
    for (const Entry& link : {link_to("to_file", "a.txt"), link_to("dangling", "nowhere"), link_to("loop", "loop")}) {
        folder.add(link);
    }
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        OccupiedSet occupied(NameRule::exact);
        for (const auto& name : c.occupied) occupied.insert(folder / name);
        EXPECT_EQ(_safe_unique_path(folder / c.target, occupied), folder / c.result);
    }
}

// The names a search for `wanted` may give, and no other: what a later plan
// takes for a name an earlier one gave.
TEST(UniquePath, TellsTheFormsItGivesOfAName)
{
    struct Case {
        const char* name;
        const char* wanted;
        bool form;
    } cases[] = {
        {"a.txt", "a.txt", true},          {"a(1).txt", "a.txt", true},        {"a(27).txt", "a.txt", true},
        {"a.txt(1)", "a.txt", false},      {"a(0).txt", "a.txt", false},       {"a(01).txt", "a.txt", false},
        {"a().txt", "a.txt", false},       {"a(x).txt", "a.txt", false},       {"a(1)(1).txt", "a.txt", false},
        {"a (1).txt", "a.txt", false},     {"a(1).jpg", "a.txt", false},       {"b(1).txt", "a.txt", false},
        {"A(1).txt", "a.txt", false},      {"a(1).txt.md", "a.txt.md", false}, {"a.txt(1).md", "a.txt.md", true},
        {"Makefile(3)", "Makefile", true}, {"Makefile", "Makefile(3)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + c.wanted);
        EXPECT_EQ(is_form_of(c.name, c.wanted), c.form);
    }
}

TEST(UniquePath, ComparesNamesByTheRule)
{
    TempFolder folder;
    OccupiedSet exact(NameRule::exact);
    OccupiedSet lower(NameRule::lower_cased);
    for (OccupiedSet* set : {&exact, &lower}) {
        set->insert(folder / "a.txt");
        set->insert(folder / "ǅ.txt");
    }
    EXPECT_EQ(_safe_unique_path(folder / "A.TXT", exact), folder / "A.TXT");
    EXPECT_EQ(_safe_unique_path(folder / "A.TXT", lower), folder / "A(1).TXT");
    EXPECT_EQ(_safe_unique_path(folder / "Ǆ.txt", lower), folder / "Ǆ(1).txt");
    EXPECT_TRUE(lower.contains(folder / "A.txt"));
    EXPECT_FALSE(exact.contains(folder / "A.txt"));
}

TEST(UniquePath, RepeatedCallsWithoutInsertGiveTheSameAnswer)
{
    TempFolder folder{file("a.txt")};
    OccupiedSet occupied(NameRule::exact);
    EXPECT_EQ(_safe_unique_path(folder / "a.txt", occupied), folder / "a(1).txt");
    EXPECT_EQ(_safe_unique_path(folder / "a.txt", occupied), folder / "a(1).txt");
    occupied.insert(folder / "a(1).txt");
    EXPECT_EQ(_safe_unique_path(folder / "a.txt", occupied), folder / "a(2).txt");
}

#ifndef _WIN32
// A folder path holding NUL reaches the system cut short, so every check
// answers for the existing folder in front of the NUL.
TEST(UniquePath, ASearchMisledByItsChecksEndsWithTheLastCheck)
{
    TempFolder folder{file("a.txt"), file("b.txt")};
    const std::string outcome = run_in_child([&] {
        ::alarm(20);  // a search that never ends fails here instead of hanging
        const std::filesystem::path misled = folder.path().native() + std::string("\0x", 2);
        OccupiedSet occupied(NameRule::exact);
        occupied.insert(misled / "a.txt");
        try {
            return "planned " + _safe_unique_path(misled / "a.txt", occupied).string();
        } catch (const FileSystemError& e) {
            // The path shown is cut at the NUL as well.
            return std::string(e.what()) + " | " + e.path().filename().string();
        }
    });
    // Two entries and one member: the target and three candidates refused.
    EXPECT_EQ(outcome, "File exists: '" + folder.path().string() + " | a(3).txt");
}
#endif

TEST(PlanItems, NameSetFindsEveryMemberAfterGrowing)
{
    planning::NameSet names;
    for (int i = 0; i < 50'000; ++i) names.insert("n" + std::to_string(i));
    names.insert("n7");  // already there
    EXPECT_EQ(names.size(), 50'000u);
    for (int i = 0; i < 50'000; ++i) {
        ASSERT_TRUE(names.contains("n" + std::to_string(i))) << i;
        ASSERT_FALSE(names.contains("m" + std::to_string(i))) << i;
    }
    EXPECT_FALSE(names.contains(""));
    names.insert("");
    EXPECT_TRUE(names.contains(""));
}

}  // namespace
}  // namespace zolvane::planning
