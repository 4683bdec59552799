// Journeys of the Help menu.
//
// journey: command 256 "&About Brantovale..."
#include "journeys/journey.h"

class HelpJourney : public CJourney {};

// Help > About Brantovale... shows the program's version and build; Close closes it.
TEST_F(HelpJourney, AboutShowsTheVersionAndCloses) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Help", "About Brantovale..."});
  ASSERT_EQ(Titles().front(), "Brantovale") << Screen();
  EXPECT_TRUE(ShowsText("version 9.2.3")) << Screen();
  EXPECT_TRUE(ShowsText("Build:", "", true)) << Screen();
  Answer("Close");
  EXPECT_EQ(FrontTitle(), "Duvi Widgets Zint.brantovale - Brantovale Zint") << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}
