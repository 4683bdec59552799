// The Budgets window on a copy of the sample document, on the headless host: it lists every
// ledger record with a column per period of the current year; a 2 x 2 block pasted at the
// current cell becomes the ledgers' budgets (an income account's stored negated), Tab
// in the budget field writes the typed budget and moves right. The Balances window shows
// the ledgers' closing balances or movements read-only, its tabs never past the current
// period. Rulers label both: periods above, codes, names and the year's budget totals to
// the left, scrolling with the grid; a ruler click selects a whole row or column. Show B
// Budgets switches the Budgets window to the ledgers' second set of budgets.
#include "recwin/budget_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "accounting/periods.h"
#include "app/main_frame.h"
#include "dialogs/list_test_books.h"
#include "platform/ui_port.h"
#include "platform/window/controls.h"
#include "platform/window/window_layer.h"
#include "records/ledger.h"
#include "recwin/budget_grid.h"
#include "recwin/budget_rows_test_util.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

// The Budgets window, or with balances the Balances window, over the sample.
class SpreadsheetWindowTest : public list_test::SampleListTest {
 protected:
  explicit SpreadsheetWindowTest(bool balancesWindow) : balances(balancesWindow) {}
  void SetUp() override {
    // The program's frame first, then the document, as the program opens them.
    layer = CWindowLayer::OpenHeadless({});
    frame = std::make_unique<CMainFrame>(*layer);
    list_test::SampleListTest::SetUp();
    ASSERT_TRUE(balances ? OpenBalancesWindow() : OpenBudgetWindow());
    window = balances ? OpenedBalancesWindow() : OpenedBudgetWindow();
    ASSERT_NE(window, nullptr);
    layer->Windows().RunUntilIdle();
  }
  void TearDown() override {
    if (OpenedBudgetWindow()) OpenedBudgetWindow()->Close(true);
    if (OpenedBalancesWindow()) OpenedBalancesWindow()->Close(true);
    frame.reset();
    layer.reset();
    list_test::SampleListTest::TearDown();
  }
  // The stored budget (A, or with b B) of the grid's row in the column's period.
  std::int32_t Stored(std::int32_t row, std::int32_t column, bool b = false) {
    OwnedRecord ledgers = budget_rows_test::StoredLedgerOfRow(*window->grid, row);
    return static_cast<CLedger*>(ledgers.get())->RBudget(window->grid->PeriodOfColumn(column), b);
  }
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
  CBudgetWindow* window = nullptr;
  bool balances = false;
};

class BudgetWindowTest : public SpreadsheetWindowTest {
 protected:
  BudgetWindowTest() : SpreadsheetWindowTest(false) {}
};

class BalancesWindowTest : public SpreadsheetWindowTest {
 protected:
  BalancesWindowTest() : SpreadsheetWindowTest(true) {}
  // The ledger's closing balance of the period.
  double Balance(std::int32_t row, std::int16_t period) {
    OwnedRecord ledgers = budget_rows_test::StoredLedgerOfRow(*window->grid, row);
    return static_cast<CLedger*>(ledgers.get())->RBalance(period);
  }
};

TEST_F(BudgetWindowTest, APastedBlockAndATypedBudgetBecomeTheLedgersBudgets) {
  CArrayPane& grid = *window->grid;
  EXPECT_EQ(grid.rowCount, AllOf(kLedgerTable)->selection->Count());
  EXPECT_EQ(grid.columnCount, CPeriods::Installed()->PeriodsPerYear());
  EXPECT_EQ(grid.current, (GridCell{0, 0}));
  const std::int32_t income = [&] {
    for (std::int32_t row = 0; row < grid.rowCount; ++row)
      if (grid.RowSign(row) < 0) return row;
    return -1;
  }();
  ASSERT_GE(income, 0);
  ASSERT_LT(income + 1, grid.rowCount);
  const GridCell at{2, income};
  grid.SelectRange({2, income, 2, income}, &at);
  layer->Clipboard().SetText("100\t200\r\n300\t400\r\n");
  window->DoCommand(20);
  EXPECT_EQ(Stored(income, 2), -100);
  EXPECT_EQ(Stored(income, 3), -200);
  EXPECT_EQ(Stored(income + 1, 2), grid.RowSign(income + 1) * 300);
  EXPECT_EQ(Stored(income + 1, 3), grid.RowSign(income + 1) * 400);
  EXPECT_EQ(grid.selection, (GridRange{2, income, 3, income + 1}));
  // Copy gives the block as shown, the income account's budgets positive.
  window->DoCommand(19);
  EXPECT_EQ(layer->Clipboard().GetText().value_or(""), "100\t200\r\n300\t400\r\n");

  // A digit typed on the grid starts the budget field; Tab writes it and moves right.
  const GridCell single{5, 0};
  grid.SelectRange({5, 0, 5, 0}, &single);
  grid.BecomeTarget();
  grid.DoKeyDown('7', CMachineEvent{});
  auto* field = dynamic_cast<MFormItem*>(window->GetPane(kBudgetField));
  ASSERT_NE(field, nullptr);
  field->InsertItemText("5");
  window->DoKeyDown(9, CMachineEvent{});
  EXPECT_EQ(Stored(0, 5), grid.RowSign(0) * 75);
  EXPECT_EQ(grid.current, (GridCell{6, 0}));
}

