/*
 * Checks that build_rename_plan, which takes mode and scope as display texts, plans as
 * plan_renames does with typed settings. outcome_of runs either call and keeps its plan or its
 * failure in a comparable Outcome, so equal outcomes mean equal plans, messages and typed codes.
 * One test crosses three folders, six modes, six scope texts, two output choices and five text
 * rows. The other gives mode texts that match no mode and checks which failure, if any, comes
 * first.
 */
#include "planning/rename_plan.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zolvane {
namespace {

using namespace zolvane::testing;

// A plan, or the failure that ended it: its what() and, for a PlanError,
// its typed code with the count and the name.
struct Outcome {
    RenamePlan plan;
    std::string what;
    // Set only for a PlanError. Any other exception leaves it empty, with count 0 and an empty
    // name.
    std::optional<PlanFailure> code;
    std::size_t count = 0;
    std::string name;

    // Defaulted equality compares every field, the plan included, so a difference anywhere fails
    // the comparison.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <typename Planning>
Outcome outcome_of(Planning planning)
{
    Outcome outcome;
    try {
        // PlanError is caught first so that its code, count and name are kept.
        outcome.plan = planning();
    } catch (const PlanError& failure) {
        outcome.what = failure.what();
        outcome.code = failure.code();
        outcome.count = failure.count();
        outcome.name = failure.name();
    } catch (const std::exception& failure) {
        outcome.what = failure.what();
    }
    return outcome;
}

std::string describe(const Outcome& outcome)
{
    if (!outcome.what.empty()) return outcome.what;
    std::string text;
    for (const RenamePlanItem& item : outcome.plan) {
        text += utf8_name(item.src) + ">" + utf8_name(item.dst) + " " + std::string(op_text(item.op)) + "; ";
    }
    return text;
}

// The texts the nine arguments are given, as the settings take them.
struct Texts {
    const char* what;
    std::string new_name;
    std::string old_text;
    std::string format;
};

// The rows cover plain text, blank texts, fewer keywords or formats than the three files, and a
// path separator in the new name.
const Texts text_rows[] = {
    {"names", "X_", "ab", ""},
    {"blank names", " ", " ", ""},
    {"keywords short", "k1,k2", "ab", ""},
    {"formats short", "k1,k2", "ab", "png,gif"},
    {"separator in the name", "../", "ab", ""},
};

TEST(TextSettings, NineArgumentsPlanAsTheTypedCall)
{
    // Each stem holds "ab" at its start, middle and end, so that every scope
    // replaces another occurrence.
    TempFolder files{file("abXabXab.jpg"), file("ab-ab-ab.txt"), file("ab_ab_ab")};
    TempFolder empty;
    // Holds the name a prefix of X_ gives the .jpg file, so copies must be numbered around it.
    TempFolder output{file("X_abXabXab.jpg")};
    const struct {
        const char* text;
        Mode mode;
    } modes[] = {
        {"完全替换", Mode::replace_all}, {"前面追加", Mode::prefix}, {"后面追加", Mode::suffix},
        {"部分替换", Mode::partial},     {"拍摄日期", Mode::date},   {"改变大小写", Mode::letter_case},
    };
    // The last two rows expect an empty text and an unknown text to plan as Scope::middle.
    const struct {
        const char* text;
        Scope scope;
    } scopes[] = {
        {"全部", Scope::all},    {"前面", Scope::first}, {"后面", Scope::last},
        {"中间", Scope::middle}, {"", Scope::middle},    {"middle", Scope::middle},
    };
    // The missing folder lies inside the files folder but does not exist, so both calls must fail
    // alike.
    const struct {
        const char* what;
        std::filesystem::path folder;
    } folders[] = {{"files", files.path()}, {"empty", empty.path()}, {"missing", files / "missing"}};

    for (const auto& folder : folders) {
        for (const auto& mode : modes) {
            for (const auto& scope : scopes) {
                for (const bool to_output : {false, true}) {
                    for (const Texts& texts : text_rows) {
                        SCOPED_TRACE(std::string(folder.what) + ", " + mode.text + ", scope '" + scope.text + "', " +
                                     (to_output ? "copies, " : "") + texts.what);
                        const std::optional<std::filesystem::path> out =
                            to_output ? std::optional(output.path()) : std::nullopt;
                        // Both calls get case-insensitive matching, 3 scope characters and the
                        // same output, so only the way mode and scope are given differs.
                        const Outcome by_texts = outcome_of([&] {
                            return build_rename_plan(folder.folder, mode.text, texts.new_name, texts.old_text, false,
                                                     scope.text, 3, out, texts.format);
                        });
                        const Outcome typed = outcome_of([&] {
                            return plan_renames({.folder = folder.folder,
                                                 .mode = mode.mode,
                                                 .new_name = texts.new_name,
                                                 .old_text = texts.old_text,
                                                 .case_sensitive = false,
                                                 .scope = scope.scope,
                                                 .scope_chars = 3,
                                                 .output_folder = out,
                                                 .new_format = texts.format,
                                                 .dates = {.format = "", .read = {}}});
                        });
                        // Both descriptions are streamed on a mismatch, so the plans or messages
                        // can be read directly.
                        EXPECT_EQ(by_texts, typed) << describe(by_texts) << " | " << describe(typed);
                    }
                }
            }
        }
    }
}

// The typed settings hold no unknown mode: the texts' entry point alone
// refuses one, where the planner first needs the mode and not before.
TEST(TextSettings, UnknownModeFailsOnlyWhenFilesAreToBeNamed)
{
    TempFolder files{file("a.jpg"), file("b.txt"), file("c")};
    // Holds only a subfolder and a hidden file, neither of which is counted, so it plans as empty.
    TempFolder empty{subfolder("sub"), file(".hidden")};
    const auto missing = files / "missing";
    // Failures for a missing folder or output, and for too few formats, win over the unknown mode.
    // For example, p,q for three files reports missing_formats with a count of 1. An empty folder
    // gives an empty plan without the mode being needed.
    struct Case {
        const char* what;
        std::filesystem::path folder;
        std::string new_name;
        std::string format;
        std::optional<std::filesystem::path> output;
        const char* result;  // what(), or "" for an empty plan
        std::optional<PlanFailure> code;
        std::size_t count;
    } cases[] = {
        {"files", files.path(), "x", "", std::nullopt, "unknown_mode", PlanFailure::unknown_mode, 0},
        {"files, blank name", files.path(), " ", "", std::nullopt, "unknown_mode", PlanFailure::unknown_mode, 0},
        {"files, one format", files.path(), "x", "png", std::nullopt, "unknown_mode", PlanFailure::unknown_mode, 0},
        {"files, a format each", files.path(), "x", "a,b,c", std::nullopt, "unknown_mode", PlanFailure::unknown_mode,
         0},
        {"files, formats short", files.path(), "x", "p,q", std::nullopt, "missing_formats:1",
         PlanFailure::missing_formats, 1},
        {"files, output", files.path(), "x", "", empty.path(), "unknown_mode", PlanFailure::unknown_mode, 0},
        {"empty folder", empty.path(), "x", "", std::nullopt, "", std::nullopt, 0},
        {"empty folder, formats short", empty.path(), "x", "a,b", std::nullopt, "", std::nullopt, 0},
        {"missing folder", missing, "x", "", std::nullopt, "invalid_folder", PlanFailure::invalid_folder, 0},
        {"missing output", files.path(), "x", "", missing, "invalid_output_folder", PlanFailure::invalid_output_folder,
         0},
    };
    // Includes a known mode text with a trailing space and an English word, neither of which is
    // accepted.
    for (const char* mode : {"whatever", "", "完全替换 ", "Prefix"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + ": " + c.what);
            const Outcome got = outcome_of([&] {
                return build_rename_plan(c.folder, mode, c.new_name, "a", true, "全部", {}, c.output, c.format);
            });
            EXPECT_EQ(got.what, c.result);
            EXPECT_EQ(got.code, c.code);
            EXPECT_EQ(got.count, c.count);
            // No case yields items: each one either fails or has nothing to name.
            EXPECT_TRUE(got.plan.empty());
        }
    }
}

}  // namespace
}  // namespace zolvane
