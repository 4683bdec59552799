// The built program on an X display cancels a transaction picked in the Select window from
// its own menus: Command > Adjustments > Cancel Transaction... (Ctrl+-) lists the posted
// transactions by type, a click highlights the first (WUS11, the US dollar supplier's
// outstanding bill), Continue and OK in the Cancel Transaction window cancel it. After the
// program quits the document checks clean, WUS11 alone is flagged cancelled with its one
// reversal, and the trial balance is zero.
#include <chrono>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/selection.h"

using namespace program_on_display;

namespace {

using SelectRecordOnDisplayTest = ProgramOnDisplayTest;

// The references of the transactions whose Flags have the bit (0x1 cancelled, 0x2 a
// reversal) in the open document.
std::vector<std::string> Flagged(std::uint32_t bit) {
  OwnedRecord all = NewRecordOnSelection(kTransactionTable);
  all->Selection()->SelectAll();
  std::vector<std::string> refs;
  for (std::int32_t i = 0; i < all->Selection()->Count(); ++i)
    if (all->LoadAt(i) && (RawField32(*all, TransactionFields::Flags) & bit) != 0)
      refs.push_back(all->GetFieldString(TransactionFields::OurRef));
  return refs;
}

TEST_F(SelectRecordOnDisplayTest, CancelTransactionFromTheMenusCancelsTheTransactionPicked) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  Keys({"ctrl+minus"});
  const Window select = WaitForWindow("Select transaction to cancel...");
  ASSERT_NE(select, 0u) << "the Select window did not show";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", select, "select_record");
  ASSERT_TRUE(ClickInForm(select, 3 + 120, 64 + 30));  // the first row, under the headings: WUS11
  Keys({"Return"});                                     // Continue...
  EXPECT_TRUE(Within(std::chrono::seconds(30),
                     [&] { return FindByTitle(display, "Select transaction to cancel...") == 0; }))
      << "the window did not close";
  // The reversal's details as offered: the date's calendar put away, then OK.
  const Window confirm = WaitForWindow("Cancel Transaction");
  ASSERT_NE(confirm, 0u) << "the Cancel Transaction window did not show";
  Keys({"Escape"});
  ASSERT_NE(FindByTitle(display, "Cancel Transaction"), 0u) << "Escape in the date's calendar closed the window";
  ASSERT_TRUE(ClickInForm(confirm, 454, 277));  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Cancel Transaction") == 0; }))
      << "OK did not close the Cancel Transaction window";
  EXPECT_EQ(FindByTitle(display, "Brantovale"), 0u) << "no refusal";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  EXPECT_EQ(Flagged(0x1), std::vector<std::string>{"WUS11"}) << "the transaction picked, and no other, cancelled";
  EXPECT_EQ(Flagged(0x2).size(), 1u) << "one reversal, the sample having none";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
}

}  // namespace
