/*
 * Stops a 20,000-file run part way, once by Ctrl-C and once by a kill, and checks that each file
 * ends in one whole state and that undo takes back just what was done. The third test makes two
 * small runs and reads the runs list in JSON, English and Chinese before and after an undo. The
 * large tests start the program through call and RunningProgram so they can act while it runs; the
 * rest use cli, which waits for the end.
 */
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/cli/cli_fixture.h"

namespace zolvane::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Formats k into form through a 32-byte buffer, enough for the names used here: "file20000.txt" is
// 13 characters, and anything longer would be cut short by snprintf.
std::string numbered(const char* form, std::size_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, form, k);
    return name;
}

TEST_F(CliTest, CtrlCStopsACopyRunAtASafePointAndUndoTakesBackWhatWasDone)
{
    // Enough files that the run is still going when the first copy shows up; each file holds its
    // own name, so a copy can be matched to its source by content.
    constexpr std::size_t files = 20'000;
    for (std::size_t k = 1; k <= files; ++k) {
        folder.write(numbered("file%05zu.txt", k), numbered("file%05zu.txt", k));
    }
    const std::vector<std::string> sources = folder.names();
    TempFolder out;

    // With 20,000 files the numbers are padded to five digits, so the first copy is t_00001.txt
    // rather than t_1.txt.
    RunningProgram run(call({"--quiet", "run", dir(), "--name", "t", "--copy-to", out.path().native(), "--yes"}));
    // Ctrl-C once the first copy has its name: the run is under way, with
    // nearly all of it still to do.
    const fs::path first = out / "t_00001.txt";
    std::error_code ec;
    // Spins until the first copy exists; passing ec keeps exists from throwing while the output
    // folder is being written.
    while (!fs::exists(first, ec)) {
        std::this_thread::yield();
    }
    run.interrupt();
    const ProgramResult result = run.wait();
    EXPECT_EQ(result.code, 130) << result.err;

    // Nothing half-made: each entry is a finished copy under its own name,
    // holding what its source holds; no temporary is left.
    const Names made = out.names();
    EXPECT_GT(made.size(), 0u);
    EXPECT_LT(made.size(), files);
    // The check proves the copies were made in order from 1 with no gap, each holding the content
    // of the source with the same number; ASSERT stops at the first mismatch rather than flooding
    // the log.
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(made[i], numbered("t_%05zu.txt", i + 1));
        ASSERT_EQ(out.read(made[i]), numbered("file%05zu.txt", i + 1));
    }
    // A copy run leaves its sources under their own names.
    EXPECT_EQ(folder.names(), sources);
    EXPECT_NE(result.out.find("Stopped. Done: " + std::to_string(made.size()) + " of 20000. Failed: 0."),
              std::string::npos)
        << result.out;

    // undo takes no folder: it acts on the last run kept in this test's state folder, here the
    // stopped copy run.
    const ProgramResult undo = cli({"undo", "--yes"});
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(undo.out, "Undone. Restored: " + std::to_string(made.size()) + " files\n");
    EXPECT_EQ(out.names(), Names{});
    EXPECT_EQ(folder.names(), sources);
}

TEST_F(CliTest, ARunKilledPartWayIsListedCutOffAndUndoTakesItBack)
{
    constexpr std::size_t files = 20'000;
    for (std::size_t k = 1; k <= files; ++k) {
        folder.write(numbered("file%05zu.txt", k), numbered("file%05zu.txt", k));
    }
    const std::vector<std::string> sources = folder.names();

    RunningProgram run(call({"--quiet", "run", dir(), "--name", "t", "--yes"}));
    const fs::path first = folder / "t_00001.txt";
    std::error_code ec;
    while (!fs::exists(first, ec)) {
        std::this_thread::yield();
    }
    // A kill, unlike interrupt, gives the program no chance to reach a stopping point, so what is
    // checked here is that each rename is whole on its own.
    run.kill();
    EXPECT_EQ(run.wait().code, -1);

    // Every file under its old name or its new one, never both or neither.
    std::size_t renamed = 0;
    for (std::size_t k = 1; k <= files; ++k) {
        const bool old_name = fs::exists(folder / numbered("file%05zu.txt", k));
        const bool new_name = fs::exists(folder / numbered("t_%05zu.txt", k));
        // Both true would mean a file under two names, both false a lost file; the failing k is
        // printed beside the failure.
        ASSERT_NE(old_name, new_name) << k;
        renamed += new_name ? 1 : 0;
    }
    EXPECT_GT(renamed, 0u);
    EXPECT_LT(renamed, files);

    // The cut-off run is still listed, with a done count equal to the renames seen on disk, and is
    // still offered for undo.
    const nlohmann::json listed = nlohmann::json::parse(cli({"--json", "runs"}).out);
    ASSERT_EQ(listed["runs"].size(), 1u);
    const nlohmann::json& cut_off = listed["runs"][0];
    EXPECT_EQ(cut_off["files"], files);
    EXPECT_EQ(cut_off["done"], renamed);
    EXPECT_EQ(cut_off["cut_off"], true);
    EXPECT_EQ(cut_off["offered"], true);
    EXPECT_NE(cli({"runs"}).out.find("can be undone, cut off"), std::string::npos);

    const ProgramResult undo = cli({"undo", "--yes"});
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(folder.names(), sources);
}

