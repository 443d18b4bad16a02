// Undo against real disks, made by the system's own tools: ext4 and XFS
// images that come back through another loop device, FAT and exFAT images
// through Debian's FUSE drivers, an output disk unmounted before the undo,
// an overlay mount, and a state folder on a small tmpfs that fills during a
// run. They need root, as CI has; where the kernel refuses loop devices or
// mounts, the test says so and skips.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "disk_image.h"
#include "carry/carry_ways.h"
#include "carry/journal/newest_journal.h"
#include "carry/journal/run_journal.h"
#include "carry/last_run.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::LoopDevice;
using testing::shell;
using testing::TempFolder;

std::string file_name(std::size_t i) { return "IMG_" + std::to_string(1000 + i) + ".JPG"; }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A disk mounted at a folder, unmounted when the object goes unless the
// test did so first.
class Mounted {
public:
    Mounted() = default;
    // `driver`: the FUSE driver's process, or -1 for the kernel's own.
    explicit Mounted(fs::path at, pid_t driver = -1) : _at(std::move(at)), _driver(driver) {}
    Mounted(Mounted&& other) noexcept
        : _at(std::exchange(other._at, fs::path())), _driver(std::exchange(other._driver, -1))
    {
    }
    Mounted& operator=(Mounted&& other) noexcept
    {
        std::swap(_at, other._at);
        std::swap(_driver, other._driver);
        return *this;
    }
    ~Mounted() { (void)unmount(); }
    [[nodiscard]] bool mounted() const { return !_at.empty(); }
    // Unmounts now. A FUSE driver writes its last changes to the image as
    // it ends, after the unmount returns: its end is awaited, so that the
    // image is whole before anyone mounts it again.
    bool unmount()
    {
        if (_at.empty()) {
            return true;
        }
        ::sync();
        const int driver_end = _driver > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, _driver, 0)) : -1;
        const bool done = ::umount(_at.c_str()) == 0;
        if (driver_end >= 0) {
            pollfd ended{driver_end, POLLIN, 0};
            (void)::poll(&ended, 1, -1);
            ::close(driver_end);
        }
        _at.clear();
        _driver = -1;
        return done;
    }

private:
    fs::path _at;
    pid_t _driver = -1;
};

// The FUSE driver serving `image`: the process whose command line names it.
pid_t driver_of(const fs::path& image)
{
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string arguments;
        try {
            arguments = testing::read_file(entry.path() / "cmdline");
        } catch (...) {
            continue;
        }
        for (std::size_t at = 0, end = 0; at < arguments.size(); at = end + 1) {
            end = arguments.find('\0', at);
            if (end == std::string::npos) {
                end = arguments.size();
            }
            if (arguments.compare(at, end - at, image.string()) == 0) {
                return static_cast<pid_t>(std::stol(name));
            }
        }
    }
    return -1;
}

// The kinds of disk image a test mounts: by the kernel through a loop
// device, or by a FUSE driver from Debian.
enum class Disk { ext4, xfs, fat, exfat };

const char* disk_label(Disk disk)
{
    switch (disk) {
    case Disk::ext4: return "ext4";
    case Disk::xfs: return "XFS";
    case Disk::fat: return "FAT through fusefat";
    case Disk::exfat: return "exFAT through exfat-fuse";
    }
    return "";
}

// A sparse image of `disk` made by its mkfs; XFS wants some 300 MiB.
bool make_image(Disk disk, const fs::path& image)
{
    const std::string size = disk == Disk::xfs ? "320M" : "64M";
    const std::string mkfs = disk == Disk::ext4  ? "mkfs.ext4 -q -F"
                             : disk == Disk::xfs ? "mkfs.xfs -q -f"
                             : disk == Disk::fat ? "mkfs.vfat"
                                                 : "mkfs.exfat";
    return shell("truncate -s " + size + " " + quoted(image) + " && " + mkfs + " " + quoted(image) + " >/dev/null")
        .has_value();
}

// Mounts `image` at `at`, through `loop` where the driver needs a block
// device; unmounted when the result goes. Not mounted where the kernel or
// the driver refuses.
Mounted mount_image(Disk disk, const fs::path& image, const LoopDevice* loop, const fs::path& at)
{
    bool done = false;
    switch (disk) {
    case Disk::ext4:
    case Disk::xfs:
        done = loop != nullptr && !loop->device().empty() &&
               ::mount(loop->device().c_str(), at.c_str(), disk == Disk::ext4 ? "ext4" : "xfs", 0, nullptr) == 0;
        break;
    case Disk::fat:
        done = shell("fusefat -o rw+ " + quoted(image) + " " + quoted(at) + " >/dev/null").has_value();
        break;
    case Disk::exfat:
        done = loop != nullptr && !loop->device().empty() &&
               shell("mount.exfat-fuse -o rw " + quoted(fs::path(loop->device())) + " " + quoted(at) + " >/dev/null")
                   .has_value();
        break;
    }
    // A FUSE driver may return before its mount is in place.
    struct stat folder {};
    struct stat parent {};
    done = done && ::stat(at.c_str(), &folder) == 0 && ::stat(at.parent_path().c_str(), &parent) == 0 &&
           folder.st_dev != parent.st_dev;
    return done ? Mounted(at, disk == Disk::fat ? driver_of(image) : -1) : Mounted();
}

