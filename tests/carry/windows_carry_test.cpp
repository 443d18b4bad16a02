// The carrier on Windows' own calls: MoveFileExW and CopyFileExW without
// replacing, the copy filled under a dot-name and published when complete,
// failure texts from FormatMessageW, and names beyond the ANSI code page.
#include "carry/carry_out.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "base/error_text.h"
#include "base/joined_name.h"
#include "base/windows_path.h"
#include "tests/support/deep_folder.h"
#include "carry/carry_ways.h"
#include "carry/copy_no_replace.h"
#include "carry/move_no_replace.h"
#include "base/system_call.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::utf8_name;

class WindowsCarryTest : public ::testing::Test {
protected:
    TempFolder dir;
};

// Every name in a folder, so that a leftover temporary shows.
std::set<std::string> names_in(const fs::path& folder) { return testing::names_by_system(folder); }

bool refused_as_taken(const std::error_code& ec)
{
    return ec.category() == std::system_category() &&
           (ec.value() == ERROR_ALREADY_EXISTS || ec.value() == ERROR_FILE_EXISTS);
}

enum class Occupant { file, folder, link_to_file, dangling_link };

struct OccupantRow {
    Occupant occupant;
    const char* label;
};

constexpr OccupantRow occupant_rows[] = {
    {Occupant::file, "file"},
    {Occupant::folder, "folder"},
    {Occupant::link_to_file, "link to a file"},
    {Occupant::dangling_link, "dangling link"},
};

// Wine 8 answers CreateSymbolicLinkW with success and makes nothing, so a
// link counts as made only when it is there.
bool link_made(const fs::path& at)
{
    const DWORD attributes = GetFileAttributesW(at.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// False where the system cannot make the link (no privilege, or no support
// for them); the row is then left out, and says so.
bool plant(Occupant occupant, const fs::path& at)
{
    switch (occupant) {
    case Occupant::file: testing::write_file(at, "someone else's\n"); return true;
    case Occupant::folder:
        fs::create_directory(at);
        testing::write_file(at / "inner.txt", "someone else's\n");
        return true;
    case Occupant::link_to_file: {
        fs::path linked = at;
        linked += ".linked";
        testing::write_file(linked, "the linked file\n");
        return CreateSymbolicLinkW(at.c_str(), linked.filename().c_str(), 0) != 0 && link_made(at);
    }
    case Occupant::dangling_link: return CreateSymbolicLinkW(at.c_str(), L"nowhere.txt", 0) != 0 && link_made(at);
    }
    return false;
}

void expect_untouched(Occupant occupant, const fs::path& at)
{
    switch (occupant) {
    case Occupant::file: EXPECT_EQ(testing::read_file(at), "someone else's\n"); break;
    case Occupant::folder:
        EXPECT_TRUE(fs::is_directory(at));
        EXPECT_EQ(testing::read_file(at / "inner.txt"), "someone else's\n");
        break;
    case Occupant::link_to_file: {
        fs::path linked = at;
        linked += ".linked";
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at)));
        EXPECT_EQ(testing::read_file(linked), "the linked file\n");
        break;
    }
    case Occupant::dangling_link:
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at)));
        EXPECT_FALSE(fs::exists(at));
        break;
    }
}

TEST_F(WindowsCarryTest, MoveAndCopyRefuseEveryTakenTarget)
{
    struct Way {
        const char* label;
        std::error_code (*carry)(const fs::path&, const fs::path&);
    };
    const Way ways[] = {{"move", &move_no_replace}, {"copy", &copy_no_replace}};
    for (const Way& way : ways) {
        for (const OccupantRow& row : occupant_rows) {
            for (const bool read_only : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << way.label << " onto a " << row.label << (read_only ? ", read-only source" : ""));
                TempFolder folder;
                const fs::path src = folder / "mine.txt";
                const fs::path dst = folder / "taken";
                testing::write_file(src, "mine\n");
                if (read_only) {
                    ASSERT_TRUE(SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_READONLY));
                }
                if (!plant(row.occupant, dst)) {
                    std::cout << "[ NOTE ] no " << row.label << " can be made here\n";
                    fs::remove(folder / "taken.linked");
                    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
                    continue;
                }
                const std::set<std::string> before = names_in(folder.path());

                const std::error_code ec = way.carry(src, dst);

                EXPECT_TRUE(refused_as_taken(ec)) << ec.value() << " " << error_text(ec);
                EXPECT_EQ(testing::read_file(src), "mine\n");
                expect_untouched(row.occupant, dst);
                // A refused copy leaves no temporary behind, not even one
                // that carries the source's read-only attribute.
                EXPECT_EQ(names_in(folder.path()), before);
                SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
            }
        }
    }
}

