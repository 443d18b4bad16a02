// Copies onto disks that Linux reaches through FUSE drivers, mounted from
// images made by the system's own tools: FAT through fusefat, which keeps no
// permission bits, and exFAT through exfat-fuse, which has no unnamed
// temporary files. All of it needs root and /dev/fuse; where a driver is
// missing or the kernel refuses the mount, the test says so and skips.
#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "disk_image.h"
#include "journal_forwarder.h"
#include "carry/journal/run_journal.h"
#include "carry/last_run.h"
#include "carry/temporary_name.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Why a FUSE mount cannot be tried here; empty when it can.
std::string fuse_missing(const char* driver)
{
    if (::geteuid() != 0) {
        return "mounting a disk image needs root";
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "the kernel gives no /dev/fuse here";
    }
    if (!testing::shell(std::string("command -v ") + driver)) {
        return std::string(driver) + " is not installed";
    }
    return {};
}

// A FAT image made by mkfs.vfat in `work`, mounted through fusefat at
// work/fat into `mounted`; `why` says why not where it cannot be, and
// `failed` where the image itself could not be made.
struct FatMount {
    std::string why;
    bool failed = false;
    [[nodiscard]] bool ready() const { return why.empty(); }
};

FatMount mount_fat(const TempFolder& work, std::optional<testing::Mounted>& mounted)
{
    if (std::string missing = fuse_missing("fusefat"); !missing.empty()) {
        return {std::move(missing)};
    }
    const fs::path image = work / "fat.img";
    const fs::path mount_point = work / "fat";
    fs::create_directory(mount_point);
    if (!testing::shell("truncate -s 64M '" + image.string() + "' && mkfs.vfat '" + image.string() + "' >/dev/null")) {
        return {"mkfs.vfat failed", true};
    }
    if (!testing::shell("fusefat -o rw+ '" + image.string() + "' '" + mount_point.string() + "' >/dev/null")) {
        return {"fusefat cannot mount here"};
    }
    mounted.emplace(mount_point);
    return {};
}

// A copy Run onto FAT through fusefat, which has no call for permission
// bits (chmod answers "Function not implemented"): the copies keep the
// file system's own bits and every item succeeds, its contents whole.
TEST(CopyOntoFuseDisk, FatWithoutPermissionBitsTakesEveryCopy)
{
    TempFolder work;
    std::optional<testing::Mounted> mounted;
    if (const FatMount fat = mount_fat(work, mounted); !fat.ready()) {
        if (fat.failed) {
            FAIL() << fat.why;
        }
        GTEST_SKIP() << fat.why;
    }
    const fs::path mount_point = mounted->point();
    const fs::path out = mount_point / "OUT";
    fs::create_directory(out);
    TempFolder dir;
    RenamePlan plan;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".jpg";
        dir.write(name, std::string(70'000 + i, static_cast<char>('a' + i)));
        ::chmod((dir / name).c_str(), 0640);
        plan.push_back({dir / name, out / ("TRIP" + std::to_string(i) + ".JPG"), Op::copy});
    }
    LastRun window(work / "state");
    ASSERT_TRUE(window.prepare(plan));

    const RunReport report = window.carry_out(plan, {});

    EXPECT_TRUE(report.failures.empty()) << report.failures.front().description;
    EXPECT_EQ(report.applied, plan.size());
    // fusefat takes the times without complaint but stamps the file again
    // as it writes it out, so they are not compared here.
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const RenamePlanItem item = plan[k];
        EXPECT_EQ(testing::read_file(item.dst), testing::read_file(item.src));
    }
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"TRIP0.JPG", "TRIP1.JPG", "TRIP2.JPG", "TRIP3.JPG"}));
}