// Whether `disk` needs a loop device to mount.
bool needs_loop(Disk disk) { return disk != Disk::fat; }

// The same file system mounted once for the run and again for the undo: a
// kernel's disk through another loop device, as a stick plugged into another
// port, so that the device number differs (XFS derives its f_fsid from it);
// a FAT image through its FUSE driver again, which hands its inode numbers
// out afresh, here in another order. Every file comes back all the same.
TEST(UndoOnDisk, RemountedDiskIsStillTheSameDisk)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a disk image needs root";
    }
    std::vector<std::string> unmountable;
    for (const Disk disk : {Disk::ext4, Disk::xfs, Disk::fat}) {
        SCOPED_TRACE(disk_label(disk));
        TempFolder work;
        const fs::path image = work / "stick.img";
        const fs::path mount_point = work / "stick";
        fs::create_directory(mount_point);
        ASSERT_TRUE(make_image(disk, image)) << "mkfs failed";
        std::optional<LoopDevice> first;
        if (needs_loop(disk)) {
            first.emplace(image);
        }
        Mounted mounted = mount_image(disk, image, first ? &*first : nullptr, mount_point);
        if (!mounted.mounted()) {
            unmountable.push_back(disk_label(disk));
            continue;
        }
        const fs::path folder = mount_point / "DCIM";
        fs::create_directory(folder);
        RenamePlan plan;
        for (std::size_t i = 0; i < 20; ++i) {
            testing::write_file(folder / file_name(i), file_name(i));
            plan.push_back({folder / file_name(i), folder / ("trip_" + std::to_string(i) + ".JPG"), Op::rename});
        }
        // The photos were on the card before the run: fusefat gives a file
        // its time only as it writes it out.
        ASSERT_TRUE(mounted.unmount());
        mounted = mount_image(disk, image, first ? &*first : nullptr, mount_point);
        ASSERT_TRUE(mounted.mounted());
        StateFolder state;
        ASSERT_FALSE(state.open(work / "state", StateFolder::Missing::create));
        std::error_code ec;
        std::unique_ptr<RunJournal> journal = RunJournal::begin(state, folder, plan, ec);
        ASSERT_TRUE(journal);
        ASSERT_EQ(carry_out_plan(plan, {.recorder = journal.get()}).applied, 20U);
        journal.reset();
        struct stat before {};
        ASSERT_EQ(::stat(folder.c_str(), &before), 0);
        ASSERT_TRUE(mounted.unmount());

        // The first device stays taken, so the image comes back on another.
        std::optional<LoopDevice> second;
        if (needs_loop(disk)) {
            second.emplace(image);
        }
        Mounted again = mount_image(disk, image, second ? &*second : nullptr, mount_point);
        ASSERT_TRUE(again.mounted());
        if (needs_loop(disk)) {
            struct stat after {};
            ASSERT_EQ(::stat(folder.c_str(), &after), 0);
            EXPECT_NE(before.st_dev, after.st_dev);
        } else {
            // Looked at last name first, as a file manager sorting the
            // other way would.
            for (std::size_t i = plan.size(); i-- > 0;) {
                struct stat st {};
                ASSERT_EQ(::stat(plan[i].dst.c_str(), &st), 0);
            }
        }
        if (disk == Disk::xfs) {
            // The kernel's answer and the superblock's agree, so a disk is
            // named alike whichever way a system has.
            const std::uint64_t by_kernel =
                carry_detail::file_system_uuid(folder.c_str(), carry_detail::UuidWay::ioctl);
            EXPECT_NE(by_kernel, 0U);
            EXPECT_EQ(by_kernel, carry_detail::file_system_uuid(folder.c_str(), carry_detail::UuidWay::blkid));
        }

        std::optional<OpenedJournal> opened = open_newest_journal(state);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->run.done, 20U);
        const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items, opened->run.folders);
        EXPECT_TRUE(undo.missing_folder.empty()) << undo.missing_folder;
        EXPECT_EQ(undo.applied, 20U);
        for (const RunFailure& failure : undo.failures) {
            ADD_FAILURE() << failure.src << ": " << failure.description;
        }
        for (std::size_t i = 0; i < 20; ++i) {
            EXPECT_EQ(testing::read_file(folder / file_name(i)), file_name(i));
        }
    }
    if (unmountable.size() == 3) {
        GTEST_SKIP() << "neither loop devices nor FUSE mount here";
    }
    for (const std::string& label : unmountable) {
        std::cout << "note: " << label << " could not be mounted here\n";
    }
}

