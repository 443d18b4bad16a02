/*
 * Checks properties of whole rename plans instead of single expected names. One test asks 306
 * files for one new name in a folder whose numbered names leave gaps, and compares each target
 * with a reference that counts from 1. The other builds 300 random folders and draws random
 * settings. For each plan that does not throw, it checks that the plan follows the visible listing
 * one to one, targets the right folder, reuses no existing name and gives no two files one name
 * under the folder's name rule.
 */
#include "planning/rename_plan.h"

#include <random>
#include <set>

#include <gtest/gtest.h>

#include "planning/listing.h"
#include "planning/name_parts.h"
#include "base/text.h"
#include "base/unicode_case.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace zolvane {
namespace {

using namespace zolvane::testing;

// The numbering rule counted from 1 for every file, as a reference for the
// builder, which resumes where the last search for the same name stopped.
std::filesystem::path plain_unique_path(const std::filesystem::path& target,
                                        const std::set<std::filesystem::path>& occupied)
{
    // A path is taken when an earlier plan item claimed it or when anything exists there on disk.
    const auto taken = [&](const std::filesystem::path& p) {
        return occupied.contains(p) || std::filesystem::exists(p);
    };
    if (!taken(target)) return target;
    const auto [stem, extension] = planning::_split_stem_ext(target);
    // Counts from 1 on each call. With x.jpg, x(2).jpg and x(3).jpg on disk, the first .jpg target
    // is x(1).jpg and the second skips to x(4).jpg.
    for (int i = 1;; ++i) {
        auto name = base::encode_text(stem) + "(" + std::to_string(i) + ")" + base::encode_text(extension);
        auto candidate = target.parent_path() / utf8_path(name);
        if (!taken(candidate)) return candidate;
    }
}

TEST(PlanProperties, ManyFilesWantingOneNameMatchThePlainRule)
{
    // Numbered names already on disk leave gaps the search has to skip.
    TempFolder folder{file("x.jpg"),    file("x(2).jpg"),    file("x(3).jpg"),
                      file("x(7).jpg"), file("x(1)(1).jpg"), file("x(10).jpg")};
    // Every third file is a .png, and x.png is free on disk, so the png targets are numbered from
    // x.png apart from the jpg ones.
    for (int i = 0; i < 300; ++i) {
        folder.add(file("f" + std::to_string(i) + (i % 3 == 0 ? ".png" : ".jpg")));
    }
    std::string keywords;
    for (int i = 0; i < 306; ++i) keywords += "x,";
    // Uses the text entry point with the replace-all mode text, case-sensitive matching and the
    // scope text for all.
    const auto plan = build_rename_plan(folder.path(), "完全替换", keywords, "", true, "全部", {}, {}, "");
    ASSERT_EQ(plan.size(), 306u);
    std::set<std::filesystem::path> occupied;
    // Each expected target joins occupied, so the reference sees the same claims the builder made
    // for earlier files.
    for (const auto& item : plan) {
        SCOPED_TRACE(utf8_name(item.src));
        const auto name = base::encode_text(planning::_split_stem_ext(item.src).second);
        const auto expected = plain_unique_path(folder / ("x" + name), occupied);
        EXPECT_EQ(item.dst, expected);
        occupied.insert(expected);
    }
}

// Joins one to four pieces that stress the planner: case pairs, numbering text, dots, extensions,
// a space, letters with special case mappings and, outside Windows, a byte that is not UTF-8.
std::string random_name(std::mt19937& rng)
{
    static const std::vector<std::string> parts = {
        "a",    "A", "b", "x", "1", "(1)", ".", ".jpg", ".JPG", "_", " ", "中", "İ", "ı", "ſ",
#ifndef _WIN32
        "\xFF",  // Windows names are UTF-16: no stray bytes
#endif
    };
    std::string name;
    const int n = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < n; ++i) name += parts[rng() % parts.size()];
#ifdef _WIN32
    // Windows drops dots and spaces at the end of a name.
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) return "dot";
#endif
    return name == "." || name == ".." ? "dot" : name;
}