// A copy Run onto exFAT through exfat-fuse (no O_TMPFILE there, so each copy
// is filled under a hidden name) killed while a copy is half made: the
// hidden file is left behind, and the next start removes it, and nothing
// else.
TEST(CopyOntoFuseDisk, HalfMadeCopyOnExfatGoesAtTheNextStart)
{
    if (const std::string missing = fuse_missing("mount.exfat-fuse"); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TempFolder work;
    const fs::path image = work / "exfat.img";
    const fs::path mount_point = work / "exfat";
    fs::create_directory(mount_point);
    ASSERT_TRUE(
        testing::shell("truncate -s 64M '" + image.string() + "' && mkfs.exfat '" + image.string() + "' >/dev/null"))
        << "mkfs.exfat failed";
    // exfat-fuse run by root wants a block device.
    const testing::LoopDevice loop(image);
    if (loop.device().empty()) {
        GTEST_SKIP() << "the kernel gives no loop device here";
    }
    if (!testing::shell("mount.exfat-fuse '" + loop.device() + "' '" + mount_point.string() + "' >/dev/null")) {
        GTEST_SKIP() << "exfat-fuse cannot mount here";
    }
    testing::Mounted mounted(mount_point);
    const fs::path out = mount_point / "OUT";
    fs::create_directory(out);
    // Not one of this run's: a hidden name of the same form stays.
    const std::string stranger = ".zolvane-0123456789abcdef.part";
    testing::write_file(out / stranger, "someone else's");
    TempFolder dir;
    RenamePlan plan;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "clip" + std::to_string(i) + ".mp4";
        dir.write(name, std::string(1'000'000, static_cast<char>('a' + i)));
        plan.push_back({dir / name, out / name, Op::copy});
    }
    const fs::path state_path = work / "state";

    const std::string child = testing::run_in_child([&]() -> std::string {
        LastRun window(state_path);
        if (!window.prepare(plan)) {
            return "no journal";
        }
        RunControl control;
        // Killed between two chunks of the second copy, once its hidden
        // file has bytes in it.
        control.step = [&] {
            if (testing::entry_exists(out / "clip0.mp4") && names_in(out).size() > 2) {
                ::kill(::getpid(), SIGKILL);
            }
        };
        (void)window.carry_out(plan, control);
        return "not killed";
    });

    ASSERT_TRUE(child.starts_with("child:")) << child;
    std::vector<std::string> left = names_in(out);
    ASSERT_EQ(left.size(), 3U);
    const std::string part = left[0] == stranger ? left[1] : left[0];
    ASSERT_TRUE(carry_detail::is_temporary_name(part)) << part;
    LastRun restarted(state_path);
    (void)restarted.take_up_newest();
    EXPECT_EQ(names_in(out), (std::vector<std::string>{stranger, "clip0.mp4"}));
    EXPECT_EQ(testing::read_file(out / stranger), "someone else's");
    EXPECT_TRUE(restarted.offered());
}

// Renames onto names that differ only in case, on FAT through fusefat, which
// finds a file under any case of its name and refuses each no-replace call
// for it: the Run gives every file its new name, with nothing left under a
// hidden name, and Undo gives the old names back the same way. A name that
// is another file's stays refused.
TEST(RenameOnFuseDisk, CaseOnlyRenamesOnFatAreCarriedOutAndTakenBack)
{
    TempFolder work;
    std::optional<testing::Mounted> mounted;
    if (const FatMount fat = mount_fat(work, mounted); !fat.ready()) {
        if (fat.failed) {
            FAIL() << fat.why;
        }
        GTEST_SKIP() << fat.why;
    }
    const fs::path mount_point = mounted->point();
    const fs::path dir = mount_point / "DCIM";
    fs::create_directory(dir);
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {
        {"DSC_0412.JPG", "dsc_0412.jpg"},
        {"Holiday Photo.jpeg", "HOLIDAY PHOTO.JPEG"},
        {"readme.TXT", "README.txt"},
    };
    RenamePlan plan;
    for (const auto& c : cases) {
        testing::write_file(dir / c.from, c.from);
        plan.push_back({dir / c.from, dir / c.to, Op::rename});
    }
    testing::write_file(dir / "other.txt", "other");
    testing::write_file(dir / "b.txt", "b");
    plan.push_back({dir / "b.txt", dir / "OTHER.TXT", Op::rename});
    const std::vector<std::string> before = names_in(dir);

    LastRun window(work / "state");
    ASSERT_TRUE(window.prepare(plan));
    const RunReport report = window.carry_out(plan, {});

    EXPECT_EQ(report.applied, std::size(cases));
    ASSERT_EQ(report.failures.size(), 1U);
    EXPECT_EQ(report.failures.front().src, dir / "b.txt");
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"HOLIDAY PHOTO.JPEG", "README.txt", "b.txt", "dsc_0412.jpg", "other.txt"}));
    for (const auto& c : cases) {
        EXPECT_EQ(testing::read_file(dir / c.to), c.from);
    }
    EXPECT_EQ(testing::read_file(dir / "other.txt"), "other");

    const LastRun::UndoResult undone = window.take_back({});
    EXPECT_EQ(undone.undo, LastRun::Undo::done);
    EXPECT_TRUE(undone.report.failures.empty()) << undone.report.failures.front().description;
    EXPECT_EQ(names_in(dir), before);
    for (const auto& c : cases) {
        EXPECT_EQ(testing::read_file(dir / c.from), c.from);
    }
}