FILETIME filetime(std::uint64_t ticks)
{
    return {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

std::uint64_t ticks(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

std::string patterned(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    }
    return text;
}

TEST_F(WindowsCarryTest, CopyKeepsContentsTimesAndAttributes)
{
    // Odd 100-nanosecond ticks, so that a copy through seconds shows.
    const std::uint64_t access = 132'000'000'001'234'567ULL;
    const std::uint64_t write = 131'000'000'009'876'543ULL;
    struct Row {
        DWORD attributes;
        std::size_t size;
    };
    const Row rows[] = {
        {FILE_ATTRIBUTE_ARCHIVE, (std::size_t{1} << 20) + 17},
        {FILE_ATTRIBUTE_READONLY, 5},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, 0},
    };
    fs::create_directory(dir / "out");
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "attributes " << row.attributes << ", size " << row.size);
        const std::string name = "src-" + std::to_string(row.attributes);
        const fs::path src = dir / name;
        const fs::path dst = dir / "out" / name;
        const std::string contents = patterned(row.size);
        testing::write_file(src, contents);
        {
            const HANDLE h =
                CreateFileW(src.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            const FILETIME a = filetime(access);
            const FILETIME w = filetime(write);
            EXPECT_TRUE(SetFileTime(h, nullptr, &a, &w));
            CloseHandle(h);
        }
        ASSERT_TRUE(SetFileAttributesW(src.c_str(), row.attributes));

        ASSERT_FALSE(copy_no_replace(src, dst));

        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(dst.c_str(), GetFileExInfoStandard, &data));
        // Not the archive bit: a new file always has it, to be backed up.
        constexpr DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        EXPECT_EQ(data.dwFileAttributes & kept, row.attributes & kept);
        EXPECT_EQ(ticks(data.ftLastWriteTime), write);
        EXPECT_EQ(ticks(data.ftLastAccessTime), access);
        EXPECT_EQ(testing::read_file(dst), contents);
        EXPECT_EQ(names_in(dir / "out").count(name), 1U);
        SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(names_in(dir / "out").size(), std::size(rows)) << "a temporary was left behind";
}

// While a large copy runs, its final name either does not exist or holds the
// whole file: a reader never meets half of it there.
TEST_F(WindowsCarryTest, CopyAppearsUnderItsNameOnlyWhenComplete)
{
    const fs::path src = dir / "big.bin";
    const fs::path dst = dir / "copy.bin";
    const std::size_t size = std::size_t{48} << 20;
    testing::write_file(src, patterned(size));
    std::atomic<bool> done = false;
    std::atomic<int> seen_whole = 0;
    std::atomic<int> seen_part = 0;
    std::thread watcher([&] {
        while (!done) {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            if (GetFileAttributesExW(dst.c_str(), GetFileExInfoStandard, &data)) {
                const std::uint64_t seen = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
                (seen == size ? seen_whole : seen_part)++;
            }
        }
    });

    const std::error_code ec = copy_no_replace(src, dst);
    done = true;
    watcher.join();

    ASSERT_FALSE(ec) << error_text(ec);
    EXPECT_EQ(seen_part, 0);
    EXPECT_EQ(testing::read_file(dst), testing::read_file(src));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"big.bin", "copy.bin"}));
}

