/*
 * Runs carry_out_plan and take_back_run over three files of 1000, 2000 and 3000 bytes, with a
 * Recorder as their RunControl. The tests check both the progress reports and what a stop leaves
 * on disk. The Recorder's progress callback copies each RunProgress into a Report. Its step
 * callback is where a test asks for a stop, through the stop_source whose token the control
 * carries. Reports must only grow, keep their totals, and end with no current item; a stop keeps
 * the items already done and leaves the later ones untouched.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "carry_fixture.h"
#include "carry/carry_out.h"
#include "carry/carry_ways.h"
#include "carry/take_back.h"

namespace zolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Names = std::vector<std::string>;

// A copy of one RunProgress taken inside the callback: has_current records whether its current
// pointer was set, and current is then that item's source.
struct Report {
    std::size_t items_done;
    std::size_t items_total;
    std::uint64_t bytes_done;
    std::uint64_t bytes_total;
    bool has_current;
    fs::path current;
};

// A control that records every report, asked for at every step; `step`,
// when set, is the control's step.
struct Recorder {
    std::stop_source stop;
    std::vector<Report> reports;
    std::function<void()> step;

    // The control holds the stop token, a callback that appends a Report, a zero duration, a null
    // fourth field, and step; the callback captures this, so the Recorder must outlive the run.
    RunControl control()
    {
        return {stop.get_token(),
                [this](const RunProgress& p) {
                    reports.push_back({p.items_done, p.items_total, p.bytes_done, p.bytes_total, p.current != nullptr,
                                       p.current != nullptr ? p.current->src : fs::path()});
                },
                std::chrono::steady_clock::duration::zero(), nullptr, step};
    }
};

// Sorted, so comparisons do not depend on the order the directory is listed in.
Names names_in(const fs::path& folder)
{
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(testing::utf8_name(entry.path()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each report's done counts are at least the previous report's, and its totals equal the first
// report's.
void expect_growing(const std::vector<Report>& reports)
{
    for (std::size_t k = 1; k < reports.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(reports[k].items_done, reports[k - 1].items_done);
        EXPECT_GE(reports[k].bytes_done, reports[k - 1].bytes_done);
        EXPECT_EQ(reports[k].items_total, reports[0].items_total);
        EXPECT_EQ(reports[k].bytes_total, reports[0].bytes_total);
    }
}

class RunControlTest : public ::testing::Test {
protected:
    RunControlTest()
    {
        testing::write_file(dir / "a.txt", std::string(1000, 'a'));
        testing::write_file(dir / "b.txt", std::string(2000, 'b'));
        testing::write_file(dir / "c.txt", std::string(3000, 'c'));
        // The copies' destination; it also shows up in dir.names() in every test.
        fs::create_directory(dir / "out");
    }

    RenamePlan copies() const
    {
        return {{dir / "a.txt", dir / "out" / "a.txt", Op::copy},
                {dir / "b.txt", dir / "out" / "b.txt", Op::copy},
                {dir / "c.txt", dir / "out" / "c.txt", Op::copy}};
    }

    TempFolder dir;
};

TEST_F(RunControlTest, ProgressOnlyGrowsAndEndsAtTheTotal)
{
    struct Case {
        const char* name;
        bool copy;
        std::uint64_t bytes_total;
    };
    // The copies total 1000 + 2000 + 3000 = 6000 bytes; renames count no bytes, so their total and
    // done both stay 0.
    const Case cases[] = {{"copies", true, 6000}, {"renames", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenamePlan plan = c.copy ? copies()
                                       : RenamePlan{{dir / "a.txt", dir / "x.txt", Op::rename},
                                                    {dir / "b.txt", dir / "y.txt", Op::rename},
                                                    {dir / "c.txt", dir / "z.txt", Op::rename}};
        Recorder recorder;
        const RunReport report = carry_out_plan(plan, recorder.control());
        EXPECT_EQ(report.applied, 3u);
        EXPECT_FALSE(report.stopped);
        // At least one report per item plus a closing one: 3 + 1 = 4.
        ASSERT_GE(recorder.reports.size(), 4u);  // each item, and the end
        expect_growing(recorder.reports);
        const Report& last = recorder.reports.back();
        EXPECT_EQ(last.items_done, 3u);
        EXPECT_EQ(last.items_total, 3u);
        EXPECT_EQ(last.bytes_total, c.bytes_total);
        EXPECT_EQ(last.bytes_done, c.bytes_total);
        // The closing report names no item, while the first already names one.
        EXPECT_FALSE(last.has_current);
        EXPECT_TRUE(recorder.reports.front().has_current);

        Recorder undo;
        // Undoes the same plan using the items the run reported done; after that only the three
        // originals and an empty out remain.
        const RunReport back = take_back_run(plan, report.done, undo.control());
        EXPECT_EQ(back.applied, 3u);
        ASSERT_FALSE(undo.reports.empty());
        expect_growing(undo.reports);
        EXPECT_EQ(undo.reports.back().items_done, 3u);
        EXPECT_EQ(dir.names(), (Names{"a.txt", "b.txt", "c.txt", "out"}));
        EXPECT_TRUE(names_in(dir / "out").empty());
    }
}

TEST_F(RunControlTest, StopBetweenItemsLeavesTheLaterOnesUntouched)
{
    Recorder recorder;
    int steps = 0;
    // The stop comes while the second item is about to begin.
    recorder.step = [&] {
        // The second call to step comes just before b.txt, so a.txt has been renamed and b.txt is
        // never started.
        if (++steps == 2) {
            recorder.stop.request_stop();
        }
    };
    const RenamePlan plan = {{dir / "a.txt", dir / "x.txt", Op::rename},
                             {dir / "b.txt", dir / "y.txt", Op::rename},
                             {dir / "c.txt", dir / "z.txt", Op::rename}};
    const RunReport report = carry_out_plan(plan, recorder.control());
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.applied, 1u);
    EXPECT_TRUE(report.failures.empty());
    ASSERT_EQ(report.done.size(), 1u);
    // Only a.txt moved, to x.txt.
    EXPECT_EQ(dir.names(), (Names{"b.txt", "c.txt", "out", "x.txt"}));
    EXPECT_EQ(recorder.reports.back().items_done, 1u);

    // Undo stopped after its first item: the last done comes back first.
    steps = 0;
    Recorder first_only;
    first_only.step = [&] {
        if (++steps == 1) {
            first_only.stop.request_stop();
        }
    };
    // Stopped at its first step, the undo takes back nothing, so x.txt stays where it is.
    const RunReport none = take_back_run(plan, report.done, first_only.control());
    EXPECT_TRUE(none.stopped);
    EXPECT_EQ(none.applied + none.failures.size(), 0u);
    EXPECT_EQ(dir.names(), (Names{"b.txt", "c.txt", "out", "x.txt"}));
}

TEST_F(RunControlTest, StopInsideACopyDropsItAndKeepsTheDoneOnes)
{
    // Large enough for several chunks of every way of copying.
    const std::string big(std::size_t{20} << 20, 'z');
    testing::write_file(dir / "b.txt", big);
    Recorder recorder;
    // The first step once b has begun: its first chunk, inside b's copy. A
    // system that reports no chunks of a copy (Wine's CopyFileExW calls no
    // progress routine) gets there only before c.
    const auto inside_b = [&](const Report& r) { return r.bytes_done > 1000 && r.bytes_done < 1000 + big.size(); };
    recorder.step = [&] {
        // Stops at the first step after a report that names b as current.
        if (!recorder.reports.empty() && recorder.reports.back().current == dir / "b.txt") {
            recorder.stop.request_stop();
        }
    };
    const RunReport report = carry_out_plan(copies(), recorder.control());
    const bool chunks_reported = std::any_of(recorder.reports.begin(), recorder.reports.end(), inside_b);
#ifndef _WIN32
    EXPECT_TRUE(chunks_reported);
#endif
    // With chunk reports the stop lands inside b's copy, so only a is done; without them it lands
    // before c, so a and b are both done.
    const Names done = chunks_reported ? Names{"a.txt"} : Names{"a.txt", "b.txt"};
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.applied, done.size());
    EXPECT_TRUE(report.failures.empty());
    // Nothing of the stopped copy under any name, a temporary's included.
    EXPECT_EQ(names_in(dir / "out"), done);
    EXPECT_EQ(testing::read_file(dir / "out" / "a.txt"), std::string(1000, 'a'));
    EXPECT_EQ(testing::read_file(dir / "b.txt"), big);
    expect_growing(recorder.reports);
    EXPECT_EQ(recorder.reports.back().items_done, done.size());
    // The stop does not change the total: 1000 + 20 MiB + 3000.
    EXPECT_EQ(recorder.reports.back().bytes_total, 1000u + big.size() + 3000u);
}

}  // namespace
}  // namespace zolvane
