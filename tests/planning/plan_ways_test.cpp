#include "planning/plan_ways.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "planning/rename_plan.h"
#include "tests/support/temp_folder.h"

namespace zolvane::planning {
namespace {

using namespace zolvane::testing;

// Every combination of the quick and the long ways; the last is the long
// way of each step.
std::vector<PlanWays> all_ways()
{
    std::vector<PlanWays> ways;
    for (auto type : {EntryTypeWay::from_listing, EntryTypeWay::status_of_each_entry}) {
        for (auto order : {OrderWay::bytes_where_utf8, OrderWay::code_points}) {
            for (auto check : {CheckWay::from_listing, CheckWay::by_handle, CheckWay::by_full_path}) {
                ways.push_back({{type, order}, check});
            }
        }
    }
    return ways;
}

std::string describe(const PlanWays& ways)
{
    return std::string(ways.listing.entry_type == EntryTypeWay::from_listing ? "type from listing" : "status of each") +
           (ways.listing.order == OrderWay::bytes_where_utf8 ? ", bytes" : ", code points") +
           (ways.check == CheckWay::from_listing ? ", listing"
            : ways.check == CheckWay::by_handle  ? ", handle"
                                                 : ", full path");
}

// "src>dst op" per item with full paths, or the failure's text.
std::vector<std::string> outcome(const PlanWays& ways, const std::filesystem::path& folder, Mode mode,
                                 const std::string& new_name, const std::optional<std::filesystem::path>& output,
                                 NameRule rule, ListingOrder order = ListingOrder::name)
{
    try {
        const RenameSettings settings{.folder = folder,
                                      .mode = mode,
                                      .new_name = new_name,
                                      .old_text = "a",
                                      .case_sensitive = false,
                                      .output_folder = output,
                                      .order = order};
        std::vector<std::string> lines;
        for (const auto& item : plan_renames_by(ways, settings, {}, rule)) {
            lines.push_back(item.src.native() + ">" + item.dst.native() + " " + std::string(op_text(item.op)));
        }
        return lines;
    } catch (const std::exception& e) {
        return {e.what()};
    }
}

TEST(PlanWays, QuickWaysPlanExactlyAsTheLongWays)
{
    // Links, entries of every type, names only the disk holds, and names
    // that are not UTF-8 (which sort apart from their bytes).
    TempFolder source{file("b.txt"),
                      file("a.jpg"),
                      file("c"),
                      file("中.txt"),
                      file("\xFF.txt"),
                      file("\xEE\x80\x80.txt"),
                      file("x_c"),
                      file(".hidden"),
                      subfolder("sub"),
                      subfolder("x_a.jpg"),
                      link_to("to_file", "b.txt"),
                      link_to("to_folder", "sub"),
                      link_to("dangling", "nowhere"),
                      link_to("loop", "loop"),
                      link_to(".dot_link", "c"),
                      link_to("x_b.txt", "c"),
                      link_to("x_to_file", "nowhere")};
    ASSERT_EQ(::mkfifo((source / "fifo").c_str(), 0644), 0);
    TempFolder output{file("x_1.jpg"), subfolder("x_2.txt"), link_to("x_3", "../nowhere"), file("a(1).jpg")};

    struct Case {
        const char* what;
        Mode mode;
        std::string new_name;
        bool to_output;
    } cases[] = {
        {"prefix", Mode::prefix, "x_", false},
        {"numbered", Mode::replace_all, "x", false},
        {"one keyword for all", Mode::replace_all, "a,a,a,a,a,a,a,a,a,a,a,a", false},
        {"own names", Mode::partial, "", false},
        {"copies", Mode::replace_all, "x", true},
        {"copies, own names", Mode::partial, "a", true},
    };
    for (const auto& c : cases) {
        for (NameRule rule : {NameRule::exact, NameRule::lower_cased}) {
            for (ListingOrder order : {ListingOrder::name, ListingOrder::natural, ListingOrder::modified}) {
                SCOPED_TRACE(std::string(c.what) + (rule == NameRule::exact ? ", exact" : ", lower-cased") +
                             ", order " + std::to_string(static_cast<int>(order)));
                const auto ways = all_ways();
                const std::optional<std::filesystem::path> out =
                    c.to_output ? std::optional(output.path()) : std::nullopt;
                const auto expected = outcome(ways.back(), source.path(), c.mode, c.new_name, out, rule, order);
                ASSERT_GT(expected.size(), 5u);
                for (const auto& way : ways) {
                    SCOPED_TRACE(describe(way));
                    EXPECT_EQ(outcome(way, source.path(), c.mode, c.new_name, out, rule, order), expected);
                }
            }
        }
    }
}

// A target whose full path is too long for the system fails as it always
// did, although its name alone could be looked up in the folder's handle.
TEST(PlanWays, FullPathTooLongFailsByHandleAsByPath)
{
    TempFolder base;
    // Nested folders made one by one relative to the last, as no call takes
    // the whole path at once.
    std::filesystem::path folder = base.path();
    int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string step(200, 'd');
    while (folder.native().size() < 3900) {
        ASSERT_EQ(::mkdirat(handle, step.c_str(), 0755), 0);
        const int next = ::openat(handle, step.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(handle);
        handle = next;
        folder /= step;
    }
    const int fd = ::openat(handle, "a.jpg", O_CREAT | O_WRONLY, 0644);
    ::close(fd);
    ::close(handle);
    const std::string prefix(200, 'p');
    for (CheckWay check : {CheckWay::by_full_path, CheckWay::by_handle, CheckWay::from_listing}) {
        SCOPED_TRACE(static_cast<int>(check));
        const auto lines = outcome({{}, check}, folder, Mode::prefix, prefix, {}, NameRule::exact);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines.front().rfind("File name too long: '", 0), 0u) << lines.front();
    }
    // rm walks the folders relative to each other, as remove_all may not.
    EXPECT_EQ(std::system(("rm -rf '" + (base.path() / step).string() + "'").c_str()), 0);
}

// Where names are held without regard to case, a name that differs from the
// file's own only in case is free for that file alone: another file's target
// still takes it, and a name equal to the file's own is numbered as before.
TEST(PlanWays, CaseVariantOfItsOwnNameIsFreeForTheFileAlone)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string old_text;
        std::string new_text;
        NameRule rule;
        std::vector<std::string> expected;  // "src>dst" by name
    } cases[] = {
        {"case only", {"IMG_1.JPG"}, "IMG", "img", NameRule::lower_cased, {"IMG_1.JPG>img_1.JPG"}},
        {"case only, exact", {"IMG_1.JPG"}, "IMG", "img", NameRule::exact, {"IMG_1.JPG>img_1.JPG"}},
        {"the same name", {"IMG_1.JPG"}, "IMG", "IMG", NameRule::lower_cased, {"IMG_1.JPG>IMG_1(1).JPG"}},
        {"two files, one name",
         {"IMG_1.JPG", "Img_1.JPG"},
         "img",
         "img",
         NameRule::lower_cased,
         {"IMG_1.JPG>img_1.JPG", "Img_1.JPG>img_1(1).JPG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const auto& name : c.files) folder.write(name, name);
        const RenameSettings settings{.folder = folder.path(),
                                      .mode = Mode::partial,
                                      .new_name = c.new_text,
                                      .old_text = c.old_text,
                                      .case_sensitive = false};
        for (const auto& way : all_ways()) {
            SCOPED_TRACE(describe(way));
            std::vector<std::string> lines;
            for (const auto& item : plan_renames_by(way, settings, {}, c.rule)) {
                lines.push_back(item.src.filename().string() + ">" + item.dst.filename().string());
            }
            EXPECT_EQ(lines, c.expected);
        }
    }
}

}  // namespace
}  // namespace zolvane::planning
