/*
 * Runs carry_out_item and carry_out_plan against a scratch folder: each test builds a plan of
 * renames and copies, runs it, and checks the RunReport's applied count, its done records and its
 * failures, then what is left on disk. failure_lines flattens the failures into "source -> target:
 * reason" lines so their order and texts compare at once. Cases that could hang or that need
 * another user run the plan in a child process and compare the text it sends back.
 */
#include "carry/carry_out.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "base/error_text.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class CarryOutTest : public ::testing::Test {
protected:
    // A fixture member, so every test starts with its own empty folder and paths from different
    // tests never meet.
    TempFolder dir;
};

// The system's own text for a source that is not there.
#ifdef _WIN32
const std::string missing_text = error_text({ERROR_FILE_NOT_FOUND, std::system_category()});
#else
// On Windows the text is asked of the system at run time, so the expected lines match whatever
// wording it uses.
const std::string missing_text = "No such file or directory";
#endif

// One line per failure with the names only, as a person reading the report
// would see them; a mismatch then prints readably.
std::vector<std::string> failure_lines(const RunReport& report)
{
    std::vector<std::string> lines;
    // Only file names are shown, through utf8_name, so the lines read the same whichever temporary
    // folder the test ran in.
    for (const RunFailure& failure : report.failures) {
        lines.push_back(testing::utf8_name(failure.src) + " -> " + testing::utf8_name(failure.dst) + ": " +
                        failure.description);
    }
    return lines;
}

TEST_F(CarryOutTest, CarriesOutEveryItemAndCountsThem)
{
    testing::write_file(dir / "a.txt", "a\n");
    testing::write_file(dir / "b.txt", "b\n");
    fs::create_directory(dir / "out");

    // A rename within dir and a copy into out; applied counts both.
    const RunReport report = carry_out_plan({
        {dir / "a.txt", dir / "2024_a.txt", Op::rename},
        {dir / "b.txt", dir / "out" / "b.txt", Op::copy},
    });

    EXPECT_EQ(report.applied, 2U);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_FALSE(testing::entry_exists(dir / "a.txt"));
    EXPECT_EQ(testing::read_file(dir / "2024_a.txt"), "a\n");
    // The copy must leave its source in place, unlike the rename.
    EXPECT_EQ(testing::read_file(dir / "b.txt"), "b\n");
    EXPECT_EQ(testing::read_file(dir / "out" / "b.txt"), "b\n");
}

// What an undo works from: each item carried out, in plan order, with the
// file it left at its target; skipped and failed items are not there.
TEST_F(CarryOutTest, RecordsEachItemCarriedOutWithTheFileItLeft)
{
    testing::write_file(dir / "a.txt", "a\n");
    testing::write_file(dir / "b.txt", "b\n");
    testing::write_file(dir / "same.txt", "s\n");
    fs::create_directory(dir / "out");
    // Taken before the run, so the check below can show that the renamed file is the same one,
    // only moved.
    FileIdentity moved;
    ASSERT_FALSE(identify(dir / "a.txt", moved));
    // Index 0 renames onto itself and is skipped, index 2 has no source and fails, so only indices
    // 1 and 3 may appear in done.
    const RenamePlan plan = {
        {dir / "same.txt", dir / "same.txt", Op::rename},
        {dir / "a.txt", dir / "2024_a.txt", Op::rename},
        {dir / "gone.txt", dir / "2024_gone.txt", Op::rename},
        {dir / "b.txt", dir / "out" / "b.txt", Op::copy},
    };

    const RunReport report = carry_out_plan(plan);

    ASSERT_EQ(report.done.size(), 2U);
    EXPECT_EQ(report.done[0].index, 1U);
    // The identity recorded after the rename must be accepted by both checks against the one taken
    // before it.
    EXPECT_TRUE(surely_same_file(report.done[0].made, moved) && unchanged_but_moved(report.done[0].made, moved));
    EXPECT_EQ(report.done[1].index, 3U);
    FileIdentity copy;
    ASSERT_FALSE(identify(dir / "out" / "b.txt", copy));
    // For a copy the recorded identity must equal that of the new file at the target, not the
    // source's.
    EXPECT_EQ(report.done[1].made, copy);
    EXPECT_EQ(report.applied, report.done.size());
}

