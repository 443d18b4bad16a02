// The planner on Windows' own rules: the hidden attribute, names compared and
// ordered after lower-casing, and names that the ANSI code page cannot hold.
#include "planning/rename_plan.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "planning/entry_status.h"
#include "planning/listing.h"
#include "planning/unique_path.h"
#include "base/joined_name.h"
#include "base/windows_path.h"
#include "tests/support/deep_folder.h"
#include "tests/support/temp_folder.h"

namespace zolvane::planning {
namespace {

using namespace zolvane::testing;

std::vector<std::string> listed(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& p : _list_visible_files(folder.path())) names.push_back(utf8_name(p));
    return names;
}

void set_hidden(const std::filesystem::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN));
}

TEST(WindowsListing, LeavesOutFilesWithTheHiddenAttribute)
{
    TempFolder folder{file("shown.txt"), file("hidden.txt"), file("隐藏.txt"), file(".dot.txt"), subfolder("sub")};
    set_hidden(folder / "hidden.txt");
    set_hidden(folder / "隐藏.txt");

    EXPECT_EQ(listed(folder), std::vector<std::string>{"shown.txt"});
    EXPECT_TRUE(_is_hidden_file(folder / "hidden.txt"));
    EXPECT_TRUE(_is_hidden_file(folder / "隐藏.txt"));
    EXPECT_FALSE(_is_hidden_file(folder / "shown.txt"));
    EXPECT_FALSE(_is_hidden_file(folder / "missing.txt"));
}

TEST(WindowsListing, OrdersByLowerCasedCodePoints)
{
    TempFolder folder{file("file2.txt"),      file("file10.txt"),    file("B.txt"), file("a.txt"),
                      file("中.txt"),         file("z.txt"),         file("Ä.txt"), file("ä2.txt"),
                      file("\U00010400.txt"), file("\U00010429.txt")};
    // 'B' after 'a'; 'Ä' lowers to 'ä' (U+E4), after 'z'; Deseret capital
    // U+10400 lowers to U+10428, before U+10429.
    EXPECT_EQ(listed(folder), (std::vector<std::string>{"a.txt", "B.txt", "file10.txt", "file2.txt", "z.txt", "Ä.txt",
                                                        "ä2.txt", "中.txt", "\U00010400.txt", "\U00010429.txt"}));
}

TEST(WindowsUniquePath, NamesThatDifferInCaseAreTaken)
{
    TempFolder folder{file("a.txt"), file("a(1).txt"), file("Ω.txt")};
    struct Row {
        std::string target;
        std::vector<std::string> occupied;
        std::string result;
    } rows[] = {
        {"A.TXT", {}, "A(2).TXT"},            // 'a.txt' and 'a(1).txt' on disk
        {"A.TXT", {"a(2).TXT"}, "A(3).TXT"},  // and 'a(2).TXT' in the plan
        {"a(1).TXT", {}, "a(1)(1).TXT"},
        {"ω.TXT", {}, "ω(1).TXT"},
        {"new.txt", {"NEW.TXT"}, "new(1).txt"},
        {"free.txt", {}, "free.txt"},
        {"missing\\free.txt", {}, "missing\\free.txt"},  // a missing folder: free, no failure
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        OccupiedSet occupied;
        for (const std::string& name : row.occupied) occupied.insert(folder / name);
        EXPECT_EQ(_safe_unique_path(folder / row.target, occupied), folder / row.result);
    }
    EXPECT_EQ(entry_kind(folder / "A.TXT"), EntryKind::regular_file);
    EXPECT_EQ(entry_kind(folder / "missing\\a.txt"), EntryKind::absent);
    EXPECT_EQ(entry_kind(folder / "a.txt\\x"), EntryKind::absent);
}

// Names beyond the ANSI code page (Greek, Turkish, Hangul next to Chinese)
// and beyond the Basic Multilingual Plane come back from the planner as they
// went in, both as the sources listed and inside the new names.
TEST(WindowsBuildPlan, NamesOutsideTheCodePageRoundTrip)
{
    const std::vector<std::string> names = {"中文名.txt", "Ωμέγα ğ 한국어.txt", "\U0001F600.jpg",
                                            "\U00020000\U0001D11E.txt"};
    TempFolder folder;
    for (const std::string& name : names) folder.add(file(name));

    const RenamePlan plan =
        build_rename_plan(folder.path(), "前面追加", "前_\U0001F4F7_", "", true, "全部", {}, {}, "");

    std::vector<std::string> lines;
    for (const RenamePlanItem& item : plan) lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Ωμέγα ğ 한국어.txt>前_\U0001F4F7_Ωμέγα ğ 한국어.txt",
                         "中文名.txt>前_\U0001F4F7_中文名.txt",
                         "\U0001F600.jpg>前_\U0001F4F7_\U0001F600.jpg",
                         "\U00020000\U0001D11E.txt>前_\U0001F4F7_\U00020000\U0001D11E.txt",
                     }));
    for (const RenamePlanItem& item : plan) EXPECT_TRUE(std::filesystem::exists(item.src)) << utf8_name(item.src);
}

