// An entry's information, read with links followed or not.
#include "base/system_call.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zolvane::base {
namespace {

using testing::TempFolder;

#ifndef _WIN32
// Each row reads one entry either as the entry itself or with a link followed, and checks the
// error value and, on success, only the file type bits of st_mode.
TEST(ReadEntry, FollowsALinkOnlyWhenAsked)
{
    // The link named dangling points at a name that is never created, so following it fails with
    // ENOENT while reading the link itself succeeds.
    const TempFolder folder({testing::file("a.txt"), testing::subfolder("sub"), testing::link_to("to_a", "a.txt"),
                             testing::link_to("dangling", "nowhere")});
    struct Row {
        const char* name;
        LinkWay links;
        // Compared with ec.value(), so a failure must come back as the plain errno number, such as
        // ENOENT.
        int error;    // 0: read
        mode_t type;  // S_IFMT of what was read
    } rows[] = {
        {"a.txt", LinkWay::entry, 0, S_IFREG},      {"a.txt", LinkWay::followed, 0, S_IFREG},
        {"sub", LinkWay::followed, 0, S_IFDIR},     {"to_a", LinkWay::entry, 0, S_IFLNK},
        {"to_a", LinkWay::followed, 0, S_IFREG},    {"dangling", LinkWay::entry, 0, S_IFLNK},
        {"dangling", LinkWay::followed, ENOENT, 0}, {"missing", LinkWay::entry, ENOENT, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.links == LinkWay::entry ? " as the entry" : " followed"));
        // Value-initialised, so a field the read leaves alone holds zero rather than leftover
        // data.
        EntryInfo info{};
        const std::error_code ec = read_entry(folder / row.name, row.links, info);
        EXPECT_EQ(ec.value(), row.error);
        // On failure the contents of info are not compared, since a failed read need not fill
        // them.
        if (!ec) {
            EXPECT_EQ(info.st_mode & S_IFMT, row.type);
        }
    }
}
#else
TEST(ReadEntry, ReadsAFileAndAFolderAndFailsForWhatIsNotThere)
{
    const TempFolder folder({testing::file("a.txt"), testing::subfolder("sub")});
    constexpr std::uint32_t directory = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
    EntryInfo info{};
    // ASSERT stops the test if the read fails, because the attribute and size checks below would
    // then test values that were never read.
    ASSERT_FALSE(read_entry(folder / "a.txt", LinkWay::followed, info));
    EXPECT_EQ(info.attributes & directory, 0u);
    EXPECT_EQ(info.size, std::string("a.txt").size());  // a file holds its own name
    ASSERT_FALSE(read_entry(folder / "sub", LinkWay::followed, info));
    EXPECT_NE(info.attributes & directory, 0u);
    // A missing entry must give a non-empty error_code, which converts to true.
    EXPECT_TRUE(read_entry(folder / "missing", LinkWay::followed, info));
}
#endif

}  // namespace
}  // namespace zolvane::base