// Links, FIFOs, sockets, permission bits and forked children: POSIX only.
// Windows' counterparts are in windows_carry_test.cpp.
#ifndef _WIN32
TEST_F(CarryOutTest, RenameOntoItselfIsSkippedNotCounted)
{
    fs::create_directory(dir / "real");
    // The link text "real" is relative, so alias resolves to the sibling folder real.
    fs::create_directory_symlink("real", dir / "alias");
    testing::write_file(dir / "real" / "a.txt", "a\n");
    struct Row {
        const char* label;
        fs::path src;
        fs::path dst;
    };
    // Every row names the same file at both ends, spelled differently; the carrier must see
    // through the linked folder and the dot segments.
    const Row rows[] = {
        {"same path", dir / "real/a.txt", dir / "real/a.txt"},
        {"source through a linked folder", dir / "alias/a.txt", dir / "real/a.txt"},
        {"target through a linked folder", dir / "real/a.txt", dir / "alias/a.txt"},
        {"dot segments", dir / "real/a.txt", dir / "real/../real/./a.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const RenamePlanItem item{row.src, row.dst, Op::rename};

        // The single-item call and a one-item plan must agree: a skip, no error, nothing applied
        // and no failure.
        const ItemResult result = carry_out_item(item);
        const RunReport report = carry_out_plan({item});

        EXPECT_EQ(result.outcome, ItemOutcome::skipped);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(report.applied, 0U);
        EXPECT_TRUE(report.failures.empty());
        // A skip must leave the file where it was and with its contents.
        EXPECT_EQ(testing::read_file(dir / "real/a.txt"), "a\n");
    }

    // One run resolves each folder once: the remembered folders must keep the
    // skips apart from a real rename that goes through the same link.
    testing::write_file(dir / "real" / "b.txt", "b\n");
    // The four skips, then two real items, all in one run.
    RenamePlan plan;
    for (const Row& row : rows) {
        plan.push_back({row.src, row.dst, Op::rename});
    }
    // Goes through alias at both ends and is the only real rename, so applied must be 1.
    plan.push_back({dir / "alias/b.txt", dir / "alias/c.txt", Op::rename});
    // Its source real/c.txt exists only once the previous item has made alias/c.txt; then both
    // ends resolve to the same file, so it must be skipped and not failed.
    plan.push_back({dir / "real/c.txt", dir / "alias/c.txt", Op::rename});

    const RunReport report = carry_out_plan(plan);

    EXPECT_EQ(report.applied, 1U);
    // Compared with an empty vector so that any unexpected failure prints as a readable line.
    EXPECT_EQ(failure_lines(report), std::vector<std::string>{});
    EXPECT_EQ(testing::read_file(dir / "real/a.txt"), "a\n");
    // The one real rename must have carried b.txt's contents to c.txt.
    EXPECT_EQ(testing::read_file(dir / "real/c.txt"), "b\n");
}

TEST_F(CarryOutTest, FailuresCarryTheSystemsTextAndTouchNothing)
{
    testing::write_file(dir / "a.txt", "a\n");
    testing::write_file(dir / "b.txt", "theirs\n");
    // A relative link to a.txt in the same folder.
    fs::create_symlink("a.txt", dir / "to-a.txt");
    fs::create_directory(dir / "folder");
    fs::create_directory(dir / "out");
    struct Row {
        const char* label;
        RenamePlanItem item;
        const char* description;
    };
    const Row rows[] = {
        {"rename onto a file", {dir / "a.txt", dir / "b.txt", Op::rename}, "File exists"},
        // Resolving stops at the target's folder: a link there, even to the
        // source itself, is an entry in the way and not the same path.
        {"rename onto a link to the source", {dir / "a.txt", dir / "to-a.txt", Op::rename}, "File exists"},
        {"rename of a missing source", {dir / "gone.txt", dir / "c.txt", Op::rename}, "No such file or directory"},
        {"rename into a missing folder",
         {dir / "a.txt", dir / "nowhere" / "c.txt", Op::rename},
         "No such file or directory"},
        {"copy onto a file", {dir / "a.txt", dir / "b.txt", Op::copy}, "File exists"},
        {"copy of a folder", {dir / "folder", dir / "out" / "folder", Op::copy}, "Is a directory"},
        {"copy of a missing source", {dir / "gone.txt", dir / "out" / "c.txt", Op::copy}, "No such file or directory"},
        // No Op names it; a value read from elsewhere could still hold it.
        {"unknown operation", {dir / "a.txt", dir / "c.txt", static_cast<Op>(7)}, "Invalid argument"},
    };
    RenamePlan plan;
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        plan.push_back(row.item);
        // Expected lines use file names only, as failure_lines does, and are built in plan order.
        expected.push_back(row.item.src.filename().string() + " -> " + row.item.dst.filename().string() + ": " +
                           row.description);

        // Each item is tried alone first; since a failure must touch nothing, the whole plan run
        // afterwards meets the same state.
        const ItemResult result = carry_out_item(row.item);

        EXPECT_EQ(result.outcome, ItemOutcome::failed);
        // The error's message must be the system's text, or the carrier's own, as listed in the
        // row.
        EXPECT_EQ(result.error.message(), row.description);
    }

    const RunReport report = carry_out_plan(plan);

    EXPECT_EQ(report.applied, 0U);
    EXPECT_EQ(failure_lines(report), expected);
    ASSERT_EQ(report.failures.size(), plan.size());
    // Failures keep the plan's own source and target paths, not resolved ones.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(report.failures[i].src, plan[i].src);
        EXPECT_EQ(report.failures[i].dst, plan[i].dst);
    }
    // Nothing may change: the source keeps its contents, b.txt keeps "theirs", the link still
    // names a.txt, c.txt never appears and out stays empty after two failed copies into it.
    EXPECT_EQ(testing::read_file(dir / "a.txt"), "a\n");
    EXPECT_EQ(testing::read_file(dir / "b.txt"), "theirs\n");
    EXPECT_EQ(fs::read_symlink(dir / "to-a.txt"), "a.txt");
    EXPECT_FALSE(testing::entry_exists(dir / "c.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// Another process may put something else in a planned source's place between
// Preview and Run. A FIFO would hold the copy until a writer came and a
// device would fill the disk: each such item fails at once, the later items
// are carried out, and nothing appears at the refused targets. The plan runs
// in a child with an alarm, so that a hang fails the test instead of CI.
TEST_F(CarryOutTest, CopySourceThatIsNoLongerARegularFileFailsAtOnce)
{
    fs::create_directory(dir / "out");
    struct Row {
        const char* name;
        void (*swap_in)(const fs::path&);
        const char* description;
    };
    // Each row's swap_in puts an entry that is not a regular file where the plan expects one: a
    // FIFO, a folder, a bound local socket or a link to /dev/zero.
    const Row rows[] = {
        {"fifo", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, "Operation not supported"},
        {"folder", [](const fs::path& at) { fs::create_directory(at); }, "Is a directory"},
        {"socket",
         [](const fs::path& at) {
             // The socket is bound to the path and then closed; the socket's entry stays in the
             // folder with nothing listening.
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // sun_path has a fixed size and must keep room for a terminating zero, which the
             // zeroed address supplies since copy() adds none.
             ASSERT_LT(at.native().size(), sizeof address.sun_path);
             at.native().copy(address.sun_path, at.native().size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "No such device or address"},
        {"zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "Operation not supported"},
    };
    RenamePlan plan;
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        const fs::path src = dir / row.name;
        // A regular file is written and removed, leaving the name free for swap_in to put another
        // kind of entry there.
        testing::write_file(src, "planned\n");
        fs::remove(src);
        row.swap_in(src);
        // Each refused item is followed by an ordinary file, to show the run goes on after the
        // failure.
        const fs::path fine = dir / (std::string(row.name) + " after");
        testing::write_file(fine, "fine\n");
        plan.push_back({src, dir / "out" / row.name, Op::copy});
        plan.push_back({fine, dir / "out" / fine.filename(), Op::copy});
        // Both ends are shown by file name only, so the line reads as the row's name twice, as in
        // "fifo -> fifo: " followed by the reason.
        expected.push_back(std::string(row.name) + " -> " + row.name + ": " + row.description);
    }
    // One good copy follows each of the four refused sources.
    expected.push_back("applied 4");

    const std::string answer = testing::run_in_child([&] {
        ::alarm(20);
        const RunReport report = carry_out_plan(plan);
        std::string lines;
        for (const std::string& line : failure_lines(report)) {
            lines += line + "\n";
        }
        return lines + "applied " + std::to_string(report.applied) + "\n";
    });

    std::vector<std::string> got;
    // Splits the answer at each newline; the child ends every line with one, so no text is lost
    // after the last.
    for (std::size_t at = 0, end = 0; (end = answer.find('\n', at)) != std::string::npos; at = end + 1) {
        got.push_back(answer.substr(at, end - at));
    }
    EXPECT_EQ(got, expected) << answer;
    std::vector<std::string> copied;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "out")) {
        copied.push_back(entry.path().filename().string());
    }
    std::sort(copied.begin(), copied.end());
    // Only the good copies may exist in out, so no refused source left even an empty file at its
    // target.
    EXPECT_EQ(copied, (std::vector<std::string>{"fifo after", "folder after", "socket after", "zero after"}));
}
#endif

// A folder put in place of a planned file between the preview and the run
// is not the file the plan means: its item fails with the carrier's own
// reason, the folder stays under its name, and the other items go on.
TEST_F(CarryOutTest, FolderInPlaceOfAPlannedFileIsNotRenamed)
{
    testing::write_file(dir / "IMG_0001.JPG", "photo\n");
    testing::write_file(dir / "IMG_0002.JPG", "photo\n");
    const RenamePlan plan = {{dir / "IMG_0001.JPG", dir / "trip_01.JPG", Op::rename},
                             {dir / "IMG_0002.JPG", dir / "trip_02.JPG", Op::rename}};
    // The plan was made while IMG_0001.JPG was a file; putting a folder there now stands for a
    // change between the preview and the run.
    fs::remove(dir / "IMG_0001.JPG");
    fs::create_directory(dir / "IMG_0001.JPG");
    // A file inside lets the check below show the folder was neither moved nor emptied.
    testing::write_file(dir / "IMG_0001.JPG" / "inside.txt", "inside\n");

    const RunReport report = carry_out_plan(plan);

    ASSERT_EQ(report.failures.size(), 1U);
    // The error compares equal to the carrier's own CarryError code, and its description is the
    // carrier's text rather than a system message.
    EXPECT_EQ(report.failures[0].error, CarryError::not_a_file);
    EXPECT_EQ(report.failures[0].description, "is no longer a file");
    // The second item must still be carried out.
    EXPECT_EQ(report.applied, 1U);
    EXPECT_EQ(testing::read_file(dir / "IMG_0001.JPG" / "inside.txt"), "inside\n");
    EXPECT_FALSE(testing::entry_exists(dir / "trip_01.JPG"));
    EXPECT_EQ(testing::read_file(dir / "trip_02.JPG"), "photo\n");
}

TEST_F(CarryOutTest, MissingSourceDoesNotStopLaterItems)
{
    // Each file holds its own name, so the checks below can tell which source reached which
    // target.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        testing::write_file(dir / name, name);
    }

    const RunReport report = carry_out_plan({
        {dir / "a.txt", dir / "new-a.txt", Op::rename},
        {dir / "gone.txt", dir / "G.txt", Op::rename},
        {dir / "b.txt", dir / "new-b.txt", Op::rename},
        {dir / "lost.txt", dir / "L.txt", Op::rename},
        {dir / "c.txt", dir / "new-c.txt", Op::rename},
    });

    EXPECT_EQ(report.applied, 3U);
    // Failures are listed in plan order, each with the system's text for a missing source.
    EXPECT_EQ(failure_lines(report), (std::vector<std::string>{
                                         "gone.txt -> G.txt: " + missing_text,
                                         "lost.txt -> L.txt: " + missing_text,
                                     }));
    EXPECT_EQ(testing::read_file(dir / "new-a.txt"), "a.txt");
    EXPECT_EQ(testing::read_file(dir / "new-b.txt"), "b.txt");
    EXPECT_EQ(testing::read_file(dir / "new-c.txt"), "c.txt");
}

TEST_F(CarryOutTest, TwentyFiveFailuresAreAllReportedInPlanOrder)
{
    RenamePlan plan;
    std::vector<std::string> expected;
    // Twenty-five items whose sources do not exist, so each must fail and the report must keep
    // every one, in order.
    for (int i = 1; i <= 25; ++i) {
        const std::string n = std::to_string(i);
        plan.push_back({dir / ("gone-" + n + ".txt"), dir / ("new-" + n + ".txt"), Op::rename});
        expected.push_back("gone-" + n + ".txt -> new-" + n + ".txt: " + missing_text);
    }

    const RunReport report = carry_out_plan(plan);

    EXPECT_EQ(report.applied, 0U);
    EXPECT_EQ(failure_lines(report), expected);
}

#ifndef _WIN32
TEST_F(CarryOutTest, DeniedAccessIsReportedAndChangesNothing)
{
    // The child must reach into the folder, so that only the rights on the
    // folders below can be what denies it.
    fs::permissions(dir.path(), fs::perms(0755));
    // locked gets read and search rights only (0555), so nothing can be created or removed in it;
    // open is writable by all; secret.txt has no rights at all, so it cannot be read.
    fs::create_directory(dir / "locked");
    testing::write_file(dir / "locked/a.txt", "a\n");
    fs::permissions(dir / "locked/a.txt", fs::perms(0644));
    fs::permissions(dir / "locked", fs::perms(0555));
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms(0777));
    testing::write_file(dir / "open/x.txt", "x\n");
    fs::permissions(dir / "open/x.txt", fs::perms(0666));
    testing::write_file(dir / "secret.txt", "secret\n");
    fs::permissions(dir / "secret.txt", fs::perms::none);
    const RenamePlan plan = {
        {dir / "open/x.txt", dir / "open/y.txt", Op::rename},  // the child can act at all
        {dir / "locked/a.txt", dir / "locked/b.txt", Op::rename},
        {dir / "locked/a.txt", dir / "locked/c.txt", Op::copy},
        {dir / "secret.txt", dir / "open/secret.txt", Op::copy},
    };

    // Root ignores permission bits, so as root the child becomes nobody first.
    const std::string answer = testing::run_in_child([&]() -> std::string {
        // Groups and group id are dropped before the user id, since after setuid the process would
        // no longer be allowed to change them.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            // This text cannot match the expected answer, so failing to drop rights fails the
            // test.
            return "cannot drop to uid 65534";
        }
        const RunReport report = carry_out_plan(plan);
        std::string text = "applied " + std::to_string(report.applied);
        for (const std::string& line : failure_lines(report)) {
            text += "\n" + line;
        }
        return text;
    });

    // Only the first item may be applied; the rename and copy inside locked and the read of
    // secret.txt each fail with the system's permission text.
    EXPECT_EQ(answer,
              "applied 1\n"
              "a.txt -> b.txt: Permission denied\n"
              "a.txt -> c.txt: Permission denied\n"
              "secret.txt -> secret.txt: Permission denied");
    // The refused items leave nothing behind, not even a partial copy, and the source in locked is
    // intact.
    EXPECT_EQ(testing::read_file(dir / "locked/a.txt"), "a\n");
    EXPECT_FALSE(testing::entry_exists(dir / "locked/b.txt"));
    EXPECT_FALSE(testing::entry_exists(dir / "locked/c.txt"));
    EXPECT_FALSE(testing::entry_exists(dir / "open/secret.txt"));
    EXPECT_EQ(testing::read_file(dir / "open/y.txt"), "x\n");
}

TEST_F(CarryOutTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    // Each name holds bytes that are not UTF-8; the carrier must pass them to the system without
    // re-encoding.
    const std::string renamed_from = "a\xff.txt";
    const std::string renamed_to = "b\xfe.txt";
    const std::string copied_from = "c\xfd.txt";
    const std::string copied_to = "d\xfc\x80.txt";
    testing::write_file(dir / renamed_from, "renamed\n");
    testing::write_file(dir / copied_from, "copied\n");

    const RunReport report = carry_out_plan({
        {dir / renamed_from, dir / renamed_to, Op::rename},
        {dir / copied_from, dir / copied_to, Op::copy},
    });

    EXPECT_EQ(report.applied, 2U);
    EXPECT_TRUE(report.failures.empty());
    // The folder is listed by raw native names, so a changed byte would show as a different set.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        names.insert(entry.path().filename().native());
    }
    // renamed_from is gone, while copied_from stays beside its copy.
    EXPECT_EQ(names, (std::set<std::string>{renamed_to, copied_from, copied_to}));
    EXPECT_EQ(testing::read_file(dir / renamed_to), "renamed\n");
    EXPECT_EQ(testing::read_file(dir / copied_to), "copied\n");
}
#endif

}  // namespace
}  // namespace zolvane
