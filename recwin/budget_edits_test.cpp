// The Budgets window's bulk changes over a grid kept in memory: shares of a total,
// Fill Right and Fill Down over the selection (a credit row's budgets keep their sign),
// Distribute, and Undo that a second Undo undoes; a read-only grid changes nothing.
#include "recwin/budget_edits.h"

#include <gtest/gtest.h>

#include "recwin/budget_grid_test_util.h"

namespace {

using budget_grid_test::BudgetGridTest;

TEST(DistributeSharesTest, TheRemainderGoesToTheFirstColumns) {
  const struct {
    std::int64_t total;
    std::int32_t count;
    std::vector<std::int64_t> shares;
  } cases[] = {
      {100, 3, {34, 33, 33}}, {-100, 3, {-33, -33, -34}}, {7, 3, {3, 2, 2}}, {2, 5, {1, 1, 0, 0, 0}}, {0, 2, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(DistributeShares(c.total, c.count), c.shares) << c.total << " over " << c.count;
}

using BudgetEditsTest = BudgetGridTest;

TEST_F(BudgetEditsTest, FillsCopyTheFirstBudgetAndUndoTwiceRestoresTheChange) {
  grid->signs[1] = -1;  // a credit account: it shows its budgets negated
  grid->At(0, 2) = 50;
  grid->At(1, 2) = -80;  // shows 80
  const GridCell at{2, 0};
  grid->SelectRange({2, 0, 4, 1}, &at);
  const std::optional<BudgetUndo> filled = FillRight(*grid);
  ASSERT_TRUE(filled);
  EXPECT_EQ(grid->At(0, 4), 50);
  EXPECT_EQ(grid->At(1, 4), -80) << "the credit row keeps its sign";
  EXPECT_EQ(filled->values, (std::vector<std::int64_t>{50, 0, 0, 80, 0, 0}));

  const std::optional<BudgetUndo> down = FillDown(*grid);
  ASSERT_TRUE(down);
  EXPECT_EQ(grid->At(1, 3), -50) << "row 0's 50 shows in the credit row";

  const BudgetUndo redo = UndoBudgets(*grid, *down);
  EXPECT_EQ(grid->At(1, 3), -80);
  UndoBudgets(*grid, redo);
  EXPECT_EQ(grid->At(1, 3), -50) << "the second Undo undoes the first";
  EXPECT_EQ(grid->selection, (GridRange{2, 0, 4, 1}));
}

TEST_F(BudgetEditsTest, DistributeSharesEachRowsFirstBudgetAndAReadOnlyGridRefuses) {
  grid->At(0, 0) = 100;
  grid->At(2, 0) = 7;
  const GridCell at{0, 0};
  grid->SelectRange({0, 0, 2, 2}, &at);
  ASSERT_TRUE(Distribute(*grid));
  EXPECT_EQ((std::vector<double>{grid->At(0, 0), grid->At(0, 1), grid->At(0, 2)}), (std::vector<double>{34, 33, 33}));
  EXPECT_EQ((std::vector<double>{grid->At(2, 0), grid->At(2, 1), grid->At(2, 2)}), (std::vector<double>{3, 2, 2}));
  grid->readOnly = true;
  EXPECT_FALSE(FillRight(*grid));
  EXPECT_FALSE(Distribute(*grid));
  EXPECT_EQ(grid->At(0, 1), 33);
}

}  // namespace