TEST(PlanProperties, SuccessfulPlansAreCompleteAndCollisionFree)
{
    // A fixed seed makes every run draw the same folders and settings, so a failure repeats.
    std::mt19937 rng(20261215);
    const std::vector<Mode> modes = {Mode::replace_all, Mode::prefix, Mode::suffix, Mode::partial};
    const std::vector<Scope> scopes = {Scope::all, Scope::first, Scope::middle, Scope::last};
    const std::vector<std::string> texts = {"x", "a", "A",  "x,y", "a,b,c,d,e,f,g,h,i,j,k,l", "(1)", " ",
                                            "",  "İ", "中", ".jpg"};
    const std::vector<std::string> formats = {"", "png", "jpg,png,gif,a,b,c,d,e,f,g,h,i,j,k,l", ".JPG", "..."};
    int plans = 0;
    for (int round = 0; round < 300; ++round) {
        const NameRule rule = round % 2 ? NameRule::lower_cased : NameRule::exact;
        TempFolder source;
        TempFolder output;
        const int count = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int i = 0; i < count; ++i) {
            const auto name = random_name(rng);
            // A drawn name may repeat. symlink_status also sees a dangling link, so no name is
            // laid out twice.
            if (std::filesystem::exists(std::filesystem::symlink_status(source / name))) continue;
            switch (rng() % 6) {
            case 0: source.add(subfolder(name)); break;
#ifndef _WIN32
            case 1: source.add(link_to(name, "nowhere")); break;
#endif
            default: source.add(file(name)); break;
            }
            if (rng() % 4 == 0) output.add(file(random_name(rng)));
        }
        const bool copy = rng() % 3 == 0;
        const auto target_folder = copy ? output.path() : source.path();
        // Holds the names in the target folder before planning, which are the sources themselves
        // when renaming in place. No target may reuse one.
        std::set<std::string> on_disk;
        for (const auto& e : std::filesystem::directory_iterator(target_folder)) {
            on_disk.insert(utf8_name(e.path()));
        }
        RenamePlan plan;
        try {
            // One draw per setting in a fixed order, which a call's arguments would not give.
            RenameSettings settings{.folder = source.path()};
            settings.mode = modes[rng() % modes.size()];
            settings.new_name = texts[rng() % texts.size()];
            settings.old_text = texts[rng() % texts.size()];
            settings.case_sensitive = rng() % 2;
            settings.scope = scopes[rng() % scopes.size()];
            settings.scope_chars = static_cast<std::int64_t>(rng() % 5);
            if (copy) settings.output_folder = output.path();
            settings.new_format = formats[rng() % formats.size()];
            // Refused settings throw PlanError, and such rounds are skipped and not counted.
            plan = plan_renames(settings, {}, rule);
        } catch (const PlanError&) {
            continue;
        }
        ++plans;
        const auto files = planning::_list_visible_files(source.path(), rule);
        ASSERT_EQ(plan.size(), files.size());
        std::set<std::string> targets;
        for (std::size_t k = 0; k < plan.size(); ++k) {
            const auto& item = plan[k];
            EXPECT_EQ(item.src, files[k]);
            EXPECT_EQ(item.op, copy ? Op::copy : Op::rename);
            EXPECT_EQ(item.dst.parent_path(), target_folder);
            const auto name = utf8_name(item.dst);
            EXPECT_FALSE(on_disk.contains(name)) << name;
            std::string key = name;
            // Under lower_cased, targets are keyed by the simple lowercase of each code point, so
            // two names that differ only in case collide.
            if (rule == NameRule::lower_cased) {
                std::u32string lowered;
                for (char32_t c : base::decode_text(name)) lowered += base::simple_lower(c);
                key = base::encode_text(lowered);
            }
            EXPECT_TRUE(targets.insert(key).second) << name;
        }
    }
    // Guards against a run where nearly every round throws and nothing is checked.
    EXPECT_GT(plans, 100);
}

}  // namespace
}  // namespace zolvane
