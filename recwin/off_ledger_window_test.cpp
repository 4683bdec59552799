// The Off-Ledger window on the headless host over the sample, opened for a new record: the
// grid's rows run from 18 periods ahead back to the oldest period with history, values are editable up to the current period and budgets within their 48
// periods, a name must be given and be new, and OK writes the grid's edits with kind "USR".
#include "recwin/off_ledger_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/off_ledger.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/window_factory.h"

namespace {

using Item = COffLedgerForm::Item;
using Column = COffLedgerMatrix::Column;

class OffLedgerWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // A new off-ledger's window, made by its kind as the Off-ledger Values list makes it (the
  // list runs it modally; the display test drives that road).
  COffLedgerForm* OpenNew() {
    auto* window = dynamic_cast<COffLedgerForm*>(new_by_enum(36));
    EXPECT_NE(window, nullptr) << "kind 36 makes no Off-Ledger window";
    if (!window || !recwin_test::OpenOn(*window, 0, NewSelection(kOffLedgerTable))) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  static bool Enabled(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
};

TEST_F(OffLedgerWindowTest, GridRowsAndEditableCellsFollowTheCurrentPeriod) {
  COffLedgerForm* window = OpenNew();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->grid, nullptr);
  COffLedgerMatrix& grid = *window->grid;
  const CPeriods& periods = *CPeriods::Installed();
  const std::int16_t current = periods.Current();
  EXPECT_EQ(grid.rowCount, periods.PeriodsBetween(periods.FirstPeriodWithData(), current) + 19);
  EXPECT_EQ(grid.PeriodOfRow(18), current);
  EXPECT_EQ(grid.PeriodOfRow(0), periods.AddPeriods(current, 18));
  EXPECT_EQ(grid.PeriodOfRow(grid.rowCount - 1), periods.FirstPeriodWithData());
  Str255 name = {0};
  EXPECT_EQ(grid.GetText(18, Column::kPeriod), PStrToString(periods.GetPeriodAndYearName(current, name)));

  struct Case {
    std::int32_t row, column;
    bool editable;
  } cases[] = {
      {18, Column::kValue, true},       // the current period
      {17, Column::kValue, false},      // the period after it has no value yet...
      {17, Column::kBudget, true},      // ...but a budget
      {0, Column::kBudget, true},       // 18 periods ahead: the last budget
      {18 + 29, Column::kBudget, true},   // 29 before the current one: the first budget
      {18 + 30, Column::kBudget, false},  // one before it: none
      {18, Column::kPeriod, false},
  };
  for (const Case& c : cases) {
    if (c.row >= grid.rowCount) continue;
    EXPECT_EQ(grid.IsCellEditable({c.column, c.row}), c.editable) << c.row << "," << c.column;
  }
  EXPECT_EQ(grid.GetText(17, Column::kValue), "-");
  if (18 + 30 < grid.rowCount) EXPECT_EQ(grid.GetText(18 + 30, Column::kBudget), "");
  // Infinity is stored and shown as no value.
  grid.SetText(18, Column::kValue, "inf");
  EXPECT_TRUE(std::isinf(static_cast<COffLedger*>(window->record)->RBalance(current)));
  EXPECT_EQ(grid.GetText(18, Column::kValue), "-");
  window->CancelAndClose();
}

TEST_F(OffLedgerWindowTest, ANewOffLedgerNeedsAFreshNameAndIsWrittenWithItsValues) {
  COffLedgerForm* window = OpenNew();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->mode, kNewRecord);
  EXPECT_FALSE(Enabled(*window, Item::kOK));  // no name yet
  Type(*window, Item::kName, "Staff");
  Type(*window, Item::kDesc, "Head count");
  ASSERT_TRUE(Enabled(*window, Item::kOK));
  const std::int16_t current = CPeriods::Installed()->Current();
  window->grid->SetText(18, Column::kValue, "12");
  window->grid->SetText(17, Column::kBudget, "14");
  Hit(*window, Item::kOK);

  Owned<CRecord> found = posting_books::FindByText(kOffLedgerTable, OffLedgerFields::Name, "Staff");
  ASSERT_EQ(found->Selection()->Count(), 1);
  auto& ledger = static_cast<COffLedger&>(*found);
  EXPECT_EQ(posting_records::ShortText(ledger, OffLedgerFields::Kind), "USR");
  EXPECT_EQ(posting_records::ShortText(ledger, OffLedgerFields::Description), "Head count");
  EXPECT_DOUBLE_EQ(ledger.RBalance(current), 12);
  EXPECT_DOUBLE_EQ(ledger.RBudget(CPeriods::Installed()->AddPeriods(current, 1)), 14);
  ExpectHealthy();

  // A second new one may not take the same name.
  COffLedgerForm* second = OpenNew();
  ASSERT_NE(second, nullptr);
  Type(*second, Item::kName, "Staff");
  EXPECT_FALSE(Enabled(*second, Item::kOK));
  Type(*second, Item::kName, "Visitors");
  EXPECT_TRUE(Enabled(*second, Item::kOK));
  second->CancelAndClose();
  EXPECT_FALSE(OffLedgerNameAcceptable("", false));
}

}  // namespace
