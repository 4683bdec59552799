// The budget grid's selection, keys and clipboard over a grid of cells kept in memory: a
// 2 x 2 block pasted from the current cell writes its numbers and is selected; ragged rows
// or a semicolon refuse the paste; Tab wraps inside a 3 x 2 selection and Left stays at
// column 0 of a single cell; copying prints budgets without decimals. The real grid's
// ledger cells are the same operations over CLedger records.
#include "recwin/budget_grid.h"

#include <gtest/gtest.h>

#include "recwin/budget_grid_test_util.h"

namespace {

using budget_grid_test::BudgetGridTest;
using budget_grid_test::CMemoryGrid;

TEST_F(BudgetGridTest, ATwoByTwoBlockPastesFromTheCurrentCell) {
  const GridCell at{3, 1};
  grid->SelectRange({3, 1, 3, 1}, &at);
  ASSERT_TRUE(grid->PasteArray("100\t200\r\n300\t400\r\n"));
  EXPECT_EQ(grid->At(1, 3), 100);
  EXPECT_EQ(grid->At(1, 4), 200);
  EXPECT_EQ(grid->At(2, 3), 300);
  EXPECT_EQ(grid->At(2, 4), 400);
  EXPECT_EQ(grid->selection, (GridRange{3, 1, 4, 2}));
  EXPECT_EQ(grid->current, (GridCell{3, 1}));
  // A second row shorter than the first, or a semicolon, only beeps.
  for (const char* refused : {"1\t2\r\n3", "1;2", "", "1\tx"}) {
    EXPECT_FALSE(grid->PasteArray(refused)) << refused;
    EXPECT_EQ(grid->stored.size(), 4u) << refused;
  }
  // The last row may lack its line end; a block reaching past the grid stops at its edge.
  const GridCell corner{11, 4};
  grid->SelectRange({11, 4, 11, 4}, &corner);
  EXPECT_TRUE(grid->PasteArray("7\t8\n9\t10"));
  EXPECT_EQ(grid->At(4, 11), 7);
  EXPECT_EQ(grid->stored.count({4, 12}), 0u);
  // Copy prints what the cells show: an income budget of -1500 copies as 1500.
  grid->signs[0] = -1;
  grid->At(0, 0) = -1500;
  grid->SelectRange({0, 0, 1, 0});
  EXPECT_EQ(grid->CopySelection(), "1500\t0\r\n");
  EXPECT_EQ(grid->SumSelection(), -1500);
}

TEST_F(BudgetGridTest, TabWrapsInsideTheSelection) {
  const GridCell start{2, 1};
  grid->SelectRange({2, 1, 4, 2}, &start);  // 3 columns x 2 rows
  const CMachineEvent none{};
  const std::vector<GridCell> expected = {{3, 1}, {4, 1}, {2, 2}, {3, 2}, {4, 2}, {2, 1}};
  for (const GridCell& cell : expected) {
    grid->DoKeyDown(9, none);
    EXPECT_EQ(grid->current, cell) << cell.column << "," << cell.row;
  }
  EXPECT_EQ(grid->selection, (GridRange{2, 1, 4, 2}));
  // A single cell at column 0 stays put going left; at the last column going right.
  const GridCell first{0, 3};
  grid->SelectRange({0, 3, 0, 3}, &first);
  grid->DoCommand(kGridLeft);
  EXPECT_EQ(grid->current, (GridCell{0, 3}));
  const GridCell last{11, 3};
  grid->SelectRange({11, 3, 11, 3}, &last);
  grid->DoCommand(kGridRight);
  EXPECT_EQ(grid->current, (GridCell{11, 3}));
  grid->DoCommand(kGridDown);
  EXPECT_EQ(grid->selection, (GridRange{11, 4, 11, 4}));
  // Select All is clipped to the grid.
  grid->DoCommand(kSelectAllCommand);
  EXPECT_EQ(grid->selection, (GridRange{0, 0, 11, 4}));
  // Clear on a read-only grid writes nothing.
  grid->At(0, 0) = 5;
  grid->readOnly = true;
  grid->DoCommand(21);
  EXPECT_EQ(grid->At(0, 0), 5);
}

TEST(BudgetGridSignTest, CreditAccountsAreNegated) {
  EXPECT_EQ(AccountSign(('S' << 8) | 'A'), -1);
  EXPECT_EQ(AccountSign(('C' << 8) | 'L'), -1);
  EXPECT_EQ(AccountSign(('C' << 8) | 'A'), 1);
  EXPECT_FALSE(ParsePasteBlock("1,000\t-2.5e3\r\n3\t4").has_value() == false);
}

}  // namespace
