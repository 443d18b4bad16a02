/*
 * Lists real temporary folders through _list_visible_files and list_folder, and checks which
 * entries appear and in what order. Only visible regular files are expected. Symbolic links are
 * followed to their targets. The order is by code point, natural or modification time, under
 * either name rule. Most tests are POSIX-only, since they make links, names that are not UTF-8, or
 * permission bits. The failing cases run in a child without privileges, so the lost read or search
 * rights take effect, and expect FileSystemError with the system's text and the failing path.
 */
#include "planning/listing.h"

#include <fstream>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "planning/rename_plan.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace zolvane::planning {
namespace {

using namespace zolvane::testing;

// Its tests need POSIX names and links, so Windows builds it unused.
[[maybe_unused]] std::vector<std::string> listed(const TempFolder& folder, NameRule rule = NameRule::exact,
                                                 ListingOrder order = ListingOrder::name)
{
    std::vector<std::string> names;
    // Each path must sit directly in the folder. Only its last part is kept, as UTF-8, in the
    // order the listing returned.
    for (const auto& p : _list_visible_files(folder.path(), rule, order)) {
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
    // Left out must be hidden files, the subfolder, links to a folder, to nothing or in a loop,
    // and a hidden link even though its target is a file. A link to a file is kept under the
    // link's own name. A name with a byte that is not UTF-8 is kept as it is.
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

// Exact order compares character by character, so 'B' comes before 'a' and "file10" before
// "file2". Lower-casing only moves "a.txt" ahead of "B.txt".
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

TEST(Listing, OrdersNaturally)
{
    // The hidden ".9" and the subfolder "8" must stay out, although their numbers would sort them
    // first.
    TempFolder folder{file("file10.txt"),
                      file("file１０.txt"),
                      file("file9.txt"),
                      file("File9.txt"),
                      file("file09.txt"),
                      file("file10"),
                      file("10"),
                      file("9"),
                      file("09"),
                      file("a\xFF"),
                      file("a\xFE"
                           "2"),
                      file("b1"),
                      file("B１"),
                      file(".9"),
                      subfolder("8")};
    // Numbers by value, then fewer zeros first, then the name order: 'B'
    // before 'b' exactly, '1' before '１' lower-cased.
    EXPECT_EQ(listed(folder, NameRule::exact, ListingOrder::natural),
              (std::vector<std::string>{"9", "09", "10",
                                        "a\xFE"
                                        "2",
                                        "a\xFF", "B１", "b1", "File9.txt", "file9.txt", "file09.txt", "file10",
                                        "file10.txt", "file１０.txt"}));
    // Only b1 and B１ change places between the two rules. Every other pair is decided before case
    // or digit form is looked at.
    EXPECT_EQ(listed(folder, NameRule::lower_cased, ListingOrder::natural),
              (std::vector<std::string>{"9", "09", "10",
                                        "a\xFE"
                                        "2",
                                        "a\xFF", "b1", "B１", "File9.txt", "file9.txt", "file09.txt", "file10",
                                        "file10.txt", "file１０.txt"}));
}

// Oldest first. The hidden file and the subfolder get the oldest times, yet must not appear.
TEST(Listing, OrdersByTimeModifiedLinksFollowed)
{
    TempFolder folder{file("old.txt"), file("new.txt"), file("later.txt"),
                      file("mid.txt"), file(".hidden"), link_to("link", "new.txt"),
                      subfolder("sub")};
    folder.set_modified("old.txt", 1'000);
    folder.set_modified("mid.txt", 2'000);
    // mid.txt and later.txt share their seconds. later.txt must still come after mid.txt, although
    // "later" sorts before "mid" by name, so times are compared to the nanosecond.
    folder.set_modified("later.txt", 2'000, 1);  // one nanosecond apart
    folder.set_modified("new.txt", 3'000);
    folder.set_modified(".hidden", 10);
    folder.set_modified("sub", 10);
    // The link's own time is the oldest; the time of the file it points to
    // counts, equal to new.txt's, so the names decide.
    const timespec own[2] = {{0, UTIME_OMIT}, {5, 0}};
    // AT_SYMLINK_NOFOLLOW sets the time on the link itself rather than on new.txt.
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "link").c_str(), own, AT_SYMLINK_NOFOLLOW), 0);
    // Every name here is already lower case, so both rules must give one order.
    for (NameRule rule : {NameRule::exact, NameRule::lower_cased}) {
        EXPECT_EQ(listed(folder, rule, ListingOrder::modified),
                  (std::vector<std::string>{"old.txt", "mid.txt", "later.txt", "link", "new.txt"}));
    }
    // Every entry's status read, as if the listing gave no types, lists the same.
    const FolderListing slow =
        list_folder(folder.path(), NameRule::exact,
                    ListingWays{.entry_type = EntryTypeWay::status_of_each_entry, .sorted_by = ListingOrder::modified});
    std::vector<std::string> names;
    // Names are read back by index from the FolderListing, in its sorted order.
    for (std::size_t k = 0; k < slow.size(); ++k) names.emplace_back(slow.name(k));
    EXPECT_EQ(names, (std::vector<std::string>{"old.txt", "mid.txt", "later.txt", "link", "new.txt"}));
}

TEST(Listing, FolderOfOnlyHiddenEntriesAndSubfoldersIsEmpty)
{
    // The dangling link counts as no file, just like the subfolder and the dotted names.
    TempFolder folder{subfolder("x"), file(".a"), file(".b.txt"), link_to("gone", "nowhere")};
    EXPECT_TRUE(listed(folder).empty());
}
#endif

// This test also runs on Windows. A trailing dot does not hide a file, and a path that does not
// exist is reported as not hidden rather than failing.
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
    // Mode 0311 grants search but no read, so the folder's names cannot be listed.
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
    // The text is the system's message, followed by the folder's path in single quotes.
    EXPECT_EQ(outcome, "Permission denied: '" + folder.path().string() + "'");
}

TEST(Listing, EntryWhoseStatusCannotBeReadFailsTheListing)
{
    // Readable but not searchable: the names list, their status does not.
    TempFolder outer;
    const auto inner = outer.path() / "inner";
    std::filesystem::create_directory(inner);
    // One file, so that there is an entry whose status must be read.
    std::ofstream(inner / "a.txt") << "x";
    ::chmod(outer.path().c_str(), 0755);
    ::chmod(inner.c_str(), 0444);
    // Name order fails as well, so the expected failure requires each entry's status to be read
    // whatever the order.
    for (ListingOrder order : {ListingOrder::name, ListingOrder::natural, ListingOrder::modified}) {
        SCOPED_TRACE(static_cast<int>(order));
        const std::string outcome = run_unprivileged([&] {
            try {
                (void)_list_visible_files(inner, NameRule::exact, order);
                return std::string("listed");
            } catch (const FileSystemError& e) {
                return std::string(e.what());
            }
        });
        // The failure names the entry whose status could not be read, not the folder.
        EXPECT_EQ(outcome, "Permission denied: '" + (inner / "a.txt").string() + "'");
    }
    ::chmod(inner.c_str(), 0755);
}
#endif

}  // namespace
}  // namespace zolvane::planning
