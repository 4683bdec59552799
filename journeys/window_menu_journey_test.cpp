// Journeys of the Window menu: it names each open window by the title the window shows,
// also after a save, which retitles the Transactions list.
//
// journey: command 5 "&Save Document"
#include "journeys/journey.h"

class WindowMenuJourney : public CJourney {};

TEST_F(WindowMenuJourney, TheTransactionsListKeepsItsTitleInTheWindowAndTheWindowMenuAfterASave) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Transactions"});
  const std::string title = "Transactions for Duvi Widgets Zint";
  ASSERT_EQ(FrontTitle(), title) << Screen();
  Keys("ctrl+s");
  EXPECT_EQ(FrontTitle(), title) << Screen();
  Choose({"Window"});
  EXPECT_TRUE(ShowsText(title)) << Screen();
  Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
