// The built program on an X display, its period and tax windows chosen from its own menus:
// Command > Age Debtor Balances (Alt+C, A) ages the debtors with Age; Command > Open/Close
// Period (Ctrl+Shift+O) locks the period before the current one from a click on its box in
// the map and the Lock button; Reports > GST Return asks for its settings and, with Show
// Transactions, previews the return, then Finalise GST asks (Don't Finalise). After the
// program quits the document checks clean, its trial balance is zero, the period is locked
// and the aging is logged.
#include <chrono>
#include <string>

#include "accounting/period_maintenance.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "records/log_record.h"

using namespace program_on_display;

namespace {

using PeriodWindowsOnDisplayTest = ProgramOnDisplayTest;

TEST_F(PeriodWindowsOnDisplayTest, AgeTheDebtorsLockAPeriodAndPreviewTheGSTReturnFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  // Command > Age Debtor Balances; Age is the default button.
  Keys({"alt+c", "a"});
  const Window aging = WaitForWindow("Age Debtor Balances");
  ASSERT_NE(aging, 0u) << "the Age Debtor Balances window did not show";
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Age Debtor Balances") == 0; }))
      << "the window did not close";

  // Command > Open/Close Period by its key: the box before the current period (the map
  // shows the newest periods: the current one's box from 668, 48 of the window's inside,
  // the one before it from 652), then Lock and Done.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  Keys({"ctrl+shift+o"});
  const Window periods = WaitForWindow("Period Management");
  ASSERT_NE(periods, 0u) << "the Period Management window did not show";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", periods, "period-management");
  ClickIn(periods, 660, 54);
  ClickIn(periods, 490, 171);  // Lock
  Keys({"Return"});          // Done
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Period Management") == 0; }))
      << "the window did not close";

  // Reports > GST Return: its settings window first; Show Transactions, then Print to the
  // preview.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  Keys({"alt+r"});
  // Its item in the menu, below the standard Fax Cover Sheet form.
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "380", "269", "click", "1"}));
  const Window gst = WaitForWindow("Settings for \u201cGST Return\u201d");
  KeepScreenshot("BV_KEEP_SCREENSHOTS", DefaultRootWindow(display), "gst-settings");
  ASSERT_NE(gst, 0u) << "the GST report's settings did not show";
  ClickIn(gst, 30, 93);  // Show Transactions
  // Print: the return shows in the preview window inside the frame.
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "Return"}); }, {40, 150, 880, 600},
                           5000))
      << "the report did not show in the preview";
  EXPECT_EQ(FindByTitle(display, "Settings for \u201cGST Return\u201d"), 0u);
  // The return printed, Finalise GST asks; its default button is Don't Finalise.
  const Window finalise = WaitForWindow("Finalise GST");
  ASSERT_NE(finalise, 0u) << "the Finalise GST window did not show";
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Finalise GST") == 0; }))
      << "the window did not close";
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  const CPeriods& books = *CPeriods::Installed();
  EXPECT_TRUE(IsPeriodLockedInBlock(books, books.AddPeriods(books.Current(), -1)));
  EXPECT_FALSE(IsPeriodLockedInBlock(books, books.Current()));
  EXPECT_NEAR(posting_books::TrialBalance(books.Current()), 0, 0.005);
  Owned<CLog> log(new CLog);
  EXPECT_GT(log->LastAgedTime() + 3600, DateTimeNow()) << "aged within the hour";
}

}  // namespace
