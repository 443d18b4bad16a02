#include "carry/take_back.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <stop_token>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "base/error_text.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Names = std::vector<std::string>;

// One line per failure, as the window would list it, with a mark where the
// failure is the carrier's own rather than the system's.
std::vector<std::string> failure_lines(const RunReport& report)
{
    std::vector<std::string> lines;
    for (const RunFailure& failure : report.failures) {
        const bool own = failure.error == CarryError::changed_since_run;
        lines.push_back(testing::utf8_name(failure.src) + " -> " + testing::utf8_name(failure.dst) + ": " +
                        failure.description + (own ? " [own]" : ""));
    }
    return lines;
}

// Swaps the entry at `at` for another file without freeing the old one
// first, so the new file cannot reuse its number.
void replace_with_other_file(const fs::path& at, const std::string& contents)
{
    fs::path other = at;
    other += ".other";
    testing::write_file(other, contents);
    fs::rename(other, at);
}

Names names_in(const fs::path& folder)
{
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(testing::utf8_name(entry.path()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The system's own texts for a name that is taken and a file that is gone.
#ifdef _WIN32
const std::string taken_text = error_text({ERROR_ALREADY_EXISTS, std::system_category()});
const std::string missing_text = error_text({ERROR_FILE_NOT_FOUND, std::system_category()});
#else
const std::string taken_text = "File exists";
const std::string missing_text = "No such file or directory";
#endif

struct Contents {
    const char* name;  // relative to the source folder
    const char* text;
};

TEST(TakeBackRun, UndoesWhatIsStillTheRunsAndKeepsWhatChanged)
{
    struct Row {
        const char* label;
        std::function<void(const TempFolder&)> change;
        std::vector<std::string> failures;
        Names names;                     // the source folder afterwards
        Names out_names;                 // the output folder afterwards
        std::vector<Contents> contents;  // afterwards, beside b.txt and c.txt
    };
    const Row rows[] = {
        {"nothing changed", [](const TempFolder&) {}, {}, {"a.txt", "b.txt", "c.txt", "out"}, {}, {{"a.txt", "a\n"}}},
        {"a renamed file edited goes back with its new contents",
         [](const TempFolder& dir) { testing::write_file(dir / "x_a.txt", "edited, and longer\n"); },
         {},
         {"a.txt", "b.txt", "c.txt", "out"},
         {},
         {{"a.txt", "edited, and longer\n"}}},
        {"old name taken again",
         [](const TempFolder& dir) { testing::write_file(dir / "a.txt", "new a\n"); },
         {"x_a.txt -> a.txt: " + taken_text},
         {"a.txt", "b.txt", "c.txt", "out", "x_a.txt"},
         {},
         {{"a.txt", "new a\n"}, {"x_a.txt", "a\n"}}},
        {"renamed file deleted",
         [](const TempFolder& dir) { fs::remove(dir / "x_a.txt"); },
         {"x_a.txt -> a.txt: " + missing_text},
         {"b.txt", "c.txt", "out"},
         {},
         {}},
        {"another file at the new name",
         [](const TempFolder& dir) { replace_with_other_file(dir / "x_a.txt", "other\n"); },
         {"x_a.txt -> a.txt: changed since the run; kept [own]"},
         {"b.txt", "c.txt", "out", "x_a.txt"},
         {},
         {{"x_a.txt", "other\n"}}},
        {"a folder at the new name",
         [](const TempFolder& dir) {
             fs::rename(dir / "x_a.txt", dir / "moved.txt");
             fs::create_directory(dir / "x_a.txt");
         },
         {"x_a.txt -> a.txt: changed since the run; kept [own]"},
         {"b.txt", "c.txt", "moved.txt", "out", "x_a.txt"},
         {},
         {{"moved.txt", "a\n"}}},
        {"copy edited",
         [](const TempFolder& dir) { testing::write_file(dir / "out/y_b.txt", "b, edited\n"); },
         {"y_b.txt -> b.txt: changed since the run; kept [own]"},
         {"a.txt", "b.txt", "c.txt", "out"},
         {"y_b.txt"},
         {{"a.txt", "a\n"}, {"out/y_b.txt", "b, edited\n"}}},
#ifndef _WIN32
        {"copy touched, contents the same",
         [](const TempFolder& dir) {
             const timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000, 5}};
             ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "out/y_b.txt").c_str(), times, 0), 0);
         },
         {"y_b.txt -> b.txt: changed since the run; kept [own]"},
         {"a.txt", "b.txt", "c.txt", "out"},
         {"y_b.txt"},
         {{"a.txt", "a\n"}, {"out/y_b.txt", "b\n"}}},
        {"copy replaced by a file of the same size and times",
         [](const TempFolder& dir) {
             struct stat st {};
             ASSERT_EQ(::stat((dir / "out/y_b.txt").c_str(), &st), 0);
             testing::write_file(dir / "out/other", "B\n");
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "out/other").c_str(), times, 0), 0);
             fs::rename(dir / "out/other", dir / "out/y_b.txt");
         },
         {"y_b.txt -> b.txt: changed since the run; kept [own]"},
         {"a.txt", "b.txt", "c.txt", "out"},
         {"y_b.txt"},
         {{"a.txt", "a\n"}, {"out/y_b.txt", "B\n"}}},
