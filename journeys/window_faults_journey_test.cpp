// Journeys of faults a user met in the windows: the Jobs list opening on none of its jobs,
// the Chart of Accounts Templates window deaf to Escape, and the Log In window's buttons
// laid over its title and fields.
//
// journey: command 1060 "Chart of Accounts &Templates..."
#include <string>
#include <vector>

#include "journeys/journey.h"

class WindowFaultsJourney : public CJourney {
 protected:
  // The texts drawn from top to bottom in that order, each line clear of the next.
  void ExpectStacked(const std::string& window, const std::vector<std::string>& texts) const {
    const std::vector<DrawnText> drawn = DrawnTexts(window);
    const DrawnText* above = nullptr;
    for (const std::string& text : texts) {
      const DrawnText* found = nullptr;
      for (const DrawnText& d : drawn)
        if (d.text == text) found = &d;
      ASSERT_NE(found, nullptr) << "\"" << text << "\" is not drawn\n" << Screen();
      if (above) EXPECT_LE(above->rect.bottom, found->rect.top) << "\"" << text << "\" overlaps \"" << above->text << "\"";
      above = found;
    }
  }
};

// The sample's Jobs window was left on Active: it opens there with the active jobs listed.
TEST_F(WindowFaultsJourney, TheJobsListOpensOnTheActiveJobs) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Jobs"});
  ASSERT_TRUE(WaitForWindow("Jobs"));
  EXPECT_TRUE(ShowsText("4 records; 0 highlighted", "Jobs")) << Joined("Jobs");
  for (const char* job : {"ALPFIT", "BAYRACK", "DELMAINT", "EDGEDOCK"}) EXPECT_TRUE(ShowsText(job, "Jobs")) << job;
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Without a document the window only shows the templates and has no Cancel button: Escape
// closes it as its Done does.
TEST_F(WindowFaultsJourney, EscapeClosesTheChartOfAccountsTemplates) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Choose({"Help", "Chart of Accounts Templates..."});
  ASSERT_TRUE(WaitForWindow("Accounts QuickSetup")) << Screen();
  EXPECT_TRUE(ShowsText("Main Bank Acct", "Accounts QuickSetup")) << Joined("Accounts QuickSetup");
  Keys("Escape");
  EXPECT_TRUE(WaitUntilGone("Accounts QuickSetup")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// On a protected document Switch User opens the Log In window: the document's name, the
// fields and, below them, the options and the buttons, none over another, whether the
// options show or not.
TEST_F(WindowFaultsJourney, TheLogInWindowShowsItsItemsEachInItsPlace) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow("Password Control"));
  Click("Password-protect \xE2\x80\x9C" "Duvi Widgets Zint\xE2\x80\x9D");
  Click("Done", "Password Control");
  ASSERT_TRUE(WaitUntilGone("Password Control"));
  Choose({"File", "Switch User..."});
  ASSERT_TRUE(WaitForWindow("Log In")) << Screen();
  const std::string title = "Log in to \xE2\x80\x9C" "Duvi Widgets Zint\xE2\x80\x9D";
  ExpectStacked("Log In", {title, "User name:", "Password:", "Show Options"});
  ExpectStacked("Log In", {"Password:", "Log In"});
  const int bottom = WindowRect("Log In").bottom;
  Click("Show Options", "Log In");
  ExpectStacked("Log In", {title, "User name:", "Password:", "Don't Hide Password", "Connect in Read-Only Mode",
                           "Add Password to Vault", "Use IPv4 only", "Hide Options"});
  EXPECT_GT(WindowRect("Log In").bottom, bottom) << "the options took no room";
  Click("Hide Options", "Log In");
  EXPECT_EQ(WindowRect("Log In").bottom, bottom) << "the window kept the options' room";
  ExpectStacked("Log In", {title, "User name:", "Password:", "Show Options"});
  Click("Cancel", "Log In");
  ASSERT_TRUE(WaitUntilGone("Log In"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
