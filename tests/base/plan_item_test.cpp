/*
 * Checks that a RenamePlan gives back every pushed item with its source, target and operation
 * unchanged, for shapes such as the root, an empty path, a doubled separator, dot names and bytes
 * that are not UTF-8. Its per-index name and operation accessors must match each path's own
 * filename part. It must build from an iterator range, compare by contents, throw out_of_range
 * from at() past the end and compare equal to an empty plan after clear(). Each Op must read as
 * its text.
 */
#include "base/plan_item.h"

#include <gtest/gtest.h>

namespace zolvane {
namespace {

// The plan keeps folders and names apart; every item must come back as the
// very paths it was given, whatever their shape.
TEST(PlanItems, ComeBackExactlyAsGiven)
{
    // The last row repeats the first, so the plan must keep a duplicate as an item of its own
    // rather than merging it.
    const RenamePlanItem items[] = {
        {"/tmp/x/a.txt", "/tmp/x/b.txt", Op::rename},
        {"/tmp/x/c", "/tmp/out/c(1)", Op::copy},
        {"relative/a", "relative//b", Op::rename},
        {"a", "b", Op::rename},
        {"/", "/tmp/x/", Op::copy},
        {"", "/tmp/x/.", Op::copy},
        {"/tmp/x/\xFF\xFE", "/tmp/x/..", Op::rename},
        {"/tmp/x/a.txt", "/tmp/x/b.txt", Op::rename},
    };
    RenamePlan plan;
    for (const auto& item : items) plan.push_back(item);
    ASSERT_EQ(plan.size(), std::size(items));
    for (std::size_t k = 0; k < plan.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "item " << k);
        EXPECT_EQ(plan[k].src.native(), items[k].src.native());
        EXPECT_EQ(plan[k].dst.native(), items[k].dst.native());
        EXPECT_EQ(plan[k].op, items[k].op);
        EXPECT_EQ(plan.src_name(k), items[k].src.filename().native());
        EXPECT_EQ(plan.dst_name(k), items[k].dst.filename().native());
        EXPECT_EQ(plan.op(k), items[k].op);
    }
    // Built from the range that starts at index 2, so it holds two items fewer and its first item
    // must equal items[2].
    const RenamePlan copy(plan.begin() + 2, plan.end());
    EXPECT_EQ(copy.size(), plan.size() - 2);
    EXPECT_EQ(copy[0], items[2]);
    EXPECT_EQ(RenamePlan(plan.begin(), plan.end()), plan);
    EXPECT_FALSE(copy == plan);
    EXPECT_THROW((void)plan.at(plan.size()), std::out_of_range);
    plan.clear();
    EXPECT_TRUE(plan.empty());
    EXPECT_EQ(plan, RenamePlan{});
}

TEST(PlanItems, OperationsReadAsTheirTexts)
{
    EXPECT_EQ(op_text(Op::rename), "rename");
    EXPECT_EQ(op_text(Op::copy), "copy");
}

}  // namespace
}  // namespace zolvane