#endif
        // What the undo would leave is there already: nothing to list.
        {"copy deleted",
         [](const TempFolder& dir) { fs::remove(dir / "out/y_b.txt"); },
         {},
         {"a.txt", "b.txt", "c.txt", "out"},
         {},
         {{"a.txt", "a\n"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        testing::write_file(dir / "a.txt", "a\n");
        testing::write_file(dir / "b.txt", "b\n");
        testing::write_file(dir / "c.txt", "c\n");
        fs::create_directory(dir / "out");
        const RenamePlan plan = {
            {dir / "a.txt", dir / "x_a.txt", Op::rename},
            {dir / "b.txt", dir / "out" / "y_b.txt", Op::copy},
            {dir / "c.txt", dir / "x_c.txt", Op::rename},
        };
        const RunReport run = carry_out_plan(plan);
        ASSERT_EQ(run.done.size(), 3U);
        row.change(dir);

        const RunReport undo = take_back_run(plan, run.done);

        // A failing item never stops the others: c.txt always comes back.
        EXPECT_EQ(failure_lines(undo), row.failures);
        EXPECT_EQ(undo.applied + undo.passed_over, 3U - row.failures.size());
        EXPECT_EQ(dir.names(), row.names);
        EXPECT_EQ(names_in(dir / "out"), row.out_names);
        EXPECT_EQ(testing::read_file(dir / "b.txt"), "b\n");
        EXPECT_EQ(testing::read_file(dir / "c.txt"), "c\n");
        for (const Contents& file : row.contents) {
            EXPECT_EQ(testing::read_file(dir / file.name), file.text) << file.name;
        }
    }
}

// Where the disk keeps no change time (FAT, exFAT), a copy edited in place
// with its modification time put back, as tag editors do when asked to keep
// the file's date, looks as the run left it: its bytes, compared with its
// original's, tell. A copy left alone still goes.
TEST(TakeBackRun, CopyOnADiskWithoutChangeTimeGoesOnlyWithItsOriginalsBytes)
{
    struct Row {
        const char* label;
        bool edited;
    };
    const Row rows[] = {{"left alone", false}, {"edited, its time put back", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        fs::create_directory(dir / "out");
        testing::write_file(dir / "a.jpg", "photo without tags");
        const fs::path copy = dir / "out" / "2024-05-01.jpg";
        const RenamePlan plan = {{dir / "a.jpg", copy, Op::copy}};
        RunReport run = carry_out_plan(plan);
        ASSERT_EQ(run.done.size(), 1U);
        // As such a disk would have recorded them.
        run.done[0].made.details &= ~FileIdentity::change_time;
        run.done[0].original.details &= ~FileIdentity::change_time;
        if (row.edited) {
            const fs::file_time_type time = fs::last_write_time(copy);
            testing::write_file(copy, "photo WITH tags!!!");
            fs::last_write_time(copy, time);
        }

        const RunReport undo = take_back_run(plan, run.done);

        if (row.edited) {
            EXPECT_EQ(failure_lines(undo),
                      std::vector<std::string>{"2024-05-01.jpg -> a.jpg: changed since the run; kept [own]"});
            EXPECT_EQ(testing::read_file(copy), "photo WITH tags!!!");
        } else {
            EXPECT_TRUE(undo.failures.empty());
            EXPECT_EQ(undo.applied, 1U);
            EXPECT_FALSE(testing::entry_exists(copy));
        }
        EXPECT_EQ(testing::read_file(dir / "a.jpg"), "photo without tags");
    }
}

// The comparison of a copy with its original counts in the progress line as
// the copy did in the run, and a stop asked for in the middle of it ends the
// undo there, the copy in hand untouched.
TEST(TakeBackRun, ComparisonCountsItsBytesAndStopsBetweenChunks)
{
    constexpr std::size_t size = std::size_t{1} << 20;
    struct Row {
        const char* label;
        int stop_at;  // the step of the control at which to stop; 0 for none
        std::size_t applied;
        Names out_names;
    };
    // Step 1 begins the last copy, whose comparison then steps between chunks.
    const Row rows[] = {
        {"not stopped", 0, 2, {}},
        {"stopped inside the first comparison", 3, 0, {"p_a.bin", "p_b.bin"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        fs::create_directory(dir / "out");
        testing::write_file(dir / "a.bin", std::string(size, 'a'));
        testing::write_file(dir / "b.bin", std::string(size, 'b'));
        const RenamePlan plan = {{dir / "a.bin", dir / "out" / "p_a.bin", Op::copy},
                                 {dir / "b.bin", dir / "out" / "p_b.bin", Op::copy}};
        const RunReport run = carry_out_plan(plan);
        ASSERT_EQ(run.done.size(), 2U);
        std::stop_source stop;
        int steps = 0;
        RunProgress last;
        RunControl control{stop.get_token()};
        control.progress = [&](const RunProgress& progress) { last = progress; };
        control.step = [&] {
            if (++steps == row.stop_at) {
                stop.request_stop();
            }
        };

        const RunReport undo = take_back_run(plan, run.done, control);

        EXPECT_EQ(undo.stopped, row.stop_at != 0);
        EXPECT_EQ(undo.applied, row.applied);
        EXPECT_EQ(names_in(dir / "out"), row.out_names);
        EXPECT_EQ(last.bytes_total, 2 * size);
        if (row.stop_at == 0) {
            EXPECT_EQ(last.bytes_done, 2 * size);
        } else {
            EXPECT_GT(last.bytes_done, 0U);
            EXPECT_LT(last.bytes_done, size);
        }
    }
}

#ifndef _WIN32
// Deletes the file at `at` and writes a new one under the same name, again
// and again until the file system hands the newcomer the deleted file's
// inode number, as ext4 does at once. `shape` gives the newcomer whatever
// else it should share. False where the number never comes back.
bool replace_reusing_its_number(const fs::path& at, const std::string& contents,
                                const std::function<void(const fs::path&)>& shape)
{
    struct stat old {};
    if (::lstat(at.c_str(), &old) != 0) {
        return false;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        fs::remove(at);
        testing::write_file(at, contents);
        shape(at);
        struct stat now {};
        if (::lstat(at.c_str(), &now) == 0 && now.st_ino == old.st_ino && now.st_dev == old.st_dev) {
            return true;
        }
    }
    return false;
}

void set_times(const fs::path& file, const struct stat& like)
{
    const timespec times[2] = {like.st_atim, like.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A file deleted after the run and another written under the same name gets
// the deleted one's inode number straight away on ext4. Undo must keep the
// newcomer, even one of the same size and times, and say so.
TEST(TakeBackRun, KeepsANewcomerThatReusedTheNumberOfTheRunsFile)
{
    struct Row {
        const char* label;
        RenamePlanItem (*item)(const TempFolder&);
        std::string newcomer;
        bool same_size_and_times;
    };
    const auto rename_item = [](const TempFolder& dir) {
        return RenamePlanItem{dir / "a.txt", dir / "p_a.txt", Op::rename};
    };
    const auto copy_item = [](const TempFolder& dir) {
        return RenamePlanItem{dir / "a.txt", dir / "out" / "p_a.txt", Op::copy};
    };
    const Row rows[] = {
        {"renamed file replaced by a new one", rename_item, "a new file\n", false},
        {"renamed file replaced by one of the same size and times", rename_item, "A\n", true},
        {"copy replaced by one of the same size with its time reset", copy_item, "A\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        testing::write_file(dir / "a.txt", "a\n");
        fs::create_directory(dir / "out");
        const RenamePlanItem item = row.item(dir);
        const RenamePlan plan = {item};
        const RunReport run = carry_out_plan(plan);
        ASSERT_EQ(run.done.size(), 1U);

        struct stat left {};
        ASSERT_EQ(::lstat(item.dst.c_str(), &left), 0);
        const bool reused = replace_reusing_its_number(item.dst, row.newcomer, [&](const fs::path& at) {
            if (row.same_size_and_times) {
                set_times(at, left);
            }
        });
        // Nothing to show where the file system never reuses a number; the
        // newcomer must be kept all the same.
        if (!reused) {
            std::cout << "note: the file system did not reuse the inode number\n";
        }

        const RunReport undo = take_back_run(plan, run.done);

        EXPECT_EQ(failure_lines(undo), std::vector<std::string>{"p_a.txt -> a.txt: changed since the run; kept [own]"});
        EXPECT_EQ(undo.applied, 0U);
        EXPECT_EQ(testing::read_file(item.dst), row.newcomer);
        if (item.op == Op::rename) {
            EXPECT_FALSE(testing::entry_exists(dir / "a.txt"));
        } else {
            EXPECT_EQ(testing::read_file(dir / "a.txt"), "a\n");
        }
    }
}

// Where the file system keeps neither a birth time nor a generation, nothing
// tells a newcomer under a reused number apart, so a moved file goes back
// only while its size and modification time are as the run left them.
TEST(TakeBackRun, WithoutBirthTimeOrGenerationARenameNeedsItsSizeAndTimeUnchanged)
{
    struct Row {
        const char* label;
        bool edit;
        std::vector<std::string> failures;
        Names names;
    };
    const Row rows[] = {
        {"unchanged", false, {}, {"a.txt"}},
        {"edited since", true, {"p_a.txt -> a.txt: changed since the run; kept [own]"}, {"p_a.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempFolder dir;
        testing::write_file(dir / "a.txt", "a\n");
        const RenamePlan plan = {{dir / "a.txt", dir / "p_a.txt", Op::rename}};
        RunReport run = carry_out_plan(plan);
        ASSERT_EQ(run.done.size(), 1U);
        run.done[0].made.details = 0;  // as such a file system would have recorded it
        if (row.edit) {
            testing::write_file(dir / "p_a.txt", "a, edited\n");
        }

        const RunReport undo = take_back_run(plan, run.done);

        EXPECT_EQ(failure_lines(undo), row.failures);
        EXPECT_EQ(dir.names(), row.names);
    }
}

// An item read back from the journal of a run cut short may never have been
// carried out: finding nothing of the run's at its target is no failure,
// while what the run did leave there still goes back.
TEST(TakeBackRun, UnconfirmedItemsThatFindNothingOfTheRunsArePassedOver)
{
    TempFolder dir;
    testing::write_file(dir / "a.txt", "a\n");
    testing::write_file(dir / "b.txt", "b\n");
    testing::write_file(dir / "c.txt", "c\n");
    FileIdentity b_before;
    ASSERT_FALSE(identify(dir / "b.txt", b_before));
    const RenamePlan plan = {{dir / "a.txt", dir / "p_a.txt", Op::rename},
                             {dir / "b.txt", dir / "p_b.txt", Op::rename},
                             {dir / "c.txt", dir / "p_c.txt", Op::rename}};
    const RunReport run = carry_out_plan(RenamePlan{plan[0]});
    ASSERT_EQ(run.done.size(), 1U);
    testing::write_file(dir / "p_c.txt", "someone else's\n");
    FileIdentity c_before;
    ASSERT_FALSE(identify(dir / "c.txt", c_before));
    const std::vector<DoneItem> done = {
        {0, run.done[0].made, true},
        {1, b_before, true},  // never moved
        {2, c_before, true},  // someone else's at the target
    };

    const RunReport undo = take_back_run(plan, done);

    EXPECT_TRUE(undo.failures.empty());
    EXPECT_EQ(undo.applied, 1U);
    EXPECT_EQ(dir.names(), (Names{"a.txt", "b.txt", "c.txt", "p_c.txt"}));
    EXPECT_EQ(testing::read_file(dir / "p_c.txt"), "someone else's\n");
}
#endif

}  // namespace
}  // namespace zolvane
