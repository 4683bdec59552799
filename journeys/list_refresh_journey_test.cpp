// Journeys of lists that follow what their records' windows store: an account renamed in
// its window shows its new name in the Accounts list at once, and transactions entered
// today are listed in the Transactions list's Entered Today view.
//
// journey: command 12503 "&Accounts"
// journey: command 2007 "&Transactions"
#include "journeys/journey.h"

namespace {

class ListRefreshJourney : public CJourney {};

TEST_F(ListRefreshJourney, AnAccountRenamedShowsItsNewNameInTheList) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow("Accounts"));
  DoubleClick("Warehouse Rent", "Accounts");
  ASSERT_TRUE(WaitForWindow("Account"));
  Click("Warehouse Rent", "Account");
  Keys("ctrl+a");
  Type("Store Rent");
  Click("OK", "Account");
  ASSERT_TRUE(WaitUntilGone("Account"));
  EXPECT_TRUE(ShowsText("Store Rent", "Accounts")) << Joined("Accounts");
  EXPECT_FALSE(ShowsText("Warehouse Rent", "Accounts"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Shell({"=Lookup(\"6000\", \"Account.Description\")"}), (std::vector<std::string>{"Store Rent"}));
  ExpectSoundBooks();
}

// The sample is kept at 31 January 2025, but a transaction is entered on the real day.
TEST_F(ListRefreshJourney, TransactionsEnteredTodayAreListedInEnteredToday) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string list = "Transactions for Duvi Widgets Zint";
  Choose({"Show", "Transactions"});
  ASSERT_TRUE(WaitForWindow(list));
  Click("Entered Today", list);
  EXPECT_TRUE(ShowsText("0 records; 0 highlighted", list)) << Joined(list);
  Click("Payments", list);
  for (const char* reference : {"RENT01", "FEES12"}) {
    Click(reference, list);
    Choose({"Edit", "Duplicate Payment"});
    ASSERT_TRUE(WaitForWindow("New Payment"));
    Click("OK", "New Payment");
    ASSERT_TRUE(WaitUntilGone("New Payment"));
  }
  Click("Entered Today", list);
  EXPECT_TRUE(ShowsText("2 records; 0 highlighted", list)) << Joined(list);
  EXPECT_TRUE(ShowsText("Warehouse rent", list));
  EXPECT_TRUE(ShowsText("Bank fees", list));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace
