// Journeys of the Command and Edit menus' windows on the sample: each command opens its
// window, titled as the user sees it and showing the sample's figures, and leaves the books
// as they were when the user cancels; the commands that need what the installation lacks
// (the asset register's plug-in, a calculator program) say so.
//
// journey: command 2018 "&Age Debtor Balances..."
// journey: command 2010 "Batch Debtor &Receipts..."
// journey: command 2024 "&Banking..."
// journey: command 2067 "&Change Currency Rate..."
// journey: command 2030 "Bui&ld Product..."
// journey: command 2066 "Job Timesheet..."
// journey: command 2031 "Bill &Job..."
// journey: command 13303 "Contra &Invoices..."
// journey: command 13304 "&Write Off..."
// journey: command 1004 "Document Pre&ferences..."
// journey: command 3101 "B&rantovale Preferences..."
// journey: command 3102 "Brantovale Preferences..."
// journey: command 2073 "De&preciation Run..."
// journey: command 3015 "Ca&lculator"
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

class CommandWindowsJourney : public CJourney {};

TEST_F(CommandWindowsJourney, EachCommandOpensItsWindowOnTheSamplesFigures) {
  const struct Case {
    std::vector<std::string> menu;
    const char* window;
    const char* shows;  // a text of the window, whole or inside a drawn text
    const char* leave;  // the button that leaves it without changing the books
  } cases[] = {
      {{"Command", "Age Debtor Balances..."}, "Age Debtor Balances",
       "Are you sure you want to age the debtor balances?", "Don\u2019t Age"},
      {{"Command", "Batch Debtor Receipts..."}, "Debtor Receipts", "R0107", "Cancel"},
      {{"Command", "Banking..."}, "Banking", "BANK1: Main Bank Acct: 20,495.51", "Cancel"},
      {{"Command", "Change Currency Rate..."}, "Set Exchange Rate", "1 NZD = 0.6000 USD", "Cancel"},
      {{"Command", "Build Product..."}, "Build Products", "Maximum qty that can be built:", "Cancel"},
      {{"Command", "Job Timesheet..."}, "Timesheet", "Save Entries as Actuals", "Discard"},
      {{"Command", "Bill Job..."}, "Bill Job", "Highlight the items to bill:", "Cancel"},
      {{"Command", "Adjustments", "Contra Invoices..."}, "Contra Invoices...",
       "Please select the credit note that you wish to contra", "Cancel"},
      {{"Command", "Adjustments", "Write Off..."}, "Write off...", "INV1031", "Cancel"},
      {{"Edit", "Document Preferences..."}, "Preferences for Document \"Duvi Widgets Zint\"", "Seq N\u00BAs", "Cancel"},
      {{"Edit", "Brantovale Preferences..."}, "Brantovale Prefs", "Show Tooltips", "Cancel"},
  };
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    Choose(c.menu);
    ASSERT_TRUE(WaitForWindow(c.window)) << Screen();
    EXPECT_TRUE(ShowsText(c.shows, c.window, true)) << Joined(c.window);
    // A date field's calendar that opened with the window goes with a click beside it.
    if (FrontTitle() != c.window) Click(c.shows, c.window);
    Click(c.leave, c.window);
    ASSERT_TRUE(WaitUntilGone(c.window)) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// The application's own Preferences, which no menu item carries, come with Ctrl+, as on a
// desktop's other programs: the same window as Edit's item.
TEST_F(CommandWindowsJourney, CtrlCommaOpensTheApplicationsPreferences) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+,");
  ASSERT_TRUE(WaitForWindow("Brantovale Prefs")) << Screen();
  EXPECT_TRUE(ShowsText("Show Tooltips", "Brantovale Prefs", true)) << Joined("Brantovale Prefs");
  Click("Cancel", "Brantovale Prefs");
  ASSERT_TRUE(WaitUntilGone("Brantovale Prefs")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// A command that needs a program or plug-in this installation lacks tells the user which.
TEST_F(CommandWindowsJourney, ACommandWithoutItsProgramSaysWhatIsMissing) {
  const struct Case {
    std::vector<std::string> menu;
    const char* says;
  } cases[] = {
      {{"Command", "Asset Register", "Depreciation Run..."}, "DADerir:DoDepreciation"},
      {{"Edit", "Calculator"}, "none of them is installed"},
  };
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const Case& c : cases) {
    Choose(c.menu);
    ASSERT_TRUE(WaitForWindow("Brantovale")) << c.menu.back() << " showed nothing: " << Screen();
    EXPECT_NE(Joined("Brantovale").find(c.says), std::string::npos) << Screen();
    Answer("OK");
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