// An output folder that was the mount point of a disk, the disk unmounted
// before the undo: the empty folder left is not the run's. Nothing is
// touched and the undo names it; with the disk mounted again, the copies go.
TEST(UndoOnDisk, OutputDiskUnmountedIsMissingNotEmpty)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a disk image needs root";
    }
    TempFolder work;
    const fs::path image = work / "backup.img";
    const fs::path out = work / "backup";
    const fs::path photos = work / "photos";
    fs::create_directory(out);
    fs::create_directory(photos);
    ASSERT_TRUE(make_image(Disk::ext4, image)) << "mkfs.ext4 failed";
    const LoopDevice loop(image);
    Mounted mounted = mount_image(Disk::ext4, image, &loop, out);
    if (!mounted.mounted()) {
        GTEST_SKIP() << "the kernel refuses to mount a loop device here";
    }
    RenamePlan plan;
    for (std::size_t i = 0; i < 5; ++i) {
        testing::write_file(photos / file_name(i), file_name(i));
        plan.push_back({photos / file_name(i), out / ("trip_" + std::to_string(i) + ".JPG"), Op::copy});
    }
    StateFolder state;
    ASSERT_FALSE(state.open(work / "state", StateFolder::Missing::create));
    std::error_code ec;
    std::unique_ptr<RunJournal> journal = RunJournal::begin(state, photos, plan, ec);
    ASSERT_TRUE(journal);
    const RunReport run = carry_out_plan(plan, {.recorder = journal.get()});
    ASSERT_EQ(run.applied, 5U);
    journal.reset();
    ASSERT_TRUE(mounted.unmount());

    std::optional<OpenedJournal> opened = open_newest_journal(state);
    ASSERT_TRUE(opened);
    for (const bool from_journal : {false, true}) {
        SCOPED_TRACE(from_journal ? "read from the journal" : "in this window");
        const RunReport undo = from_journal
                                   ? take_back_run(opened->run.plan, opened->run.done_items, opened->run.folders)
                                   : take_back_run(plan, run.done, run.folders);
        EXPECT_EQ(undo.missing_folder, out);
        EXPECT_EQ(undo.applied + undo.failures.size() + undo.passed_over, 0U);
    }
    EXPECT_TRUE(fs::is_empty(out));

    mounted = mount_image(Disk::ext4, image, &loop, out);
    ASSERT_TRUE(mounted.mounted());
    const RunReport undo = take_back_run(opened->run.plan, opened->run.done_items, opened->run.folders);
    EXPECT_TRUE(undo.missing_folder.empty());
    EXPECT_EQ(undo.applied, 5U);
    EXPECT_TRUE(undo.failures.empty());
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        EXPECT_EQ(entry.path().filename(), "lost+found");
    }
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(testing::read_file(photos / file_name(i)), file_name(i));
    }
}

