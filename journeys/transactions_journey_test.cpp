// Journeys of the Transactions list and the transaction window it opens.
//
// journey: command 2007 "&Transactions"
// journey: command 3008 "&New Record..."
#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint";

}  // namespace

class TransactionsJourney : public CJourney {};

// New in the list makes a new transaction of the view chosen in the sidebar: Sales Invoices
// gives a new sales invoice, Payments a new payment, Payable a purchase invoice; a view
// without a type of its own gives a receipt, and a period view keeps the type of the view
// before it.
TEST_F(TransactionsJourney, NewMakesATransactionOfTheChosenView) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  const struct {
    const char* view;
    const char* window;
  } cases[] = {{"Sales Invoices", "New Sales Invoice"}, {"Payments", "New Payment"},  {"Jan:2024/25", "New Payment"},
               {"All", "New Receipt"},                  {"Quotes", "New Quote"},       {"Payable", "New Purchase Invoice"},
               {"Posted", "New Receipt"},               {"Receipts", "New Receipt"}};
  for (const auto& c : cases) {
    Click(c.view, kList);
    Click("New", kList);
    EXPECT_EQ(FrontTitle(), c.window) << c.view;
    Keys("Escape");
    ASSERT_TRUE(WaitUntilGone(c.window));
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