TEST(WindowsBuildPlan, TakenNamesAreComparedWithoutCase)
{
    TempFolder folder{file("Photo.JPG"), file("x_photo.jpg"), file("X_PHOTO(1).JPG")};
    const RenamePlan plan = build_rename_plan(folder.path(), "前面追加", "x_", "", true, "全部", {}, {}, "");
    std::vector<std::string> lines;
    for (const RenamePlanItem& item : plan) lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
    // '(' sorts before '.', so 'X_PHOTO(1).JPG' comes before 'x_photo.jpg'.
    EXPECT_EQ(lines, (std::vector<std::string>{"Photo.JPG>x_Photo(2).JPG", "X_PHOTO(1).JPG>x_X_PHOTO(1).JPG",
                                               "x_photo.jpg>x_x_photo.jpg"}));
}

// A new name that differs from the file's own only in case is free for that
// file, though the disk finds the file under it; a name equal to the file's
// own is numbered as before.
TEST(WindowsBuildPlan, CaseVariantOfItsOwnNameIsFree)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string old_text;
        std::string new_text;
        std::vector<std::string> expected;
    } cases[] = {
        {"case only", {"IMG_1.JPG"}, "IMG", "img", {"IMG_1.JPG>img_1.JPG"}},
        {"the same name", {"IMG_1.JPG"}, "IMG", "IMG", {"IMG_1.JPG>IMG_1(1).JPG"}},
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
        std::vector<std::string> lines;
        for (const RenamePlanItem& item : plan_renames(settings)) {
            lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
        }
        EXPECT_EQ(lines, c.expected);
    }
}

// Names Windows cannot hold count as free while the plan is built, also next
// to the entry the system would take them for ('x' for 'x.', 'a' for a stream
// 'a:b.txt', the NUL device for 'NUL.txt'); only the run refuses them.
TEST(WindowsUniquePath, NamesWindowsCannotHoldCountAsFree)
{
    TempFolder folder{file("x"), file("a")};
    const std::string names[] = {"x.",  "x ",  "a:b.txt", "NUL.txt", "con",  "COM1", "lpt\u00B9.txt",
                                 "a?b", "a*b", "a<b>",    "a|b",     "a\"b", "tab\t"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::path target = base::joined_name(folder.path(), name);
        OccupiedSet occupied;
        const std::filesystem::path result = _safe_unique_path(target, occupied);
        EXPECT_EQ(result, target);
        EXPECT_EQ(utf8_name(result), name);
        EXPECT_EQ(entry_kind(target), EntryKind::absent);
    }

    const RenamePlan plan = build_rename_plan(folder.path(), "前面追加", "a:", "", true, "全部", {}, {}, "");
    std::vector<std::string> lines;
    for (const RenamePlanItem& item : plan) lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
    EXPECT_EQ(lines, (std::vector<std::string>{"a>a:a", "x>a:x"}));
    for (const RenamePlanItem& item : plan) EXPECT_EQ(item.dst.parent_path(), folder.path());
}

// A folder deeper than 260 characters is listed, its hidden files left out,
// and its taken names moved aside, both renaming in place and copying into an
// output folder that deep.
TEST(WindowsBuildPlan, FolderDeeperThan260CharactersIsPlanned)
{
    TempFolder base;
    const DeepFolder deep(base.path());
    ASSERT_GT(deep.path().native().size(), 300U);
    for (const char* name : {"b.txt", "a.txt", "2024_b.txt", "hidden.txt"}) write_by_system(deep / name, name);
    make_folder_by_system(deep / "sub");
    make_folder_by_system(deep / "out");
    write_by_system(deep / "out" / "2024_a.txt", "theirs");
    const std::wstring hidden = base::system_path(deep / "hidden.txt");
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));

    const auto lines_of = [](const RenamePlan& plan) {
        std::vector<std::string> lines;
        for (const RenamePlanItem& item : plan) lines.push_back(utf8_name(item.src) + ">" + utf8_name(item.dst));
        return lines;
    };
    const RenamePlan renames = build_rename_plan(deep.path(), "前面追加", "2024_", "", true, "全部", {}, {}, "");
    const RenamePlan copies =
        build_rename_plan(deep.path(), "前面追加", "2024_", "", true, "全部", {}, deep / "out", "");

    EXPECT_EQ(lines_of(renames),
              (std::vector<std::string>{"2024_b.txt>2024_2024_b.txt", "a.txt>2024_a.txt", "b.txt>2024_b(1).txt"}));
    EXPECT_EQ(lines_of(copies),
              (std::vector<std::string>{"2024_b.txt>2024_2024_b.txt", "a.txt>2024_a(1).txt", "b.txt>2024_b.txt"}));
    EXPECT_EQ(renames.front().dst.parent_path(), deep.path());
    EXPECT_EQ(copies.front().dst.parent_path(), deep / "out");
    EXPECT_EQ(count_entries(deep.path()), std::optional<std::size_t>(6));
}

}  // namespace
}  // namespace zolvane::planning
