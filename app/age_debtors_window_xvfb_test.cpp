// The built program on an X display ages its debtors to a date from its own menus: Command >
// Age Debtor Balances (Alt+C, A), the box " Do not age invoices dated after:" set (its date is
// the end of the current period), Age. After the program quits the document checks clean,
// the roll is logged with its cut-off date, and every customer's aged buckets still add up
// to its posted open invoices.
#include <chrono>
#include <string>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/aging_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "foundation/dates.h"
#include "foundation/types.h"

using namespace program_on_display;

namespace {

using AgeDebtorsOnDisplayTest = ProgramOnDisplayTest;

TEST_F(AgeDebtorsOnDisplayTest, AgingToTheEndOfThePeriodFromTheMenusKeepsTheBalancesOfTheOpenInvoices) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  Keys({"alt+c", "a"});
  const Window aging = WaitForWindow("Age Debtor Balances");
  ASSERT_NE(aging, 0u) << "the Age Debtor Balances window did not show";
  ClickIn(aging, 90, 135);  // the cut-off box
  Keys({"Return"});                  // Age
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Age Debtor Balances") == 0; }))
      << "the window did not close";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  const CPeriods& books = *CPeriods::Installed();
  EXPECT_NEAR(posting_books::TrialBalance(books.Current()), 0, 0.005);

  // The newest 'aged' entry carries the cut-off date.
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  log->Selection()->SelectAll();
  std::string cutOffText;
  bool aged = false;
  for (std::int32_t i = 0; i < log->Selection()->Count(); ++i) {
    if (!log->LoadAt(i) || RawField32(*log, LogFields::Description) != MakeFourCharCode("aged")) continue;
    aged = true;
    cutOffText = record_test::FieldText(*log, LogFields::Info3);
  }
  ASSERT_TRUE(aged) << "the roll is logged";
  EXPECT_FALSE(cutOffText.empty()) << "with its cut-off date";

  const auto open = aging_test::OpenInvoices(books.EndDate(books.Current()), 0);
  for (const auto& [code, bucket] : aging_test::Customers()) {
    const double owed = open.count(code) ? open.at(code).all : 0;
    EXPECT_NEAR(bucket.balance, owed, 0.005) << code;
    EXPECT_NEAR(bucket.current + bucket.d30 + bucket.d60 + bucket.d90, bucket.balance, 0.005) << code;
  }
}

}  // namespace
