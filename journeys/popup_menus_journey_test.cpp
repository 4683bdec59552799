// Journeys of the menus and popups built from the document: the standard filters a new
// document starts with, offered by the Transactions list's filter menu, and the bank
// account popups, which show balances only to a user who may see them.
//
// journey: command 2019 "&Transfer Funds..."
// journey: command 1005 "Users and Security..."
#include "journeys/journey.h"

#include <regex>

class PopupMenusJourney : public CJourney {
 protected:
  static constexpr const char* kTransactions = "Transactions for New Books";
  // The filter menu: its icon stands inside the list's search box, left of the field.
  void OpenFilterMenu(const std::string& list = kTransactions) { ClickField(list, 0, -12); }
  // The number of records the list says it shows; -1 when it says none.
  int Records(const std::string& list) const {
    std::smatch count;
    const std::string text = Joined(list);
    return std::regex_search(text, count, std::regex("([0-9]+) records?;")) ? std::stoi(count[1]) : -1;
  }
};

TEST_F(PopupMenusJourney, ANewDocumentHasTheStandardFiltersAndTheTransactionsFilterMenuOffersThem) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(NewDocument(Home() + "/New Books.brantovale"));
  Choose({"Show", "Transactions"});
  ASSERT_TRUE(WaitForWindow(kTransactions)) << Screen();
  OpenFilterMenu();
  for (const char* filter : {"No Filter", "This Period", "Last 2 Periods", "This Financial Year", "Entered Today",
                             "Entered This Week", "Edit Filters..."})
    EXPECT_TRUE(ShowsText(filter)) << filter << "\n" << Screen();
  Click("Entered Today");
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  const std::vector<std::string> answers = Shell({"=RecordsSelected(CreateSelection(\"Filter\", \"Name <> `~`\"))"},
                                                 Home() + "/New Books.brantovale");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], "25");
  ExpectSoundBooks(Home() + "/New Books.brantovale");
}

// A standard filter chosen from the menu narrows the list to its records, and No Filter
// brings them all back.
TEST_F(PopupMenusJourney, AStandardFilterChosenNarrowsTheTransactionsList) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string list = "Transactions for Duvi Widgets Zint";
  Choose({"Show", "Transactions"});
  ASSERT_TRUE(WaitForWindow(list)) << Screen();
  const int all = Records(list);
  OpenFilterMenu(list);
  Click("Prev Financial Year");
  const int filtered = Records(list);
  EXPECT_GE(filtered, 0) << Joined(list);
  EXPECT_LT(filtered, all) << Joined(list);
  OpenFilterMenu(list);
  Click("No Filter");
  EXPECT_EQ(Records(list), all) << Joined(list);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The sample has no users: everyone sees the balances. A clerk whose privileges leave out
// "See Balances In Bank Popup" sees the accounts without them.
TEST_F(PopupMenusJourney, ABankPopupShowsBalancesOnlyToAUserWithTheBalancesPrivilege) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Transfer Funds..."});
  EXPECT_TRUE(ShowsText("1020: US Dollar Account: USD 116.00", "Transfer Funds")) << Screen();
  Click("Cancel", "Transfer Funds");

  Choose({"File", "Users and Security..."});
  Click("Password-protect “Duvi Widgets Zint”", "Password Control");
  ASSERT_NO_FATAL_FAILURE(TypeNewUser("Clerk", "CL", "counter"));
  const std::string user = "User Privileges";
  // Down the privileges until the one of the balances is in view, then off.
  Click("Reminders", user);
  for (int i = 0; i < 80 && !ShowsText("See Balances In Bank Popup", user); ++i) Keys("Down");
  Keys("Down");
  ClickBeside("See Balances In Bank Popup", -12, user);
  Click("OK", user);
  ASSERT_TRUE(ShowsText("Clerk", "Password Control")) << Screen();
  Click("Done", "Password Control");

  // The users count from the next open: the clerk logs in.
  ASSERT_NO_FATAL_FAILURE(ReopenSampleAs("Clerk", "counter"));
  Choose({"Command", "Transfer Funds..."});
  EXPECT_TRUE(ShowsText("1020: US Dollar Account", "Transfer Funds")) << Screen();
  EXPECT_FALSE(ShowsText("USD 116.00", "Transfer Funds", true)) << Screen();
  Click("Cancel", "Transfer Funds");
  ASSERT_NO_FATAL_FAILURE(Exit());
}
