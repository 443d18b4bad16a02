#include "window/carry/take_back.h"

#include <algorithm>
#include <functional>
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
#include "planning/error_text.h"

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
        {"copy deleted",
         [](const TempFolder& dir) { fs::remove(dir / "out/y_b.txt"); },
         {"y_b.txt -> b.txt: " + missing_text},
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
        const RunReport run = carry_out_plan({
            {dir / "a.txt", dir / "x_a.txt", "rename"},
            {dir / "b.txt", dir / "out" / "y_b.txt", "copy"},
            {dir / "c.txt", dir / "x_c.txt", "rename"},
        });
        ASSERT_EQ(run.done.size(), 3U);
        row.change(dir);

        const RunReport undo = take_back_run(run.done);

        // A failing item never stops the others: c.txt always comes back.
        EXPECT_EQ(failure_lines(undo), row.failures);
        EXPECT_EQ(undo.applied, 3U - row.failures.size());
        EXPECT_EQ(dir.names(), row.names);
        EXPECT_EQ(names_in(dir / "out"), row.out_names);
        EXPECT_EQ(testing::read_file(dir / "b.txt"), "b\n");
        EXPECT_EQ(testing::read_file(dir / "c.txt"), "c\n");
        for (const Contents& file : row.contents) {
            EXPECT_EQ(testing::read_file(dir / file.name), file.text) << file.name;
        }
    }
}

}  // namespace
}  // namespace zolvane
