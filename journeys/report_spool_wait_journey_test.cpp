// Journeys of the Spooling window: a report run from the Reports menu to the preview shows
// it, under the report's title, with the pages made so far; its Cancel stops the run, and
// no preview shows. A Navigator panel's page, a report drawn in the Navigator itself, shows
// none.
#include "journeys/journey.h"

#include <string>
#include <vector>

namespace {

class ReportSpoolWaitJourney : public CJourney {
 protected:
  static constexpr const char* kReport = "Account Movements";
  // Reports > the report, its settings window's Print One: the run begins, the journey
  // watching its Spooling window. The first time the report is set to run from the first
  // period of the year, a page for each period.
  void RunReport(bool firstTime) {
    Choose({"Reports", kReport});
    const std::string settings = std::string("Settings for \"") + kReport + "\"";
    ASSERT_TRUE(WaitForWindow(settings)) << Screen();
    if (firstTime) {
      Click("Jan:2024/25", settings, 0);
      Click("Feb:2024/25");
      Click("Page Break Between", settings);
    }
    WatchSpooling();
    Click("Print One", settings);
  }
  // The title of a shown window that begins with the report's name and " @ " (its preview).
  std::string PreviewTitle() const {
    for (const std::string& title : Titles())
      if (title.rfind(std::string(kReport) + " @ ", 0) == 0) return title;
    return "";
  }
};

TEST_F(ReportSpoolWaitJourney, TheSpoolingWindowCountsThePagesAndItsCancelLeavesNoPreview) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(RunReport(true));
  ASSERT_TRUE(WaitForWindow(kReport)) << Screen();
  EXPECT_TRUE(ShowsText("Spooling Report for Preview", kReport)) << Screen();
  EXPECT_TRUE(ShowsText("Press Esc to cancel.", kReport)) << Screen();
  // Page by page the count goes up until the run ends and the preview shows.
  std::vector<std::string> counts;
  for (int turn = 0; turn < 200 && Shows(kReport); ++turn) {
    for (const std::string& text : Texts(kReport))
      if (text.find(" page") != std::string::npos && (counts.empty() || counts.back() != text)) counts.push_back(text);
    Wait(0);
  }
  ASSERT_FALSE(Shows(kReport)) << Screen();
  ASSERT_GE(counts.size(), 2u) << Screen();
  EXPECT_EQ(counts[0], "1 page");
  EXPECT_EQ(counts[1], "2 pages");
  EXPECT_EQ(counts.back(), "12 pages") << "a page for each period";
  ASSERT_FALSE(PreviewTitle().empty()) << Screen();
  CloseWindow(PreviewTitle());

  // Again, Cancel pressed as the first pages come: the run stops, nothing is previewed.
  ASSERT_NO_FATAL_FAILURE(RunReport(false));
  ASSERT_TRUE(WaitForWindow(kReport)) << Screen();
  Click("Cancel", kReport);
  ASSERT_TRUE(WaitUntilGone(kReport)) << Screen();
  Wait(500);
  EXPECT_TRUE(PreviewTitle().empty()) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Each panel chosen in the Navigator runs its report into the Navigator's own pane: no
// Spooling window comes over it while the page is made, and the Navigator stays in front.
TEST_F(ReportSpoolWaitJourney, ANavigatorPanelDrawsItsPageWithoutTheSpoolingWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string navigator = "Duvi Widgets Ltd Navigator";
  ASSERT_EQ(FrontTitle(), navigator) << Screen();
  WatchSpooling();  // a Spooling window would stop the click here, while it shows
  for (const char* panel : {"Start", "Setup Company"}) {
    SCOPED_TRACE(panel);
    Click(panel, navigator);
    EXPECT_FALSE(ShowsText("Spooling Report for Preview", "", true)) << Screen();
    EXPECT_EQ(FrontTitle(), navigator) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