// The dot-name copy goes whatever leaves the copy early, an exception included.
TEST_F(WindowsCarryTest, ExceptionThroughTheCopyLeavesNothingBehind)
{
    const fs::path src = dir / "source.bin";
    testing::write_file(src, "contents");
    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_READONLY);
    struct FailingJournal final : carry_detail::ChunkWatch {
        bool go_on(std::uint64_t) override { return true; }
        bool publishing(const FileIdentity&) override { throw std::runtime_error("journal full"); }
    } watch;
    FileIdentity made;

    EXPECT_THROW((void)carry_detail::copy_watched(src, dir / "copy.bin", made, watch), std::runtime_error);

    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"source.bin"}));
}

// Another program holding a file open without sharing is what denies access
// on Windows (permission bits do not exist, and Wine keeps no access lists).
TEST_F(WindowsCarryTest, FileHeldOpenWithoutSharingFailsAndChangesNothing)
{
    testing::write_file(dir / "held.txt", "held\n");
    testing::write_file(dir / "free.txt", "free\n");
    fs::create_directory(dir / "out");
    const HANDLE held = CreateFileW((dir / "held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RenamePlan plan = {
        {dir / "held.txt", dir / "moved.txt", Op::rename},
        {dir / "held.txt", dir / "out" / "held.txt", Op::copy},
        {dir / "free.txt", dir / "moved-free.txt", Op::rename},
    };

    const RunReport report = carry_out_plan(plan);
    CloseHandle(held);

    const std::string sharing = error_text({ERROR_SHARING_VIOLATION, std::system_category()});
    ASSERT_EQ(report.failures.size(), 2U);
    EXPECT_EQ(report.failures[0].description, sharing);
    EXPECT_EQ(report.failures[1].description, sharing);
    EXPECT_EQ(report.applied, 1U);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"held.txt", "moved-free.txt", "out"}));
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

bool is_utf8(const std::string& text)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0) >
               0 ||
           text.empty();
}

// The window shows these texts as UTF-8. A Chinese Windows (code page 936)
// would otherwise hand over GBK bytes with a line break at the end. The test
// runs twice: in the prefix's usual locale, and with ZOLVANE_EXPECT_LANGUAGE=zh
// under a Chinese one.
TEST_F(WindowsCarryTest, FailureTextsAreTheSystemsOwnInUtf8)
{
    const char* expected_language = std::getenv("ZOLVANE_EXPECT_LANGUAGE");
    const bool chinese = expected_language != nullptr && std::string(expected_language) == "zh";
    if (chinese) {
        ASSERT_EQ(GetACP(), 936U) << "the Chinese locale did not reach Wine (is zh_CN.UTF-8 generated?)";
    }
    testing::write_file(dir / "a.txt", "a\n");
    testing::write_file(dir / "b.txt", "theirs\n");
    RunReport report = carry_out_plan({
        {dir / "a.txt", dir / "b.txt", Op::rename},
        {dir / "a.txt", dir / "b.txt", Op::copy},
        {dir / "gone.txt", dir / "c.txt", Op::rename},
    });

    ASSERT_EQ(report.failures.size(), 3U);
    // A source that is gone: the system's text too, not the C library's
    // English one that mingw's std::filesystem would give.
    const RunFailure missing = report.failures.back();
    report.failures.pop_back();
    EXPECT_EQ(missing.description, error_text({ERROR_FILE_NOT_FOUND, std::system_category()}));
    EXPECT_TRUE(is_utf8(missing.description));
    std::cout << "[ TEXT ] code page " << GetACP() << ": " << missing.description << "\n";
    // What Windows says, and what Wine says, for a name that is taken.
    const std::set<std::string> taken_texts =
        chinese ? std::set<std::string>{"当文件已存在时，无法创建该文件。", "文件已存在。"}
                : std::set<std::string>{"Cannot create a file when that file already exists.", "File already exists.",
                                        "The file exists.", "File exists."};
    for (const RunFailure& failure : report.failures) {
        SCOPED_TRACE(failure.description);
        EXPECT_TRUE(is_utf8(failure.description));
        EXPECT_TRUE(taken_texts.contains(failure.description));
        std::cout << "[ TEXT ] code page " << GetACP() << ": " << failure.description << "\n";
    }
    EXPECT_EQ(testing::read_file(dir / "b.txt"), "theirs\n");
}

