// Journeys of smaller things a user meets in the record and list windows: the List View
// Options window names the table and the view it edits; the Validation Lists window offers
// New only where a new item can be made; the users list shows each user's privileges and
// who is logged in; Tab in the Name window goes through its Details fields row by row; and
// its Balances tab shows cents.
//
// journey: command 12590 "&Validation Lists"
// journey: command 1005 "Users and Security..."
// journey: command 12514 "&Names"
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

class RecordWindowDetailsJourney : public CJourney {};

TEST_F(RecordWindowDetailsJourney, ListViewOptionsNamesTheTableAndTheView) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow("Accounts"));
  Click("Columns", "Accounts");
  Click("Customise List View...");
  ASSERT_TRUE(WaitForWindow("List View Options"));
  EXPECT_TRUE(ShowsText("Available fields for Account")) << Joined();
  EXPECT_TRUE(ShowsText("Fields to be displayed in current list view")) << Joined();
  EXPECT_TRUE(ShowsText("Your collections for Account")) << Joined();
  Click("Cancel", "List View Options");
  ASSERT_TRUE(WaitUntilGone("List View Options"));
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Under "Lists" the rows are the lists themselves, named by the sidebar's plus button:
// New makes no list item there.
TEST_F(RecordWindowDetailsJourney, ValidationListsOfferNoNewItemUnderLists) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Validation Lists"});
  ASSERT_TRUE(WaitForWindow("Validation Lists"));
  Click("Lists", "Validation Lists");
  EXPECT_FALSE(MenuItemEnabled({"Edit", "New List Item"}));
  Click("New", "Validation Lists");
  EXPECT_EQ(FrontTitle(), "Validation Lists") << "the toolbar's New opened a window";
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(RecordWindowDetailsJourney, TheUsersListShowsPrivilegesAndWhoIsLoggedIn) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow("Password Control"));
  Click("Password-protect \xE2\x80\x9C" "Duvi Widgets Zint\xE2\x80\x9D");
  EXPECT_TRUE(ShowsText("Master Administrator 100%", "Password Control", true)) << Joined();
  EXPECT_TRUE(ShowsText("You are logged", "Password Control", true)) << Joined();
  Click("Done", "Password Control");
  ASSERT_TRUE(WaitUntilGone("Password Control"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// Phone, Fax; Web, Their Ref; Tax No., Comment: Tab goes along each row, then down.
TEST_F(RecordWindowDetailsJourney, TabGoesThroughTheNameDetailsRowByRow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names"));
  DoubleClick("City Power", "Names");
  ASSERT_TRUE(WaitForWindow("Name"));
  Click("0800 769 377", "Name");
  for (const char* text : {"04 111", "power.example", "REF7", "TN9", "Meter"}) {
    Keys("Tab");
    Type(text);
  }
  Keys("shift+Tab shift+Tab");
  Type("REF8");  // back on Their Ref, its text selected and typed over
  Click("OK", "Name");
  ASSERT_TRUE(WaitUntilGone("Name"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  std::vector<std::string> commands;
  for (const char* field : {"Fax", "WebURL", "TheirRef", "TaxNumber", "Comment"})
    commands.push_back("=Lookup(\"POWERCO\", \"Name." + std::string(field) + "\")");
  EXPECT_EQ(Shell(commands), (std::vector<std::string>{"04 111", "power.example", "REF8", "TN9", "Meter"}));
  ExpectSoundBooks();
}

// Alpine owes 3,593.75 and 6,404.06.
TEST_F(RecordWindowDetailsJourney, TheNameBalancesShowCents) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names"));
  DoubleClick("Alpine Hardware Ltd", "Names");
  ASSERT_TRUE(WaitForWindow("Name"));
  Click("Balances", "Name");
  EXPECT_TRUE(ShowsText("9,997.81", "Name")) << Joined("Name");
  Click("Cancel", "Name");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
