/*
 * Checks the progress reports and the stopping that PlanControl gives plan_renames. A folder of
 * 5000 files, made once for the suite, is planned with a prefix. PlanControl takes a stop token, a
 * report callback and a duration, here zero. The tests expect reports from listing, where planned
 * is still zero and found grows, and from planning, where found is at its total and planned grows.
 * A stop requested from the callback at either stage, or before the call, must end in PlanStopped.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planning/rename_plan.h"
#include "tests/support/temp_folder.h"

namespace zolvane {
namespace {

using testing::TempFolder;

// A folder of more files than the planner lets pass between two looks at
// its control, in both the listing and the planning.
class PlanControlTest : public ::testing::Test {
protected:
    // Made once for the whole suite, so the 5000 files are written a single time and shared by
    // both tests.
    static void SetUpTestSuite()
    {
        folder = new TempFolder;
        for (int k = 0; k < files; ++k) {
            folder->write("f" + std::to_string(k) + ".txt");
        }
    }
    static void TearDownTestSuite() { delete folder; }

    static RenamePlan plan(const PlanControl& control)
    {
        return plan_renames({.folder = folder->path(), .mode = Mode::prefix, .new_name = "2024_"}, control);
    }

    static constexpr int files = 5000;
    static TempFolder* folder;
};

// The static member's definition, filled by SetUpTestSuite and freed by TearDownTestSuite.
TempFolder* PlanControlTest::folder = nullptr;

TEST_F(PlanControlTest, ReportsFoundThenPlannedOnlyGrowing)
{
    std::vector<PlanProgress> reports;
    const PlanControl control{
        {}, [&](const PlanProgress& p) { reports.push_back(p); }, std::chrono::steady_clock::duration::zero()};
    EXPECT_EQ(plan(control).size(), static_cast<std::size_t>(files));
    ASSERT_FALSE(reports.empty());
    // Planned never falls, and never passes found. While planned is zero, found may only grow.
    // Once planning reports, found must equal the full count.
    for (std::size_t k = 1; k < reports.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(reports[k].planned, reports[k - 1].planned);
        if (reports[k].planned == 0) {
            EXPECT_GE(reports[k].found, reports[k - 1].found);
        } else {
            EXPECT_EQ(reports[k].found, static_cast<std::size_t>(files));
        }
        EXPECT_LE(reports[k].planned, reports[k].found);
    }
    // The last report must come from planning, so both stages reported.
    EXPECT_GT(reports.back().planned, 0u);
}

TEST_F(PlanControlTest, StopEndsThePlanningWithPlanStopped)
{
    struct Case {
        const char* name;
        bool while_listing;  // else once planning has begun
    };
    const Case cases[] = {{"while the folder is read", true}, {"while names are planned", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        const PlanControl control{stop.get_token(),
                                  [&](const PlanProgress& p) {
                                      // Stops at the first report of the chosen stage: listing
                                      // reports have planned at zero.
                                      if ((p.planned == 0) == c.while_listing) {
                                          stop.request_stop();
                                      }
                                  },
                                  std::chrono::steady_clock::duration::zero()};
        EXPECT_THROW((void)plan(control), PlanStopped);
    }
    std::stop_source stopped;
    stopped.request_stop();
    // A token already stopped must end the call before any work.
    EXPECT_THROW((void)plan({stopped.get_token()}), PlanStopped);
}

}  // namespace
}  // namespace zolvane
