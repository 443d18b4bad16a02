#include "carry/copy_no_replace.h"

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <fcntl.h>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "carry/carry_ways.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using carry_detail::ContentWay;
using carry_detail::PublishWay;
using testing::TempFolder;

struct CopyCase {
    const char* label;
    ContentWay way;
    PublishWay publish;
};

void PrintTo(const CopyCase& row, std::ostream* out) { *out << row.label; }

// The public call's way, then each fallback forced.
const CopyCase copy_cases[] = {
    {"copy_file_range", ContentWay::copy_file_range, PublishWay::unnamed_file},
    {"read_write", ContentWay::read_write, PublishWay::unnamed_file},
    {"hidden_temporary", ContentWay::copy_file_range, PublishWay::hidden_temporary},
};

class CopyNoReplaceTest : public ::testing::TestWithParam<CopyCase> {
protected:
    std::error_code copy(const fs::path& src, const fs::path& dst) const
    {
        return carry_detail::copy_no_replace_by(GetParam().way, GetParam().publish, src, dst);
    }

    TempFolder dir;
};

// The entries of a folder whose names start with a dot: what a copy left
// behind on its way to the final name.
std::vector<std::string> dot_names(const TempFolder& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : folder.names()) {
        if (name.starts_with('.')) {
            found.push_back(name);
        }
    }
    return found;
}

std::string patterned(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    }
    return text;
}

class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : _old(::umask(mask)) {}
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;
    ~UmaskGuard() { ::umask(_old); }

private:
    mode_t _old;
};

