#include "planning/listing.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "planning/rename_plan.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace zolvane::planning {
namespace {

using namespace zolvane::testing;

// Its tests need POSIX names and links, so Windows builds it unused.
[[maybe_unused]] std::vector<std::string> listed(const TempFolder& folder, NameRule rule = NameRule::exact)
{
    std::vector<std::string> names;
    for (const auto& p : _list_visible_files(folder.path(), rule)) {
        EXPECT_EQ(p.parent_path(), folder.path());
        names.push_back(utf8_name(p));
    }
    return names;
}

// Links, and names that are not UTF-8, exist only on the POSIX side; Windows'
// own rules are tested in windows_planning_test.cpp.
#ifndef _WIN32
TEST(Listing, KeepsVisibleRegularFilesLinksFollowed)
{
    TempFolder folder{file("b.txt"),
                      file(".hidden"),
                      subfolder("sub"),
                      file("a.jpg"),
                      link_to("to_file", "a.jpg"),
                      link_to("to_folder", "sub"),
                      link_to("dangling", "nowhere"),
                      link_to("loop1", "loop2"),
                      link_to("loop2", "loop1"),
                      link_to(".dot_link", "a.jpg"),
                      file("a\xFF.txt")};
    EXPECT_EQ(listed(folder), (std::vector<std::string>{"a.jpg", "a\xFF.txt", "b.txt", "to_file"}));
}

TEST(Listing, OrdersByCodePointNotLocaleNorNumber)
{
    TempFolder folder{file("file2.txt"), file("file10.txt"), file("file1.txt"), file("中.txt"),      file("z.txt"),
                      file("B.txt"),     file("a.txt"),      file("\xFF"),      file("\xEE\x80\x80")};
    // U+E000 comes after the escaped byte 0xFF (U+DCFF), although its first
    // byte 0xEE is smaller than 0xFF.
    EXPECT_EQ(listed(folder), (std::vector<std::string>{"B.txt", "a.txt", "file1.txt", "file10.txt", "file2.txt",
                                                        "z.txt", "中.txt", "\xFF", "\xEE\x80\x80"}));
    EXPECT_EQ(listed(folder, NameRule::lower_cased),
              (std::vector<std::string>{"a.txt", "B.txt", "file1.txt", "file10.txt", "file2.txt", "z.txt", "中.txt",
                                        "\xFF", "\xEE\x80\x80"}));
}

TEST(Listing, FolderOfOnlyHiddenEntriesAndSubfoldersIsEmpty)
{
    TempFolder folder{subfolder("x"), file(".a"), file(".b.txt"), link_to("gone", "nowhere")};
    EXPECT_TRUE(listed(folder).empty());
}
#endif

TEST(Listing, HiddenByLeadingDotOnly)
{
    TempFolder folder{file(".a"), file("a.")};
    EXPECT_TRUE(_is_hidden_file(folder / ".a"));
    EXPECT_FALSE(_is_hidden_file(folder / "a."));
    EXPECT_FALSE(_is_hidden_file(folder / "missing"));
}

#ifndef _WIN32
TEST(Listing, UnreadableFolderFailsWithTheSystemsText)
{
    TempFolder folder{file("a.txt")};
    ::chmod(folder.path().c_str(), 0311);  // may be searched, not read
    const std::string outcome = run_unprivileged([&] {
        try {
            (void)_list_visible_files(folder.path());
            return std::string("listed");
        } catch (const FileSystemError& e) {
            return std::string(e.what());
        }
    });
    EXPECT_EQ(outcome, "Permission denied: '" + folder.path().string() + "'");
}

TEST(Listing, EntryWhoseStatusCannotBeReadFailsTheListing)
{
    // Readable but not searchable: the names list, their status does not.
    TempFolder outer;
    const auto inner = outer.path() / "inner";
    std::filesystem::create_directory(inner);
    std::ofstream(inner / "a.txt") << "x";
    ::chmod(outer.path().c_str(), 0755);
    ::chmod(inner.c_str(), 0444);
    const std::string outcome = run_unprivileged([&] {
        try {
            (void)_list_visible_files(inner);
            return std::string("listed");
        } catch (const FileSystemError& e) {
            return std::string(e.what());
        }
    });
    ::chmod(inner.c_str(), 0755);
    EXPECT_EQ(outcome, "Permission denied: '" + (inner / "a.txt").string() + "'");
}
#endif

}  // namespace
}  // namespace zolvane::planning