TEST_F(BudgetWindowTest, ClosingWritesTheTypedBudgetAndAsksNothing) {
  CArrayPane& grid = *window->grid;
  const GridCell cell{1, 0};
  grid.SelectRange({1, 0, 1, 0}, &cell);
  grid.BecomeTarget();
  grid.DoKeyDown('4', CMachineEvent{});
  // A code chosen from a list in the account field marks the window changed; there is still
  // nothing to save.
  window->modified = true;
  const std::int32_t sign = grid.RowSign(0);
  const std::int16_t period = grid.PeriodOfColumn(1);
  const std::string code = grid.RowName(0);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(2);  // Cancel, were the question asked
  EXPECT_TRUE(window->Close(false));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(OpenedBudgetWindow(), nullptr);
  OwnedRecord ledgers = budget_rows_test::StoredLedgerOfCode(code);
  EXPECT_EQ(static_cast<CLedger*>(ledgers.get())->RBudget(period, false), sign * 4);
}

TEST_F(BudgetWindowTest, TheBBudgetsAreASecondSetAndTheRulersLabelTheGrid) {
  CArrayPane& grid = *window->grid;
  ASSERT_NE(grid.columnRuler, nullptr);
  ASSERT_NE(grid.rowRuler, nullptr);
  EXPECT_FALSE(grid.columnRuler->rowRuler);
  EXPECT_TRUE(grid.rowRuler->rowRuler);
  EXPECT_EQ(CWindow::GetTitle(window->window), "A Budgets");
  const std::int32_t row = 1, sign = grid.RowSign(row);
  const GridCell at{0, row};
  grid.SelectRange({0, row, 0, row}, &at);
  layer->Clipboard().SetText("123");
  window->DoCommand(20);
  ASSERT_EQ(Stored(row, 0), sign * 123);
  // The year's total is what the row's cells show.
  const auto rowSum = [&] {
    double sum = 0;
    for (std::int32_t c = 0; c < grid.columnCount; ++c) sum += grid.CellValue(row, c, false);
    return sum;
  };
  EXPECT_EQ(grid.YearTotal(row), rowSum());

  window->DoCommand(kShowBBudgets);
  EXPECT_EQ(CWindow::GetTitle(window->window), "B Budgets");
  EXPECT_TRUE(grid.budgetB);
  EXPECT_EQ(grid.CellValue(row, 0, true), Stored(row, 0, true));
  window->DoCommand(20);
  EXPECT_EQ(Stored(row, 0, true), sign * 123);
  layer->Clipboard().SetText("55");
  window->DoCommand(20);
  EXPECT_EQ(Stored(row, 0, true), sign * 55);
  EXPECT_EQ(Stored(row, 0), sign * 123) << "the A budget stays";
  EXPECT_EQ(grid.YearTotal(row), rowSum());
  window->DoCommand(kShowABudgets);
  EXPECT_EQ(CWindow::GetTitle(window->window), "A Budgets");
  EXPECT_EQ(grid.CellValue(row, 0, false), 123);

  // A click on a ruler selects the whole row or column; Shift extends from the current.
  const std::int32_t H = grid.cellHeight, W = grid.cellWidth;
  grid.rowRuler->DoClick({10, 3 * H + 2}, CMachineEvent{});
  EXPECT_EQ(grid.selection, (GridRange{0, 3, grid.columnCount - 1, 3}));
  grid.columnRuler->DoClick({2 * W + 5, 4}, CMachineEvent{});
  EXPECT_EQ(grid.selection, (GridRange{2, 0, 2, grid.rowCount - 1}));
  CMachineEvent shifted;
  shifted.kind = CMachineEvent::kMouse;
  shifted.wParam = MK_SHIFT;
  grid.columnRuler->DoClick({4 * W + 5, 4}, shifted);
  EXPECT_EQ(grid.selection, (GridRange{2, 0, 4, grid.rowCount - 1}));
  grid.rowRuler->DoClick({10, (grid.rowCount + 2) * H}, CMachineEvent{});
  EXPECT_EQ(grid.selection, (GridRange{2, 0, 4, grid.rowCount - 1})) << "beyond the rows nothing changes";

  // The rulers scroll with the grid, each along its own direction.
  grid.ScrollTo({2, 5}, false);
  EXPECT_EQ(grid.rowRuler->position, (Point{0, 5}));
  EXPECT_EQ(grid.columnRuler->position, (Point{2, 0}));
}

