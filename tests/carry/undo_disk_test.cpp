// Undo against real disks, made by the system's own tools: an ext4 image
// that comes back through another loop device, and a state folder on a
// small tmpfs that fills during a run. Both need root, as CI has; where the
// kernel refuses loop devices or mounts, the test says so and skips.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "carry/journal/run_journal.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Runs a shell command; its first line of output, or none when it failed.
std::optional<std::string> shell(const std::string& command)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    if (::pclose(pipe) != 0) {
        return std::nullopt;
    }
    std::string text = got ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// A loop device for `image`, detached when the object goes.
class LoopDevice {
public:
    explicit LoopDevice(const fs::path& image)
    {
        if (const std::optional<std::string> device = shell("losetup -f --show '" + image.string() + "'")) {
            _device = *device;
        }
    }
    ~LoopDevice()
    {
        if (!_device.empty()) {
            (void)shell("losetup -d '" + _device + "'");
        }
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    [[nodiscard]] const std::string& device() const { return _device; }

private:
    std::string _device;
};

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

// A state folder on a small disk that fills during a run of 20,000 renames:
// the run goes through, the journal says it was lost, and the next window
// offers nothing, neither part of this run nor the run before it.
TEST(UndoOnDisk, JournalThatFillsItsDiskIsNeverTakenForAWholeRun)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    TempFolder work;
    const fs::path small = work / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "the kernel refuses to mount a tmpfs here";
    }
    TempFolder dir;
    StateFolder state;
    ASSERT_FALSE(state.open(small / "state", StateFolder::Missing::create));
    {
        dir.write("older.txt");
        const RenamePlan older = {{dir / "older.txt", dir / "older_1.txt", Op::rename}};
        std::error_code ec;
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), older, ec);
        ASSERT_TRUE(journal);
        ASSERT_EQ(carry_out_plan(older, {.recorder = journal.get()}).applied, 1U);
    }
    ASSERT_TRUE(open_newest_journal(state));
    RenamePlan plan;
    for (std::size_t i = 0; i < 20000; ++i) {
        const std::string name = "scan_" + std::to_string(100000 + i) + ".tif";
        dir.write(name, "");
        plan.push_back({dir / name, dir / ("page_" + name), Op::rename});
    }
    std::error_code ec;
    std::unique_ptr<RunJournal> journal = RunJournal::begin(state, dir.path(), plan, ec);
    ASSERT_TRUE(journal) << ec.message();

    const RunReport report = carry_out_plan(plan, {.recorder = journal.get()});

    EXPECT_EQ(report.applied, 20000U);
    EXPECT_TRUE(journal->lost());
    journal.reset();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(open_newest_journal(state));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    state = StateFolder();
    EXPECT_EQ(::umount(small.c_str()), 0);
}

}  // namespace
}  // namespace zolvane
