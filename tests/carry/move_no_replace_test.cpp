/*
 * Checks, for the public move and for each way of moving forced in turn, that a move to a free
 * name carries the entry itself, that a link moves as a link, that a taken target is refused, and
 * that a missing source creates nothing. Each way is a MoveCase row, and the parameterized fixture
 * calls that row's function through move(), so every TEST_P runs once per row under the row's
 * label. One test outside the fixture uses the public call alone, on a name that differs only in
 * case.
 */
#include "carry/move_no_replace.h"

#include <functional>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "carry/carry_ways.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using carry_detail::MoveWay;
using testing::TempFolder;

// One row of the suite: its label names the instantiated test, and move returns an empty
// error_code when the move succeeds.
struct MoveCase {
    const char* label;
    std::function<std::error_code(const fs::path&, const fs::path&)> move;
};

// Lets gtest print a row by its label instead of dumping the struct's bytes.
void PrintTo(const MoveCase& row, std::ostream* out) { *out << row.label; }

// The lambda captures the way by value, so the row stays usable after this returns.
MoveCase forced(const char* label, MoveWay way)
{
    return {label, [way](const fs::path& src, const fs::path& dst) {
                return carry_detail::move_no_replace_by(way, src, dst);
            }};
}

// The public call on this file system, and each fallback forced, since the
// local file system would never make the public call reach them.
const MoveCase move_cases[] = {
    {"move_no_replace", [](const fs::path& src, const fs::path& dst) { return move_no_replace(src, dst); }},
    forced("exclusive_rename", MoveWay::exclusive_rename),
    forced("link_then_unlink", MoveWay::link_then_unlink),
    forced("reserve_then_rename", MoveWay::reserve_then_rename),
};

class MoveNoReplaceTest : public ::testing::TestWithParam<MoveCase> {
protected:
    // Runs the current row's move.
    std::error_code move(const fs::path& src, const fs::path& dst) const { return GetParam().move(src, dst); }

    // A fresh temporary folder for each test.
    TempFolder dir;
};

// Reads the entry itself without following a link; a failed lstat fails the test and returns the
// zeroed inode.
ino_t inode_of(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

TEST_P(MoveNoReplaceTest, MovesTheFileItselfToAFreeName)
{
    testing::write_file(dir / "a.txt", "contents\n");
    // Read before the move, so a copy then delete, which gives b.txt a new inode, fails the last
    // check.
    const ino_t inode = inode_of(dir / "a.txt");

    ASSERT_FALSE(move(dir / "a.txt", dir / "b.txt"));

    EXPECT_FALSE(testing::entry_exists(dir / "a.txt"));
    EXPECT_EQ(testing::read_file(dir / "b.txt"), "contents\n");
    EXPECT_EQ(inode_of(dir / "b.txt"), inode) << "moved, not copied";
}

TEST_P(MoveNoReplaceTest, MovesALinkAsALink)
{
    testing::write_file(dir / "real.txt", "real\n");
    // A relative target, so the link still points at real.txt when it is moved within the same
    // folder.
    fs::create_symlink("real.txt", dir / "alias.txt");

    ASSERT_FALSE(move(dir / "alias.txt", dir / "renamed.txt"));

    EXPECT_FALSE(testing::entry_exists(dir / "alias.txt"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "renamed.txt")));
    EXPECT_EQ(fs::read_symlink(dir / "renamed.txt"), "real.txt");
    // The link's target is untouched by moving the link.
    EXPECT_EQ(testing::read_file(dir / "real.txt"), "real\n");
}

TEST_P(MoveNoReplaceTest, RefusesEveryTakenTargetAndLeavesBothAlone)
{
    // The shared fixture check does the planting and the checking; this test only hands it the
    // row's move.
    testing::expect_refuses_taken_targets(dir.path(),
                                          [&](const fs::path& src, const fs::path& dst) { return move(src, dst); });
}

TEST_P(MoveNoReplaceTest, MissingSourceCreatesNothing)
{
    const std::error_code ec = move(dir / "gone.txt", dir / "b.txt");

    // A missing source must report no_such_file_or_directory, not file_exists and not success.
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(testing::entry_exists(dir / "b.txt"));
}

// Where a folder tells case apart, a name that differs from the source's only
// in case can be another file: the move is refused as for any taken name,
// both files stay as they were, and no hidden name is left.
TEST(MoveNoReplace, CaseVariantThatIsAnotherFileStaysRefused)
{
    TempFolder dir;
    testing::write_file(dir / "IMG.JPG", "upper");
    testing::write_file(dir / "img.jpg", "lower");
    // Where case is ignored, the second write landed on the first file, so IMG.JPG reads "lower"
    // and the test is skipped.
    if (testing::read_file(dir / "IMG.JPG") != "upper") {
        GTEST_SKIP() << "this folder does not tell case apart";
    }

    EXPECT_EQ(move_no_replace(dir / "IMG.JPG", dir / "img.jpg"), std::errc::file_exists);

    EXPECT_EQ(testing::read_file(dir / "IMG.JPG"), "upper");
    EXPECT_EQ(testing::read_file(dir / "img.jpg"), "lower");
    // Exactly the two files remain, so a refused move left no temporary or reserved name behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Tests are named by each row's label, for example
// Ways/MoveNoReplaceTest.MovesALinkAsALink/link_then_unlink.
INSTANTIATE_TEST_SUITE_P(Ways, MoveNoReplaceTest, ::testing::ValuesIn(move_cases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zolvane
