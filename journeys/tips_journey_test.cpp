// Journeys of tips: a coach tip belongs to the window it pointed at and goes when another
// window shows, the window closes, or the user clicks or types.
#include "journeys/journey.h"

class TipsJourney : public CJourney {
 protected:
  // Whether a tip window shows the text (tips are the windows without a title).
  bool TipShows(const std::string& text) const { return Screen().find("[] " + text) != std::string::npos; }
  // Select > Find... in the front list, found with the window's first question as it stands.
  void FindAll() {
    Choose({"Select", "Find..."});
    Keys("Return");
  }
};

// "Found 37 records" points at the Accounts list: it goes when the Names list opens over it;
// "Found 9 records" there goes at the next click.
TEST_F(TipsJourney, FoundRecordsTipGoesWhenAnotherWindowShowsOrTheUserClicks) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  FindAll();
  ASSERT_TRUE(TipShows("Found 37 records")) << Screen();
  Choose({"Show", "Names"});
  EXPECT_FALSE(TipShows("Found 37 records")) << Screen();

  FindAll();
  ASSERT_TRUE(TipShows("Found 9 records")) << Screen();
  Click("Code", "Names");
  EXPECT_FALSE(TipShows("Found 9 records")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A record saved where the list's view does not show it is told by a tip, whole on its
// lines: a new customer, entered from the Names list's Others. The tip goes when another
// window shows.
TEST_F(TipsJourney, TheRecordNotShownTipIsWholeAndGoesWithTheNextWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names"));
  Click("Others", "Names");
  Click("New", "Names");
  ASSERT_TRUE(WaitForWindow("Name")) << Screen();
  Type("ZZNEW");
  Click("Customer", "Name");
  Click("OK", "Name");
  ASSERT_TRUE(WaitUntilGone("Name")) << Screen();
  ASSERT_TRUE(TipShows("The record can't be displayed in the current tab | view and/or filter |")) << Screen();
  Choose({"Show", "Accounts"});
  EXPECT_FALSE(TipShows("The record can't be displayed")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
  EXPECT_EQ(Answer1("=Find(\"Name.CustomerType\", \"Code = `ZZNEW`\", 1, \",\")"), "1");
}

// A list named with the Validation Lists window's plus button shows at once, its row
// chosen in the sidebar, with no tip: the new name is where the window showed it.
TEST_F(TipsJourney, ANewValidationListShowsWithoutATip) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Validation Lists"});
  ASSERT_TRUE(WaitForWindow("Validation Lists"));
  // The sidebar's plus button, at the window's bottom left corner, names a new list.
  const Rect window = WindowRect("Validation Lists");
  ClickAt({window.left + 22, window.bottom - 13});
  ASSERT_TRUE(WaitForWindow("Validation Item")) << Screen();
  Type("Colours");
  Click("OK", "Validation Item");
  ASSERT_TRUE(WaitUntilGone("Validation Item")) << Screen();
  EXPECT_TRUE(ShowsText("Colours", "Validation Lists")) << Joined("Validation Lists");
  EXPECT_TRUE(ShowsText("0 records; 0 highlighted", "Validation Lists", true)) << Joined("Validation Lists");
  EXPECT_FALSE(TipShows("The record can't be displayed")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
