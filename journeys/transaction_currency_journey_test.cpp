// Journeys of a receipt's currency in the transaction window on the sample, which keeps US
// dollars beside its New Zealand dollars: a receipt without a name is in the currency of
// the bank account chosen (its amount label and rate say so), and one from a customer is in
// the customer's, its bank popup offering only the accounts of that currency. A dollar bill
// converts at the rate of the period its date falls in.
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kReceipt[] = "New Receipt";
constexpr char kHomeBank[] = "BANK1: Main Bank Acct: 20,495.51";
constexpr char kDollarBank[] = "1020: US Dollar Account: USD 116.00";
constexpr char kReceiptsBank[] = "UNBANK: Unbanked: 0.00";  // the document's account for receipts

class TransactionCurrencyJourney : public CJourney {
 protected:
  // The bank popup of the receipt opened, its entries read and closed again with Escape.
  std::string BankEntries(const std::string& shown) {
    Click(shown, kReceipt);
    Wait(200);
    const std::string entries = Joined();
    Keys("Escape");
    Wait(200);
    return entries;
  }
};

TEST_F(TransactionCurrencyJourney, AReceiptIsInTheCurrencyOfItsBankOrItsCustomer) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+2");  // Receipt (new transaction)
  ASSERT_TRUE(WaitForWindow(kReceipt)) << Screen();
  ASSERT_TRUE(ShowsText(kHomeBank, kReceipt)) << Joined(kReceipt);
  EXPECT_TRUE(ShowsText("NZD Amount:", kReceipt)) << Joined(kReceipt);
  EXPECT_FALSE(ShowsText("USD @ 0.6", kReceipt)) << Joined(kReceipt);

  // Without a name, the dollar account makes it a dollar receipt at the period's rate.
  Click(kHomeBank, kReceipt);
  Click(kDollarBank);
  ASSERT_TRUE(ShowsText(kDollarBank, kReceipt)) << Joined(kReceipt);
  EXPECT_TRUE(ShowsText("USD Amount:", kReceipt)) << Joined(kReceipt);
  EXPECT_TRUE(ShowsText("USD @ 0.6", kReceipt)) << Joined(kReceipt);
  EXPECT_NE(BankEntries(kDollarBank).find(kHomeBank), std::string::npos) << "every bank is offered without a name";

  // A customer in New Zealand dollars: the receipt is in them, and so is its bank: the
  // dollar account is no longer offered, the document's account for receipts takes its place.
  Click("Customer:", kReceipt);
  ClickBeside("Customer:", 30, kReceipt);
  Type("ALPINE");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("NZD Amount:", kReceipt)) << Joined(kReceipt);
  EXPECT_FALSE(ShowsText("USD @ 0.6", kReceipt)) << Joined(kReceipt);
  ASSERT_TRUE(ShowsText(kReceiptsBank, kReceipt)) << Joined(kReceipt);
  const std::string offered = BankEntries(kReceiptsBank);
  EXPECT_EQ(offered.find("1020: US Dollar Account"), std::string::npos) << offered;
  EXPECT_NE(offered.find(kHomeBank), std::string::npos) << offered;
  Click("Cancel", kReceipt);
  if (ShowsText("Save changes", "", true)) Answer("Don\u2019t Save");
  ASSERT_TRUE(WaitUntilGone(kReceipt)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// The dollar's rate set to 0.5 for January (Command > Change Currency Rate...): Widget Corp
// USA's bill dated in January converts at 0.5, dated back into December at December's 0.6.
TEST_F(TransactionCurrencyJourney, ADollarBillTakesTheRateOfThePeriodOfItsDate) {
  constexpr char kRates[] = "Set Exchange Rate", kInvoice[] = "New Purchase Invoice";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Change Currency Rate..."});
  ASSERT_TRUE(WaitForWindow(kRates)) << Screen();
  // The date's calendar, open with the window, goes with a click beside it.
  Click("Rates are units of the currency for one unit of the home currency.", kRates);
  Click("0.6000", kRates, 1);  // the new rate (the old one is drawn first)
  Keys("ctrl+a");
  Type("0.5");
  Keys("Tab");
  Click("OK", kRates);
  ASSERT_TRUE(WaitUntilGone(kRates)) << Screen();

  Keys("shift+alt+3");  // Purchase Invoice (new transaction)
  ASSERT_TRUE(WaitForWindow(kInvoice)) << Screen();
  Type("WIDGETUS");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("USD @ 0.5", kInvoice)) << Joined(kInvoice);
  EXPECT_TRUE(ShowsText("USD Amount:", kInvoice)) << Joined(kInvoice);
  Click("01/31/25", kInvoice);
  Keys("ctrl+a");
  Type("12/15/24");
  Keys("Tab");
  EXPECT_TRUE(ShowsText("Dec", kInvoice)) << Joined(kInvoice);
  EXPECT_TRUE(ShowsText("USD @ 0.6", kInvoice)) << Joined(kInvoice);
  Click("Cancel", kInvoice);
  if (ShowsText("Save changes", "", true)) Answer("Don\u2019t Save");
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
}

}  // namespace