// Names beyond the ANSI code page and the Basic Multilingual Plane reach the
// disk through rename and copy unchanged.
TEST_F(WindowsCarryTest, NamesOutsideTheCodePageRoundTrip)
{
    fs::create_directory(dir / "out");
    const std::string renamed_from = "中文名.txt";
    const std::string renamed_to = "前_Ωμέγα ğ 한국어.txt";
    const std::string copied_from = "\U0001F600.jpg";
    const std::string copied_to = "\U00020000\U0001D11E.jpg";
    testing::write_file(dir / renamed_from, "renamed\n");
    testing::write_file(dir / copied_from, "copied\n");

    const RunReport report = carry_out_plan({
        {dir / renamed_from, dir / renamed_to, Op::rename},
        {dir / copied_from, dir / "out" / testing::utf8_path(copied_to), Op::copy},
    });

    EXPECT_EQ(report.applied, 2U);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{renamed_to, copied_from, "out"}));
    EXPECT_EQ(names_in(dir / "out"), std::set<std::string>{copied_to});
    EXPECT_EQ(testing::read_file(dir / renamed_to), "renamed\n");
    EXPECT_EQ(testing::read_file(dir / "out" / testing::utf8_path(copied_to)), "copied\n");
}

// A rename onto a name that differs only in case is carried out, whether the
// system renames in one step (Windows) or reports success and leaves the old
// name (Wine), with no hidden name left behind; Undo gives the old name back.
TEST_F(WindowsCarryTest, RenameOntoACaseVariantIsCarriedOutAndTakenBack)
{
    struct Row {
        std::string src;
        std::string dst;
    };
    const Row rows[] = {
        {"a.txt", "A.TXT"},
        {"Ä.txt", "ä.TXT"},
        {"Σ.txt", "σ.txt"},
        {"\U00010400.txt", "\U00010428.txt"},  // Deseret, beyond the Basic Multilingual Plane
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.src + " -> " + row.dst);
        TempFolder folder;
        testing::write_file(folder / row.src, row.src);
        const RenamePlanItem item{folder / row.src, folder / row.dst, Op::rename};

        const RunReport report = carry_out_plan({item});

        EXPECT_EQ(report.applied, 1U);
        EXPECT_TRUE(report.failures.empty());
        EXPECT_EQ(names_in(folder.path()), std::set<std::string>{row.dst});
        EXPECT_EQ(testing::read_file(folder / row.dst), row.src);

        EXPECT_FALSE(move_no_replace(item.dst, item.src));
        EXPECT_EQ(names_in(folder.path()), std::set<std::string>{row.src});
    }

    // In a folder deeper than 260 characters as well.
    const testing::DeepFolder deep(dir.path());
    testing::write_by_system(deep / "Same.jpg", "same\n");
    const RenamePlanItem deep_item{deep / "Same.jpg", deep / "SAME.JPG", Op::rename};
    const RunReport deep_report = carry_out_plan({deep_item});
    EXPECT_EQ(deep_report.applied, 1U);
    EXPECT_TRUE(deep_report.failures.empty());
    EXPECT_EQ(names_in(deep.path()), std::set<std::string>{"SAME.JPG"});
    EXPECT_EQ(testing::read_by_system(deep / "SAME.JPG"), "same\n");
    const RunReport deep_undone = take_back_run({deep_item}, deep_report.done);
    EXPECT_EQ(deep_undone.applied, 1U);
    EXPECT_EQ(names_in(deep.path()), std::set<std::string>{"Same.jpg"});

    // The same name exactly is still skipped.
    testing::write_file(dir / "b.txt", "b\n");
    const ItemResult result = carry_out_item({dir / "b.txt", dir / "b.txt", Op::rename});
    EXPECT_EQ(result.outcome, ItemOutcome::skipped);
    EXPECT_EQ(testing::read_file(dir / "b.txt"), "b\n");
}

}  // namespace
}  // namespace zolvane