// Hands every record on to the run's journal; when a file is about to step
// aside under a hidden name, takes that step for it and kills the process,
// as a kill between the two steps of a case-only rename would.
class KillAfterStepAside final : public testing::ForwardToJournal {
public:
    KillAfterStepAside(RunJournal& journal, const RenamePlan& plan) : ForwardToJournal(journal), _plan(plan) {}

    void before_temporary(std::size_t index, const fs::path& name) override
    {
        ForwardToJournal::before_temporary(index, name);
        fs::rename(_plan[index].src, _plan[index].src.parent_path() / name);
        ::kill(::getpid(), SIGKILL);
    }

private:
    const RenamePlan& _plan;
};

// A case-only rename on FAT killed between its two steps: the journal named
// the hidden name first, so the next start gives the file its old name back,
// and an Undo of the items before it leaves every name as it was.
TEST(RenameOnFuseDisk, CaseOnlyRenameKilledHalfwayIsNotLeftHidden)
{
    TempFolder work;
    std::optional<testing::Mounted> mounted;
    if (const FatMount fat = mount_fat(work, mounted); !fat.ready()) {
        if (fat.failed) {
            FAIL() << fat.why;
        }
        GTEST_SKIP() << fat.why;
    }
    const fs::path mount_point = mounted->point();
    const fs::path dir = mount_point / "DCIM";
    fs::create_directory(dir);
    testing::write_file(dir / "a.txt", "first");
    testing::write_file(dir / "IMG_1.JPG", "photo");
    // The first item is an ordinary rename, done before the kill.
    const RenamePlan plan = {{dir / "a.txt", dir / "b.txt", Op::rename},
                             {dir / "IMG_1.JPG", dir / "img_1.jpg", Op::rename}};
    const fs::path state_path = work / "state";

    const std::string child = testing::run_in_child([&]() -> std::string {
        StateFolder own;
        std::error_code ec;
        if (own.open(state_path, StateFolder::Missing::create)) {
            return "no state folder";
        }
        const std::unique_ptr<RunJournal> journal = RunJournal::begin(own, dir, plan, ec);
        if (!journal) {
            return "no journal";
        }
        KillAfterStepAside killer(*journal, plan);
        (void)carry_out_plan(plan, {.recorder = &killer});
        return "not killed";
    });
    ASSERT_TRUE(child.starts_with("child:")) << child;
    const std::vector<std::string> left = names_in(dir);
    ASSERT_EQ(left.size(), 2U);
    ASSERT_TRUE(carry_detail::is_temporary_name(left[0])) << left[0];

    LastRun restarted(state_path);
    (void)restarted.take_up_newest();
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"IMG_1.JPG", "b.txt"}));
    EXPECT_EQ(testing::read_file(dir / "IMG_1.JPG"), "photo");
    ASSERT_TRUE(restarted.offered());
    const LastRun::UndoResult undone = restarted.take_back({});
    EXPECT_TRUE(undone.report.failures.empty()) << undone.report.failures.front().description;
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"IMG_1.JPG", "a.txt"}));
}

}  // namespace
}  // namespace zolvane
