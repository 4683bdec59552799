// The built program on an X display: Show > Budgets (Ctrl+6) opens the Budgets window on
// the A budgets; Edit > Budgets > Show B Budgets switches it to the B budgets, where a
// number typed on the grid and Tab become the first ledger's (by Concat) B budget of the year's first
// period. After File > Exit the document checks clean and the ledger holds the budget,
// its A budget untouched.
#include <string>

// Before the display fixture: X11 defines Status, a field name of the schema.
#include "records/field_numbers.h"

#include "accounting/periods.h"
#include "app/program_on_display_test_fixture.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/budget_grid.h"

using namespace program_on_display;

namespace {

class BudgetsOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(BudgetsOnDisplayTest, TheBBudgetsTakeANumberTypedOnTheGrid) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+6"}); }, {40, 100, 600, 400}, 500))
      << "the Budgets window did not show";
  // Edit > Budgets, then the submenu's last item, Show B Budgets.
  EXPECT_TRUE(ChangesAfter(frame, [this] {
    Keys({"alt+e", "b", "Up", "Return"});
    return true;
  }, {0, 0, 600, 120}, 20)) << "the title did not change";
  Keys({"4", "2", "Tab"});
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));

  OwnedRecord ledgers(NewRecordForTable(kLedgerTable));
  CSelection* all = NewSelection(kLedgerTable);
  all->SelectAll();
  // The grid's first row: the first ledger by Concat.
  const std::int16_t byConcat[] = {LedgerFields::Concat};
  const std::uint32_t ascending[] = {kDirectionAscending};
  all->VSortByField(1, byConcat, ascending);
  ledgers->AttachSelection(all);
  ledgers->ownsSelection = 1;
  ASSERT_TRUE(ledgers->LoadAt(0));
  auto& first = static_cast<CLedger&>(*ledgers);
  const std::int16_t period = std::int16_t(CPeriods::Installed()->Current() / 100 * 100 + 1);
  EXPECT_EQ(first.RBudget(period, true), AccountSign(first.GetType()) * 42);
  EXPECT_EQ(first.RBudget(period, false), 0);
  ledgers.reset();
  CloseDocument(false);
}

}  // namespace