// On FAT and exFAT, which keep no status-change time, a copy edited in place
// with its modification time put back (a tag editor's "keep the file date")
// looks unchanged: its bytes, compared with its original's, keep it. The
// copy left alone goes.
TEST(UndoOnDisk, CopyEditedWithItsTimePutBackIsKeptOnFatAndExfat)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a disk image needs root";
    }
    std::vector<std::string> unmountable;
    for (const Disk disk : {Disk::fat, Disk::exfat}) {
        SCOPED_TRACE(disk_label(disk));
        TempFolder work;
        const fs::path image = work / "card.img";
        const fs::path card = work / "card";
        const fs::path photos = work / "photos";
        fs::create_directory(card);
        fs::create_directory(photos);
        ASSERT_TRUE(make_image(disk, image)) << "mkfs failed";
        std::optional<LoopDevice> loop;
        if (needs_loop(disk)) {
            loop.emplace(image);
        }
        Mounted mounted = mount_image(disk, image, loop ? &*loop : nullptr, card);
        if (!mounted.mounted()) {
            unmountable.push_back(disk_label(disk));
            continue;
        }
        const fs::path out = card / "out";
        fs::create_directory(out);
        testing::write_file(photos / "a.jpg", "photo a without tags");
        testing::write_file(photos / "b.jpg", "photo b without tags");
        const RenamePlan plan = {{photos / "a.jpg", out / "trip_a.jpg", Op::copy},
                                 {photos / "b.jpg", out / "trip_b.jpg", Op::copy}};
        RunReport run = carry_out_plan(plan);
        if (disk == Disk::fat && run.applied == 0 && !run.failures.empty() &&
            (run.failures[0].error == std::errc::operation_not_permitted ||
             run.failures[0].error == std::errc::function_not_supported)) {
            // fusefat refuses to set a file's mode, which a Run's copy does;
            // until the carrier lets that pass, the copies are made by cp
            // and recorded as a Run records them.
            std::cout << "note: the Run's copy onto fusefat failed (" << run.failures[0].description
                      << "); copies made by cp\n";
            run = {};
            for (std::size_t k = 0; k < plan.size(); ++k) {
                ASSERT_TRUE(shell("cp --preserve=timestamps " + quoted(plan[k].src) + " " + quoted(plan[k].dst)));
                DoneItem done;
                done.index = k;
                ASSERT_FALSE(identify(plan[k].dst, done.made));
                ASSERT_FALSE(identify(plan[k].src, done.original, LinkWay::followed));
                run.done.push_back(done);
                ++run.applied;
            }
            run.folders.resize(plan.folder_count());
            for (std::uint32_t id = 0; id < plan.folder_count(); ++id) {
                ASSERT_FALSE(identify_folder(fs::path(plan.folder(id)).parent_path(), run.folders[id]));
            }
        }
        ASSERT_EQ(run.applied, 2U) << run.failures.front().description;

        const fs::path edited = out / "trip_b.jpg";
        struct stat before {};
        ASSERT_EQ(::stat(edited.c_str(), &before), 0);
        testing::write_file(edited, "photo B WITH tags!!!");
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, edited.c_str(), times, 0), 0);

        const RunReport undo = take_back_run(plan, run.done, run.folders);

        EXPECT_EQ(undo.applied, 1U);
        ASSERT_EQ(undo.failures.size(), 1U);
        EXPECT_EQ(undo.failures[0].error, CarryError::changed_since_run);
        EXPECT_EQ(undo.failures[0].src, edited);
        EXPECT_FALSE(testing::entry_exists(out / "trip_a.jpg"));
        EXPECT_EQ(testing::read_file(edited), "photo B WITH tags!!!");
        EXPECT_EQ(testing::read_file(photos / "b.jpg"), "photo b without tags");
    }
    if (unmountable.size() == 2) {
        GTEST_SKIP() << "neither fusefat nor exfat-fuse can mount here";
    }
    for (const std::string& label : unmountable) {
        std::cout << "note: " << label << " could not be mounted here\n";
    }
}

// On overlayfs a rename copies the file up from the lower layer, which
// gives it a new birth time: Run then Undo in the same window still brings
// every file back.
TEST(UndoOnDisk, OverlayRunThenUndoBringsEveryFileBack)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting an overlay needs root";
    }
    TempFolder work;
    const fs::path layers = work / "layers";
    fs::create_directory(layers);
    if (::mount("tmpfs", layers.c_str(), "tmpfs", 0, "size=16m") != 0) {
        GTEST_SKIP() << "the kernel refuses to mount a tmpfs here";
    }
    Mounted layers_mounted(layers);
    for (const char* part : {"lower", "upper", "work", "merged"}) {
        fs::create_directory(layers / part);
    }
    for (std::size_t i = 0; i < 10; ++i) {
        testing::write_file(layers / "lower" / file_name(i), file_name(i));
    }
    const std::string options = "lowerdir=" + (layers / "lower").string() + ",upperdir=" + (layers / "upper").string() +
                                ",workdir=" + (layers / "work").string();
    const fs::path merged = layers / "merged";
    if (::mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) {
        GTEST_SKIP() << "the kernel refuses to mount an overlay here";
    }
    Mounted overlay(merged);
    RenamePlan plan;
    for (std::size_t i = 0; i < 10; ++i) {
        plan.push_back({merged / file_name(i), merged / ("trip_" + std::to_string(i) + ".JPG"), Op::rename});
    }
    StateFolder state;
    ASSERT_FALSE(state.open(work / "state", StateFolder::Missing::create));
    std::error_code ec;
    const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, merged, plan, ec);
    ASSERT_TRUE(journal);
    const RunReport run = carry_out_plan(plan, {.recorder = journal.get()});
    ASSERT_EQ(run.applied, 10U);

    const RunReport undo = take_back_run(plan, run.done, run.folders);

    EXPECT_TRUE(undo.missing_folder.empty()) << undo.missing_folder;
    EXPECT_EQ(undo.applied, 10U);
    EXPECT_TRUE(undo.failures.empty()) << undo.failures.front().description;
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(testing::read_file(merged / file_name(i)), file_name(i));
    }
    EXPECT_TRUE(overlay.unmount());
}

// A state folder on a small disk that fills during a run of 20,000 renames:
// the run goes through, the journal says it was lost, and the next window
// offers nothing, neither part of this run nor the run before it.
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
