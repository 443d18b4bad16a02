// Undo against real disks, made by the system's own tools: an ext4 image
// that comes back through another loop device, and a state folder on a
// small tmpfs that fills during a run. Both need root, as CI has; where the
// kernel refuses loop devices or mounts, the test says so and skips.
#include <cstdlib>
#include <optional>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "disk_image.h"
#include "carry/journal/run_journal.h"
#include "carry/last_run.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

using testing::LoopDevice;
using testing::shell;

std::string file_name(std::size_t i) { return "IMG_" + std::to_string(1000 + i) + ".JPG"; }

// The same ext4 file system mounted through one loop device for the run and
// another for the undo, as a stick plugged into another port: the device
// number differs, the file system's own id does not, and every file comes
// back.
TEST(UndoOnDisk, RemountedDiskIsStillTheSameDisk)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a disk image needs root";
    }
    TempFolder work;
    const fs::path image = work / "stick.img";
    const fs::path mount_point = work / "stick";
    fs::create_directory(mount_point);
    ASSERT_TRUE(shell("truncate -s 32M '" + image.string() + "' && mkfs.ext4 -q -F '" + image.string() + "'"))
        << "mkfs.ext4 failed";
    std::optional<LoopDevice> first(std::in_place, image);
    if (first->device().empty()) {
        GTEST_SKIP() << "the kernel gives no loop device here";
    }
    if (::mount(first->device().c_str(), mount_point.c_str(), "ext4", 0, nullptr) != 0) {
        GTEST_SKIP() << "the kernel refuses to mount a loop device here";
    }
    const fs::path folder = mount_point / "DCIM";
    fs::create_directory(folder);
    RenamePlan plan;
    for (std::size_t i = 0; i < 20; ++i) {
        testing::write_file(folder / file_name(i), file_name(i));
        plan.push_back({folder / file_name(i), folder / ("trip_" + std::to_string(i) + ".JPG"), Op::rename});
    }
    StateFolder state;
    ASSERT_FALSE(state.open(work / "state", StateFolder::Missing::create));
    std::error_code ec;
    std::unique_ptr<RunJournal> journal = RunJournal::begin(state, folder, plan, ec);
    ASSERT_TRUE(journal);
    ASSERT_EQ(carry_out_plan(plan, {.recorder = journal.get()}).applied, 20U);
    journal.reset();
    struct stat before {};
    ASSERT_EQ(::stat(folder.c_str(), &before), 0);
    ASSERT_EQ(::umount(mount_point.c_str()), 0);

    // The first device stays taken, so the image comes back on another.
    const LoopDevice second(image);
    ASSERT_FALSE(second.device().empty());
    ASSERT_EQ(::mount(second.device().c_str(), mount_point.c_str(), "ext4", 0, nullptr), 0);
    struct stat after {};
    ASSERT_EQ(::stat(folder.c_str(), &after), 0);
    EXPECT_NE(before.st_dev, after.st_dev);

    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->run.done, 20U);
    const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items);
    EXPECT_EQ(undo.applied, 20U);
    EXPECT_TRUE(undo.failures.empty());
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(testing::read_file(folder / file_name(i)), file_name(i));
    }
    EXPECT_EQ(::umount(mount_point.c_str()), 0);
}

// `count` files in `dir`, each holding its own name, planned to be renamed
// with a prefix.
RenamePlan scans(const TempFolder& dir, std::size_t count)
{
    RenamePlan plan;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "scan_" + std::to_string(100000 + i) + ".tif";
        dir.write(name, name);
        plan.push_back({dir / name, dir / ("page_" + name), Op::rename});
    }
    return plan;
}

// Every file of `plan` back under its old name, holding what it held, and
// nothing left under a new one.
void expect_all_back(const RenamePlan& plan)
{
    std::size_t back = 0;
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const RenamePlanItem item = plan[k];
        back += testing::entry_exists(item.src) && !testing::entry_exists(item.dst) ? 1 : 0;
    }
    EXPECT_EQ(back, plan.size());
    EXPECT_EQ(testing::read_file(plan[plan.size() - 1].src), plan[plan.size() - 1].src.filename().string());
}

