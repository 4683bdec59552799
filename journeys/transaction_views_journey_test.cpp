// Journeys of the transaction type and status commands: Shift+Alt+1 to 8 open a new
// transaction of each type in a window of its own, and the Transactions list's status
// views (and Sold) show the transactions of that status and no others.
//
// journey: command 5900 "Payment (new transaction)"
// journey: command 5901 "Receipt (new transaction)"
// journey: command 5902 "Purchase Invoice (new transaction)"
// journey: command 5903 "Sales Invoice (new transaction)"
// journey: command 5904 "Journal (new transaction)"
// journey: command 5925 "Quote (new transaction)"
// journey: command 5926 "Sales Order (new transaction)"
// journey: command 5928 "Purchase Order (new transaction)"
// journey: command 5920 "All Transactions (transaction status)"
// journey: command 5921 "Posted (transaction status)"
// journey: command 5922 "Payable (transaction status)"
// journey: command 5923 "Receivable (transaction status)"
// journey: command 5924 "Entered Today (transaction status)"
// journey: command 5927 "Sold (orders)"
// journey: command 5930 "Unposted (transaction status)"
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint";

}  // namespace

class TransactionViewsJourney : public CJourney {};

TEST_F(TransactionViewsJourney, EachTypeKeyOpensANewTransactionOfThatType) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const struct {
    const char* keys;
    const char* window;
  } cases[] = {{"shift+alt+1", "New Payment"},          {"shift+alt+2", "New Receipt"},
               {"shift+alt+3", "New Purchase Invoice"}, {"shift+alt+4", "New Sales Invoice"},
               {"shift+alt+5", "New Journal"},          {"shift+alt+6", "New Quote"},
               {"shift+alt+7", "New Sales Order"},      {"shift+alt+8", "New Purchase Order"}};
  for (const auto& c : cases) {
    Keys(c.keys);
    ASSERT_TRUE(WaitForWindow(c.window)) << c.keys;
    EXPECT_EQ(FrontTitle(), c.window) << c.keys << "\n" << Screen();
    Keys("Escape");
    ASSERT_TRUE(WaitUntilGone(c.window)) << c.keys << "\n" << Screen();
  }
  // Nothing was entered: the books are the sample's.
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// The sample has unposted transactions beside its posted ones, and open invoices both ways;
// a purchase invoice entered now is the one entered today.
TEST_F(TransactionViewsJourney, EachStatusViewShowsItsTransactionsAndNoOthers) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+3");
  ASSERT_TRUE(WaitForWindow("New Purchase Invoice"));
  Type("KIWIMET");
  Keys("Tab");
  ClickBeside("Invoice #:", 30, "New Purchase Invoice");
  Type("KM777");
  Click("Add Line");
  Type("5000");  // the account; no description of its own
  Keys("Tab Tab");
  Type("100");
  Keys("Tab");
  Click("OK", "New Purchase Invoice");
  ASSERT_TRUE(WaitUntilGone("New Purchase Invoice")) << Screen();
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  const struct {
    const char* view;
    const char* shown;
    const char* notShown;
  } cases[] = {{"Unposted", "MTF0125", "KM001"},  {"Posted", "KM001", "MTF0125"},   {"Payable", "KM012", "INV1031"},
               {"Receivable", "INV1031", "KM012"}, {"Entered Today", "KM777", "KM001"}, {"All", "KM001", ""}};
  for (const auto& c : cases) {
    Click(c.view, kList);
    EXPECT_TRUE(ShowsText(c.shown, kList)) << c.view << "\n" << Screen();
    if (*c.notShown) {
      EXPECT_FALSE(ShowsText(c.notShown, kList)) << c.view << "\n" << Screen();
    }
  }
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Shell({"=Find(\"Transaction.NameCode\", \"OurRef = \\\"KM777\\\"\")"}),
            (std::vector<std::string>{"KIWIMET"}));
  ExpectSoundBooks();
}

// A sales order processed from the Sales Orders view (Ctrl+K, Post Transactions) ships in
// full: it leaves that view for Sold, which lists no other transaction.
TEST_F(TransactionViewsJourney, AProcessedSalesOrderMovesToSold) {
  const std::string order = WriteTransactionImport(
      Home() + "/order.txt",
      {{{"OurRef", "SO900"}, {"TransDate", "2025-01-22"}, {"Type", "SO"}, {"NameCode", "ALPINE"},
        {"Description", "Widgets ordered"}, {"Gross", "115.00"}, {"Contra", "ACCREC"}, {"Detail.Account", "4000"},
        {"Detail.Description", "Widgets"}, {"Detail.TaxCode", "G"}, {"Detail.Debit", "100.00"}, {"Detail.Tax", "15.00"},
        {"Detail.Gross", "115.00"}}});
  ShellOnSample({"import filename=\"Transaction\" file=\"" + order + "\""});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  Click("Sales Orders", kList);
  ASSERT_TRUE(ShowsText("SO900", kList)) << Screen();
  Click("SO900", kList);
  Keys("ctrl+k");
  EXPECT_FALSE(ShowsText("SO900", kList)) << Screen();
  Click("Sold", kList);
  EXPECT_TRUE(ShowsText("SO900", kList)) << Screen();
  EXPECT_FALSE(ShowsText("KM001", kList)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Shell({"=Find(\"Transaction.Type\", \"OurRef = \\\"SO900\\\"\")"}), (std::vector<std::string>{"SOC"}));
  ExpectSoundBooks();
}