// The first of the usual places whose file system keeps user. attributes.
std::optional<fs::path> folder_with_user_attributes()
{
    std::error_code ec;
    for (const fs::path& base : {fs::temp_directory_path(), fs::path("/dev/shm"), fs::current_path()}) {
        if (!fs::is_directory(base, ec)) {
            continue;
        }
        try {
            TempFolder probe(base);
            testing::write_file(probe / "probe", "");
            if (::setxattr((probe / "probe").c_str(), "user.zolvane.probe", "1", 1, 0) == 0) {
                return base;
            }
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

TEST_P(CopyNoReplaceTest, KeepsContentsPermissionBitsTimesAndUserAttribute)
{
    const std::optional<fs::path> base = folder_with_user_attributes();
    if (!base) {
        GTEST_SKIP() << "no file system here keeps user. extended attributes "
                        "(tried the temp folder, /dev/shm and the working folder)";
    }
    TempFolder attr_dir(*base);
    constexpr std::string_view attribute = "kept\0\xff bytes"sv;
    // Odd nanoseconds, so that a copy through microseconds or seconds shows.
    const timespec atime{1'000'000'001, 123'456'789};
    const timespec mtime{1'234'567'890, 987'654'321};
    struct Row {
        mode_t mode;
        std::size_t size;
    };
    const Row rows[] = {
        {0640, (std::size_t{1} << 20) + 17},  // more than one read/write buffer
        {0400, 5},                            // read-only: its attribute must still be set on the copy
        {0755, 0},
    };
    // Masks group and other bits, so that a copy leaving the mode to the creation call shows.
    const UmaskGuard umask_guard(077);

    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::oct << "mode " << row.mode << std::dec << ", size " << row.size);
        const fs::path src = attr_dir / ("src-" + std::to_string(row.mode));
        const fs::path dst = attr_dir / ("dst-" + std::to_string(row.mode));
        const std::string contents = patterned(row.size);
        testing::write_file(src, contents);
        ASSERT_EQ(::setxattr(src.c_str(), "user.zolvane.note", attribute.data(), attribute.size(), 0), 0);
        ASSERT_EQ(::chmod(src.c_str(), row.mode), 0);
        const timespec times[2] = {atime, mtime};
        ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);

        ASSERT_FALSE(copy(src, dst));

        // Stat before reading: reading the copy may move its access time.
        struct stat st {};
        ASSERT_EQ(::stat(dst.c_str(), &st), 0);
        EXPECT_EQ(testing::read_file(dst), contents);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        EXPECT_EQ(st.st_atim.tv_sec, atime.tv_sec);
        EXPECT_EQ(st.st_atim.tv_nsec, atime.tv_nsec);
        EXPECT_EQ(st.st_mtim.tv_sec, mtime.tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, mtime.tv_nsec);
        std::string value(64, '\0');
        const ssize_t size = ::getxattr(dst.c_str(), "user.zolvane.note", value.data(), value.size());
        ASSERT_GE(size, 0) << std::error_code(errno, std::generic_category()).message();
        value.resize(static_cast<std::size_t>(size));
        EXPECT_EQ(value, attribute);
        EXPECT_EQ(testing::read_file(src), contents);
    }
}

TEST_P(CopyNoReplaceTest, RefusesEveryTakenTargetAndLeavesItAlone)
{
    testing::expect_refuses_taken_targets(dir.path(),
                                          [&](const fs::path& src, const fs::path& dst) { return copy(src, dst); });
    EXPECT_EQ(dot_names(dir), std::vector<std::string>{});
}

TEST_P(CopyNoReplaceTest, FailurePartWayLeavesNothingBehind)
{
    const fs::path src = dir / "big.bin";
    const fs::path dst = dir / "copy.bin";
    const std::string contents = patterned(std::size_t{1} << 20);
    testing::write_file(src, contents);

    // A small file size limit makes the write fail for real once the target
    // exists; without SIGXFSZ ignored the child would die instead.
    const std::string answer = testing::run_in_child([&]() -> std::string {
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return "setrlimit failed";
        }
        std::signal(SIGXFSZ, SIG_IGN);
        const std::error_code ec = copy(src, dst);
        return std::to_string(ec.value()) + " " + ec.message();
    });

    EXPECT_EQ(answer, std::to_string(EFBIG) + " File too large");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(testing::read_file(src), contents);
}

// A copy killed at any moment (or a machine that stops) leaves under the
// final name either nothing or the whole file with its bits and times; at
// most a dot-name temporary, which is never listed, stays beside it. The
// child copying kills itself at each step of the copy in turn.
TEST_P(CopyNoReplaceTest, KilledCopyNeverLeavesAHalfDoneFileUnderItsName)
{
    const fs::path src = dir / "source.bin";
    const std::string contents = patterned((std::size_t{8} << 20) + 5);
    testing::write_file(src, contents);
    ASSERT_EQ(::chmod(src.c_str(), 0640), 0);
    const timespec mtime{1'234'567'890, 987'654'321};
    const timespec times[2] = {{1'000'000'001, 1}, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
    const UmaskGuard umask_guard(077);

    enum class Moment { making_temporary, first_chunk, every_byte, publishing, named };
    struct Row {
        const char* label;
        Moment moment;
    };
    const Row rows[] = {
        {"the hidden file about to be made", Moment::making_temporary},
        {"the first chunk written", Moment::first_chunk},
        {"every byte written, the bits and times not yet given", Moment::every_byte},
        {"complete, about to take its name", Moment::publishing},
        {"just after it took its name", Moment::named},
    };
    for (const Row& row : rows) {
        if (row.moment == Moment::making_temporary && GetParam().publish != PublishWay::hidden_temporary) {
            continue;  // the unnamed file has no name to record first
        }
        SCOPED_TRACE(row.label);
        TempFolder out;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            struct KillAt final : carry_detail::ChunkWatch {
                KillAt(Moment moment, std::uint64_t size) : moment(moment), size(size) {}
                void kill_if(Moment now) const
                {
                    if (now == moment) {
                        ::kill(::getpid(), SIGKILL);
                    }
                }
                bool making_temporary(const fs::path&) override
                {
                    kill_if(Moment::making_temporary);
                    return true;
                }
                bool go_on(std::uint64_t written) override
                {
                    if (!first_seen) {
                        first_seen = true;
                        kill_if(Moment::first_chunk);
                    }
                    if (written == size) {
                        kill_if(Moment::every_byte);
                    }
                    return true;
                }
                bool publishing(const FileIdentity&) override
                {
                    kill_if(Moment::publishing);
                    return true;
                }
                Moment moment;
                std::uint64_t size;
                bool first_seen = false;
            } watch(row.moment, contents.size());
            FileIdentity made;
            (void)carry_detail::copy_no_replace_by(GetParam().way, GetParam().publish, src, out / "copy.bin", &made,
                                                   &watch);
            watch.kill_if(Moment::named);
            ::_exit(4);  // the copy never came to the moment
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed where meant: " << status;

        std::vector<std::string> names = out.names();
        if (row.moment == Moment::named) {
            ASSERT_EQ(names, std::vector<std::string>{"copy.bin"});
            // The access time is not compared: reading the source moves it.
            struct stat st {};
            ASSERT_EQ(::stat((out / "copy.bin").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640U);
            EXPECT_EQ(st.st_mtim.tv_sec, mtime.tv_sec);
            EXPECT_EQ(st.st_mtim.tv_nsec, mtime.tv_nsec);
            EXPECT_EQ(static_cast<std::size_t>(st.st_size), contents.size());
            EXPECT_TRUE(out.read("copy.bin") == contents) << "contents differ";
        } else {
            EXPECT_FALSE(testing::entry_exists(out / "copy.bin"));
            for (const std::string& name : names) {
                EXPECT_TRUE(name.starts_with(".zolvane-")) << name;
            }
            EXPECT_LE(names.size(), GetParam().publish == PublishWay::unnamed_file ? 0U : 1U);
        }
    }
    EXPECT_EQ(testing::read_file(src), contents);
}

TEST_P(CopyNoReplaceTest, MissingSourceCreatesNothing)
{
    const std::error_code ec = copy(dir / "gone.txt", dir / "copy.txt");

    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(testing::entry_exists(dir / "copy.txt"));
}

// What an undo later checks the copy against: the file published, with the
// times it was given, not the ones it had while being filled.
TEST_P(CopyNoReplaceTest, ReportsTheIdentityOfThePublishedCopy)
{
    const fs::path src = dir / "src";
    const fs::path dst = dir / "dst";
    testing::write_file(src, patterned(100'000));
    const timespec times[2] = {{1'000'000'001, 1}, {1'234'567'890, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);

    FileIdentity made;
    ASSERT_FALSE(carry_detail::copy_no_replace_by(GetParam().way, GetParam().publish, src, dst, &made));

    FileIdentity published;
    ASSERT_FALSE(identify(dst, published));
    EXPECT_EQ(made, published);
    EXPECT_EQ(made.size, 100'000U);
    EXPECT_EQ(made.modified_seconds, 1'234'567'890);
    EXPECT_EQ(made.modified_nanoseconds, 987'654'321);
    FileIdentity source;
    ASSERT_FALSE(identify(src, source));
    EXPECT_FALSE(same_file(made, source));
}

// Stops the copy once it has written more than `after` bytes.
class StopAfter final : public carry_detail::ChunkWatch {
public:
    explicit StopAfter(std::uint64_t after) : _after(after) {}
    bool go_on(std::uint64_t written) override
    {
        seen.push_back(written);
        return written <= _after;
    }
    std::vector<std::uint64_t> seen;

private:
    std::uint64_t _after;
};

TEST_P(CopyNoReplaceTest, StoppedHalfWayLeavesNothingUnderAnyName)
{
    // Larger than one chunk of every way, so that the stop comes between two.
    const std::string contents = patterned((std::size_t{8} << 20) + 300'000);
    testing::write_file(dir / "big.bin", contents);
    const std::vector<std::string> before = dir.names();

    StopAfter watch(1);
    FileIdentity made;
    const std::error_code ec = carry_detail::copy_no_replace_by(GetParam().way, GetParam().publish, dir / "big.bin",
                                                                dir / "copy.bin", &made, &watch);
    EXPECT_EQ(ec, std::errc::operation_canceled);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_LT(watch.seen[0], contents.size());
    EXPECT_EQ(dir.names(), before);
    EXPECT_TRUE(dot_names(dir).empty());
    EXPECT_EQ(testing::read_file(dir / "big.bin"), contents);

    // Watched to the end, the copy is whole and the watch heard every chunk.
    StopAfter patient(contents.size());
    ASSERT_FALSE(carry_detail::copy_no_replace_by(GetParam().way, GetParam().publish, dir / "big.bin", dir / "copy.bin",
                                                  &made, &patient));
    EXPECT_EQ(testing::read_file(dir / "copy.bin"), contents);
    EXPECT_TRUE(std::is_sorted(patient.seen.begin(), patient.seen.end()));
    ASSERT_FALSE(patient.seen.empty());
    EXPECT_EQ(patient.seen.back(), contents.size());
}

// Whatever leaves the copy early, an exception included, takes the
// half-published file with it: nothing stays under the final name or a
// hidden one.
TEST_P(CopyNoReplaceTest, ExceptionThroughTheCopyLeavesNothingBehind)
{
    const fs::path src = dir / "source.bin";
    testing::write_file(src, patterned(100'000));
    struct FailingJournal final : carry_detail::ChunkWatch {
        bool go_on(std::uint64_t) override { return true; }
        bool publishing(const FileIdentity&) override { throw std::runtime_error("journal full"); }
    } watch;

    EXPECT_THROW((void)carry_detail::copy_no_replace_by(GetParam().way, GetParam().publish, src, dir / "copy.bin",
                                                        nullptr, &watch),
                 std::runtime_error);

    EXPECT_EQ(dir.names(), std::vector<std::string>{"source.bin"});
}

INSTANTIATE_TEST_SUITE_P(Ways, CopyNoReplaceTest, ::testing::ValuesIn(copy_cases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.label); });

// An output folder on another disk: copy_file_range refuses (EXDEV) and the
// public call must still produce the whole file.
TEST(CopyNoReplaceAcrossFileSystems, FallsBackAndCopiesEverything)
{
    TempFolder here;
    const fs::path other_base = "/dev/shm";
    struct stat here_st {
    }, other_st{};
    if (::stat(other_base.c_str(), &other_st) != 0 || ::stat(here.path().c_str(), &here_st) != 0 ||
        here_st.st_dev == other_st.st_dev) {
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as the temp folder";
    }
    TempFolder there(other_base);
    const std::string contents = patterned((std::size_t{1} << 20) + 3);
    testing::write_file(here / "src.bin", contents);

    ASSERT_FALSE(copy_no_replace(here / "src.bin", there / "dst.bin"));

    EXPECT_EQ(testing::read_file(there / "dst.bin"), contents);
}

}  // namespace
}  // namespace zolvane
