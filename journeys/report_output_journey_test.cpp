// Journeys of a report's page and output: the designer's Page Setup.
//
// journey: command 8 "Pa&ge Setup..."
#include "journeys/journey.h"

class ReportOutputJourney : public CJourney {};

// File > Page Setup... in the designer opens the printer chooser. Without a print server
// it says so plainly and offers the Brantovale PDF printer; a paper and landscape chosen
// there become the report's page: the designer shows the report changed, and the window
// opens on them again.
TEST_F(ReportOutputJourney, PageSetupChoosesThePaperAndOrientation) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  Choose({"File", "Page Setup..."});
  ASSERT_TRUE(WaitForWindow("Page Setup"));
  EXPECT_TRUE(ShowsText("Brantovale PDF (default)", "Page Setup"));
  EXPECT_NE(Joined("Page Setup").find("No print server (CUPS) is running on this computer"), std::string::npos)
      << Joined("Page Setup");
  EXPECT_TRUE(ShowsText("Printable area: 210 × 297 mm", "Page Setup")) << Joined("Page Setup");
  Click("A4", "Page Setup");
  Click("US Letter");
  Click("Landscape", "Page Setup");
  EXPECT_TRUE(ShowsText("Printable area: 279 × 216 mm", "Page Setup")) << Joined("Page Setup");
  Click("OK", "Page Setup");
  ASSERT_TRUE(WaitUntilGone("Page Setup"));
  EXPECT_TRUE(Shows("Untitled Report •")) << Screen();

  Choose({"File", "Page Setup..."});
  ASSERT_TRUE(WaitForWindow("Page Setup"));
  EXPECT_TRUE(ShowsText("US Letter", "Page Setup")) << Joined("Page Setup");
  EXPECT_TRUE(ShowsText("Printable area: 279 × 216 mm", "Page Setup")) << Joined("Page Setup");
  Click("Cancel", "Page Setup");
  ASSERT_TRUE(WaitUntilGone("Page Setup"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