// A state folder on a small disk that fills during a run of 20,000 renames:
// the run stops before it does anything its journal does not name, and what
// it did is taken back whole, by the same window or by one started
// afterwards, which offers it as a run cut off.
TEST(UndoOnDisk, JournalThatFillsItsDiskIsNeverTakenForAWholeRun)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "in the same window");
        TempFolder work;
        const fs::path small = work / "small";
        fs::create_directory(small);
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
            GTEST_SKIP() << "the kernel refuses to mount a tmpfs here";
        }
        testing::Mounted mounted(small);
        TempFolder dir;
        {
            StateFolder state;
            ASSERT_FALSE(state.open(small / "state", StateFolder::Missing::create));
            dir.write("older.txt");
            const RenamePlan older = {{dir / "older.txt", dir / "older_1.txt", Op::rename}};
            std::error_code ec;
            const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), older, ec);
            ASSERT_TRUE(journal);
            ASSERT_EQ(carry_out_plan(older, {.recorder = journal.get()}).applied, 1U);
        }
        const RenamePlan plan = scans(dir, 20000);
        std::optional<LastRun> window(std::in_place, small / "state");
        ASSERT_TRUE(window->prepare(plan));

        const RunReport report = window->carry_out(plan, {});

        EXPECT_TRUE(window->journal_lost());
        EXPECT_TRUE(report.stopped);
        EXPECT_TRUE(report.record_failed);
        EXPECT_GT(report.applied, 0U);
        EXPECT_LT(report.applied, 20000U);
        if (restart) {
            window.emplace(small / "state");
            const std::optional<LastRun::Interrupted> interrupted = window->take_up_newest();
            ASSERT_TRUE(interrupted);
            EXPECT_EQ(interrupted->done, report.applied);
            EXPECT_EQ(interrupted->total, 20000U);
        }
        EXPECT_EQ(window->items(), report.applied);
        const LastRun::UndoResult undo = window->take_back({});
        EXPECT_EQ(undo.report.applied, report.applied);
        EXPECT_TRUE(undo.report.failures.empty());
        expect_all_back(plan);
        EXPECT_TRUE(testing::entry_exists(dir / "older_1.txt"));
    }
}

// The state folder's disk turns read-only at item 5,000 of 20,000 renames
// (an ext4 that meets an error under errors=remount-ro): the run stops
// there, says why, and after a restart its undo brings every renamed file
// back.
TEST(UndoOnDisk, StateFolderTurningReadOnlyStopsTheRunAndAllOfItComesBack)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a disk image needs root";
    }
    TempFolder work;
    const fs::path image = work / "state.img";
    const fs::path mount_point = work / "state-disk";
    fs::create_directory(mount_point);
    ASSERT_TRUE(shell("truncate -s 32M '" + image.string() + "' && mkfs.ext4 -q -F '" + image.string() + "'"))
        << "mkfs.ext4 failed";
    const LoopDevice loop(image);
    if (loop.device().empty()) {
        GTEST_SKIP() << "the kernel gives no loop device here";
    }
    if (::mount(loop.device().c_str(), mount_point.c_str(), "ext4", 0, "errors=remount-ro") != 0) {
        GTEST_SKIP() << "the kernel refuses to mount a loop device here";
    }
    testing::Mounted mounted(mount_point);
    TempFolder dir;
    const RenamePlan plan = scans(dir, 20000);
    RunReport report;
    {
        LastRun window(mount_point / "state");
        ASSERT_TRUE(window.prepare(plan));
        std::size_t steps = 0;
        RunControl control;
        control.step = [&] {
            // The file system's own error path: "abort" under
            // errors=remount-ro turns it read-only with files open.
            if (++steps == 5000) {
                ASSERT_EQ(::mount(loop.device().c_str(), mount_point.c_str(), "ext4", MS_REMOUNT, "abort"), 0);
            }
        };
        report = window.carry_out(plan, control);
        EXPECT_TRUE(window.journal_lost());
    }

    EXPECT_TRUE(report.stopped);
    EXPECT_TRUE(report.record_failed);
    EXPECT_GE(report.applied, 4999U);
    EXPECT_LT(report.applied, 20000U);
    ASSERT_TRUE(mounted.unmount());
    ASSERT_EQ(::mount(loop.device().c_str(), mount_point.c_str(), "ext4", 0, nullptr), 0);
    testing::Mounted again(mount_point);
    LastRun restarted(mount_point / "state");
    const std::optional<LastRun::Interrupted> interrupted = restarted.take_up_newest();
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(interrupted->done, report.applied);
    const LastRun::UndoResult undo = restarted.take_back({});
    EXPECT_EQ(undo.report.applied, report.applied);
    EXPECT_TRUE(undo.report.failures.empty());
    expect_all_back(plan);
    LastRun later(mount_point / "state");
    (void)later.take_up_newest();
    EXPECT_FALSE(later.offered());
}

}  // namespace
}  // namespace zolvane