TEST(BalanceColumnsTest, TheTabsShowTheirYearNeverPastTheCurrentPeriod) {
  PeriodBlock block;
  block.PeriodsPerYear = 12;
  CPeriods periods(block);
  const struct {
    std::int16_t current;
    EBalanceTab tab;
    std::int16_t first;
    std::int32_t count;
  } cases[] = {
      {203, EBalanceTab::kThisYear, 201, 3}, {212, EBalanceTab::kThisYear, 201, 12},
      {203, EBalanceTab::kLastYear, 101, 12}, {201, EBalanceTab::kThisYear, 201, 1},
  };
  for (const auto& c : cases) {
    block.CurrentPeriod = c.current;
    const PeriodColumns columns = BalanceColumns(periods, c.tab);
    EXPECT_EQ(columns.first, c.first) << c.current;
    EXPECT_EQ(columns.count, c.count) << c.current;
  }
  block.CurrentPeriod = 203;
  block.PeriodsPerYear = 13;
  EXPECT_EQ(BalanceColumns(periods, EBalanceTab::kLastYear).count, 13);
}

TEST_F(BalancesWindowTest, BalancesAndMovementsShowReadOnlyAndTheTabsChooseThePeriods) {
  CArrayPane& grid = *window->grid;
  EXPECT_TRUE(grid.balanceMode);
  EXPECT_TRUE(grid.readOnly);
  EXPECT_FALSE(window->GetPane(kBudgetField)->shown);
  const CPeriods& periods = *CPeriods::Installed();
  const std::int16_t current = periods.Current();
  EXPECT_EQ(grid.firstPeriod, current / 100 * 100 + 1);
  EXPECT_EQ(grid.PeriodOfColumn(grid.columnCount - 1), current);
  ImageSurface* picture = layer->Windows().GetWindowImage(frame->Frame());  // the window inside the frame
  ASSERT_NE(picture, nullptr);
  ExpectGoldenImage(*picture, "balances", "recwin");

  // A row with a balance that moved in the current period.
  std::int32_t row = -1;
  const std::int16_t before = periods.AddPeriods(current, -1);
  for (std::int32_t r = 0; r < grid.rowCount && row < 0; ++r)
    if (std::fabs(Balance(r, current) - Balance(r, before)) > 0.005) row = r;
  ASSERT_GE(row, 0);
  const std::int32_t last = grid.columnCount - 1;
  EXPECT_NEAR(grid.CellValue(row, last, true), Balance(row, current), 0.005);
  window->SetChecked(kMovements, true);
  window->ItemHit(kMovements);
  EXPECT_TRUE(grid.movements);
  EXPECT_NEAR(grid.CellValue(row, last, true), Balance(row, current) - Balance(row, before), 0.005);
  // Nothing typed reaches a ledger.
  grid.SetCellValue(row, last, 12345);
  EXPECT_NEAR(grid.CellValue(row, last, true), Balance(row, current) - Balance(row, before), 0.005);

  window->SetControlValue(kBalanceTabs, std::int16_t(EBalanceTab::kAll));
  window->ItemHit(kBalanceTabs);
  EXPECT_EQ(grid.firstPeriod, periods.FirstPeriodWithData());
  EXPECT_EQ(grid.PeriodOfColumn(grid.columnCount - 1), current);
  EXPECT_EQ(grid.current, (GridCell{0, 0}));

  // Show > Balances again brings this window to the front.
  EXPECT_TRUE(OpenBalancesWindow());
  EXPECT_EQ(OpenedBalancesWindow(), window);
}

}  // namespace