namespace zolvane {
namespace {

const std::error_code invalid_name{ERROR_INVALID_NAME, std::system_category()};

// Each kind of name Windows cannot hold, as a rename in place and as a copy
// into another folder: both fail with the system's own text, and nothing
// appears. Without the check the system (or Wine) would drop the trailing dot
// or space and take 'x', write a stream of 'a' for 'a:b.txt', or "copy" into
// the NUL device and report it done.
TEST_F(WindowsCarryTest, NamesWindowsCannotHoldFailAndCreateNothing)
{
    const std::string names[] = {
        "x.",       "x ",         "x. .", "a:b.txt",  "NUL.txt",  "nul",       "CON",           "con.tar.gz",
        "Aux .txt", "PRN",        "COM1", "com9.log", "LPT1.txt", "COM\u00B9", "lpt\u00B3.txt", "a<b",
        "a>b",      "say \"hi\"", "a|b",  "what?",    "*.txt",    "tab\there", "\x01",          "end\x1F",
    };
    fs::create_directory(dir / "out");
    for (const fs::path& folder : {dir.path(), dir / "out"}) {
        testing::write_file(folder / "a", "a\n");
        testing::write_file(folder / "x", "x\n");
    }
    testing::write_file(dir / "src.txt", "mine\n");
    const std::set<std::string> before = names_in(dir.path());
    const std::set<std::string> before_out = names_in(dir / "out");
    const std::string invalid_text = error_text(invalid_name);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const RunReport report = carry_out_plan({
            {dir / "src.txt", base::joined_name(dir.path(), name), Op::rename},
            {dir / "src.txt", base::joined_name(dir / "out", name), Op::copy},
        });

        EXPECT_EQ(report.applied, 0U);
        ASSERT_EQ(report.failures.size(), 2U);
        for (const RunFailure& failure : report.failures) {
            EXPECT_EQ(failure.error, invalid_name) << failure.description;
            EXPECT_EQ(failure.description, invalid_text);
            EXPECT_EQ(utf8_name(failure.dst), name);  // the failure line names the target as planned
        }
        EXPECT_EQ(names_in(dir.path()), before);
        EXPECT_EQ(names_in(dir / "out"), before_out);
        EXPECT_EQ(testing::read_file(dir / "src.txt"), "mine\n");
        for (const fs::path& folder : {dir.path(), dir / "out"}) {
            EXPECT_EQ(testing::read_file(folder / "a"), "a\n");
            EXPECT_EQ(testing::read_file(folder / "x"), "x\n");
            // A stream of 'a' would not show among the names.
            const std::wstring stream = base::system_path(base::joined_name(folder, "a:b.txt"));
            EXPECT_EQ(GetFileAttributesW(stream.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
    std::cout << "[ TEXT ] " << invalid_text << "\n";
}

// A folder deeper than 260 characters: the run renames and copies there,
// refuses a taken name and a name Windows cannot hold as anywhere else, and
// its undo takes everything back.
TEST_F(WindowsCarryTest, RenameAndCopyWorkInAFolderDeeperThan260Characters)
{
    const testing::DeepFolder deep(dir.path());
    ASSERT_GT(deep.path().native().size(), 300U);
    testing::make_folder_by_system(deep / "out");
    testing::write_by_system(deep / "photo.jpg", "photo\n");
    testing::write_by_system(deep / "taken.jpg", "theirs\n");
    testing::write_by_system(deep / "Same.jpg", "same\n");

    const RenamePlan plan = {
        {deep / "photo.jpg", deep / "2024_photo.jpg", Op::rename},
        {deep / "2024_photo.jpg", deep / "out" / "2024_photo.jpg", Op::copy},
        {deep / "Same.jpg", deep / "taken.jpg", Op::rename},
        {deep / "Same.jpg", deep / "out" / "x.", Op::copy},
    };
    const RunReport report = carry_out_plan(plan);

    EXPECT_EQ(report.applied, 2U);
    ASSERT_EQ(report.failures.size(), 2U);
    EXPECT_TRUE(refused_as_taken(report.failures[0].error)) << report.failures[0].description;
    EXPECT_EQ(report.failures[1].error, invalid_name) << report.failures[1].description;
    EXPECT_EQ(names_in(deep.path()), (std::set<std::string>{"2024_photo.jpg", "Same.jpg", "out", "taken.jpg"}));
    EXPECT_EQ(names_in(deep / "out"), std::set<std::string>{"2024_photo.jpg"});
    EXPECT_EQ(testing::read_by_system(deep / "2024_photo.jpg"), "photo\n");
    EXPECT_EQ(testing::read_by_system(deep / "out" / "2024_photo.jpg"), "photo\n");
    EXPECT_EQ(testing::read_by_system(deep / "taken.jpg"), "theirs\n");

    const RunReport undone = take_back_run(plan, report.done);

    EXPECT_EQ(undone.applied, 2U);
    EXPECT_TRUE(undone.failures.empty()) << undone.failures.front().description;
    EXPECT_EQ(names_in(deep.path()), (std::set<std::string>{"Same.jpg", "out", "photo.jpg", "taken.jpg"}));
    EXPECT_TRUE(names_in(deep / "out").empty());
    EXPECT_EQ(testing::read_by_system(deep / "photo.jpg"), "photo\n");
}

// A copy edited in place with its modification time put back, on a volume
// that keeps no change time (FAT and exFAT; recorded so here): the
// comparison of its bytes with its original's keeps it, in a folder deeper
// than 260 characters too, while the copy left alone goes.
TEST_F(WindowsCarryTest, CopyEditedWithItsTimePutBackIsKeptByItsBytes)
{
    const testing::DeepFolder deep(dir.path());
    testing::make_folder_by_system(deep / "out");
    testing::write_by_system(deep / "a.jpg", "photo a without tags");
    testing::write_by_system(deep / "b.jpg", "photo b without tags");
    const RenamePlan plan = {{deep / "a.jpg", deep / "out" / "trip_a.jpg", Op::copy},
                             {deep / "b.jpg", deep / "out" / "trip_b.jpg", Op::copy}};
    RunReport run = carry_out_plan(plan);
    ASSERT_EQ(run.applied, 2U);
    for (DoneItem& done : run.done) {
        done.made.details &= static_cast<std::uint8_t>(~FileIdentity::change_time);
        done.original.details &= static_cast<std::uint8_t>(~FileIdentity::change_time);
    }
    const fs::path edited = deep / "out" / "trip_b.jpg";
    {
        const base::OwnedHandle file(CreateFileW(base::system_path(edited).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.valid());
        FILETIME written{};
        ASSERT_TRUE(GetFileTime(file.get(), nullptr, nullptr, &written));
        const std::string tagged = "photo B WITH tags!!!";
        DWORD wrote = 0;
        ASSERT_TRUE(WriteFile(file.get(), tagged.data(), static_cast<DWORD>(tagged.size()), &wrote, nullptr));
        ASSERT_EQ(wrote, tagged.size());
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
    }

    const RunReport undone = take_back_run(plan, run.done, run.folders);

    EXPECT_EQ(undone.applied, 1U);
    ASSERT_EQ(undone.failures.size(), 1U);
    EXPECT_EQ(undone.failures[0].error, CarryError::changed_since_run);
    EXPECT_EQ(names_in(deep / "out"), std::set<std::string>{"trip_b.jpg"});
    EXPECT_EQ(testing::read_by_system(edited), "photo B WITH tags!!!");
    EXPECT_EQ(testing::read_by_system(deep / "b.jpg"), "photo b without tags");
}

}  // namespace
}  // namespace zolvane
