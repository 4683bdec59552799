// The Budgets window on a copy of the sample document, on the headless host: it lists every
// ledger record with a column per period of the current year; a 2 x 2 block pasted at the
// current cell becomes the ledgers' budgets (an income account's stored negated), Tab
// in the budget field writes the typed budget and moves right.
#include "ui/framework/budget_window.h"

#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "accounting/periods.h"
#include "lists/list_test_books.h"
#include "platform/ui_port.h"
#include "platform/window/controls.h"
#include "platform/window/window_layer.h"
#include "records/ledger.h"
#include "ui/framework/budget_grid.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"

namespace {

class BudgetWindowTest : public list_test::SampleListTest {
 protected:
  void SetUp() override {
    // The program's frame first, then the document, as the program opens them.
    layer = CWindowLayer::OpenHeadless({});
    frame = std::make_unique<CMainFrame>(*layer);
    list_test::SampleListTest::SetUp();
    ASSERT_TRUE(OpenBudgetWindow());
    window = OpenedBudgetWindow();
    ASSERT_NE(window, nullptr);
    layer->Windows().RunUntilIdle();
  }
  void TearDown() override {
    if (OpenedBudgetWindow()) OpenedBudgetWindow()->Close(true);
    frame.reset();
    layer.reset();
    list_test::SampleListTest::TearDown();
  }
  // The stored budget of the grid's row in the column's period.
  std::int32_t Stored(std::int32_t row, std::int32_t column) {
    OwnedRecord ledgers = AllOf(kLedgerTable);
    EXPECT_TRUE(ledgers->LoadAt(row));
    return static_cast<CLedger*>(ledgers.get())->RBudget(window->grid->PeriodOfColumn(column), false);
  }
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
  CBudgetWindow* window = nullptr;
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
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(2);  // Cancel, were the question asked
  EXPECT_TRUE(window->Close(false));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(OpenedBudgetWindow(), nullptr);
  OwnedRecord ledgers = AllOf(kLedgerTable);
  ASSERT_TRUE(ledgers->LoadAt(0));
  EXPECT_EQ(static_cast<CLedger*>(ledgers.get())->RBudget(period, false), sign * 4);
}

}  // namespace