TEST_F(CliTest, RunsListsTheKeptRunsNewestFirstWithWhatUndoOffers)
{
    // Before any run, undo fails with code 1 and runs says nothing is kept.
    folder.write("a.jpg");
    folder.write("b.txt");
    const ProgramResult none = cli({"undo", "--yes"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "There is no run to undo.\n");
    EXPECT_EQ(cli({"runs"}).out, "No runs are kept.\n");

    ASSERT_EQ(cli({"run", dir(), "--mode", "prefix", "--name", "x", "--yes"}).code, 0);
    ASSERT_EQ(cli({"run", dir(), "--mode", "prefix", "--name", "y", "--yes"}).code, 0);
    // The second prefix goes in front of the first: a.jpg became xa.jpg, then yxa.jpg.
    EXPECT_EQ(folder.names(), (Names{"yxa.jpg", "yxb.txt"}));

    struct Want {
        bool offered;
        bool undone;
        const char* english;  // the state as the list says it
        const char* chinese;
    };
    // Checks both listed runs against wanted, index 0 being the newest, in the JSON list and on
    // the English and Chinese lines of the plain list.
    const auto check = [&](const Want(&wanted)[2]) {
        const nlohmann::json listed = nlohmann::json::parse(cli({"--json", "runs"}).out);
        ASSERT_EQ(listed["runs"].size(), 2u);
        const ProgramResult english = cli({"runs"});
        const ProgramResult chinese = cli({"--lang", "zh", "runs"});
        for (std::size_t i = 0; i < 2; ++i) {
            const nlohmann::json& run = listed["runs"][i];
            SCOPED_TRACE(run.dump());
            EXPECT_EQ(run["folder"], dir());
            EXPECT_EQ(run["files"], 2);
            EXPECT_EQ(run["done"], 2);
            EXPECT_EQ(run["offered"], wanted[i].offered);
            EXPECT_EQ(run["undone"], wanted[i].undone);
            EXPECT_EQ(run["cut_off"], false);
            EXPECT_EQ(run["lost"], false);
            EXPECT_TRUE(std::string(run["started"]).ends_with("Z"));
        }
        // One line each, newest first.
        const std::string line_end = "  " + dir() + "\n";
        EXPECT_EQ(std::count(english.out.begin(), english.out.end(), '\n'), 2);
        // The offset just past the first newline splits the output into the newest run's line and
        // the older one's, so each state is looked for on its own line.
        const std::size_t second = english.out.find('\n') + 1;
        EXPECT_NE(english.out.substr(0, second).find(std::string("2 files, 2 done  ") + wanted[0].english + line_end),
                  std::string::npos)
            << english.out;
        EXPECT_NE(english.out.substr(second).find(std::string("2 files, 2 done  ") + wanted[1].english + line_end),
                  std::string::npos)
            << english.out;
        const std::size_t second_zh = chinese.out.find('\n') + 1;
        EXPECT_NE(chinese.out.substr(0, second_zh).find(std::string("2 个文件，已完成 2 个  ") + wanted[0].chinese),
                  std::string::npos)
            << chinese.out;
        EXPECT_NE(chinese.out.substr(second_zh).find(std::string("2 个文件，已完成 2 个  ") + wanted[1].chinese),
                  std::string::npos)
            << chinese.out;
    };
    {
        SCOPED_TRACE("after two runs");
        // Right after the two runs only the newest is offered for undo; the older one is only
        // kept.
        check({{true, false, "can be undone", "可撤销"}, {false, false, "kept", "已保存"}});
    }
    const ProgramResult undo = cli({"undo", "--yes"});
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(folder.names(), (Names{"xa.jpg", "xb.txt"}));
    {
        SCOPED_TRACE("after the undo");
        // Once undone, the newest is no longer offered, and the older one still is not.
        check({{false, true, "undone", "已撤销"}, {false, false, "kept", "已保存"}});
    }
    // The older run is not the last one: no undo takes it back.
    EXPECT_EQ(cli({"undo", "--yes"}).code, 1);
    EXPECT_EQ(folder.names(), (Names{"xa.jpg", "xb.txt"}));
}

}  // namespace
}  // namespace zolvane::testing
