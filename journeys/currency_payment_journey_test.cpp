// Journeys of a payment in another currency: the sample's US dollar supplier, whose payment
// is offered from the dollar bank account, paid from the home bank account chosen instead,
// through the dollar clearing account the save asks for.
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint", kPayment[] = "New Payment";
constexpr char kClearing[] = "Confirm additional information";

}  // namespace

class CurrencyPaymentJourney : public CJourney {};

// Widget Corp USA's bill WUS11 (USD 2,400.00) paid from BANK1 (dollars to New Zealand
// dollars at 0.6): the save asks for the clearing account (1020, the dollar account) and the
// amount the bank paid (4,000.00 proposed; the bank took 4,050.00); the payment is written
// on 1020 and a funds transfer moves the 4,050.00 from BANK1 into it. The bill is paid, the
// supplier's dollar ledger is zero and the exchange difference is posted to 6820.
TEST_F(CurrencyPaymentJourney, ADollarBillIsPaidFromTheHomeBankThroughTheClearingAccount) {
  const std::vector<std::string> before = ShellOnSample({"=GetBalance(\"AccountCode = \\\"6820\\\"\", CurrentPeriod())"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  Click("Payments", kList);
  Click("New", kList);
  ASSERT_TRUE(WaitForWindow(kPayment));
  Type("WIDGETUS");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("WUS11", kPayment));
  // A dollar supplier's payment is in dollars, from the dollar account until told otherwise.
  EXPECT_TRUE(ShowsText("USD Amount:", kPayment)) << Joined(kPayment);
  ASSERT_TRUE(ShowsText("1020: US Dollar Account: USD 116.00", kPayment)) << Joined(kPayment);
  Click("1020: US Dollar Account: USD 116.00", kPayment);
  Click("BANK1: Main Bank Acct: 20,495.51");
  EXPECT_TRUE(ShowsText("BANK1: ", kPayment, true)) << Joined(kPayment);  // the bank popup's line
  Click("0.00", kPayment, 0);  // WUS11's Pay
  Type("2400");
  Keys("Tab");
  Click("0.00", kPayment, 0);  // the payment's amount
  Type("2400");
  Keys("Tab");
  Click("OK", kPayment);
  ASSERT_TRUE(WaitForWindow(kClearing)) << Screen();
  EXPECT_TRUE(ShowsText("1020: US Dollar Account", kClearing, true)) << Joined(kClearing);  // with its balance
  EXPECT_TRUE(ShowsText("4,000.00", kClearing));
  Click("4,000.00", kClearing);  // the bank paid 4,050.00
  Keys("ctrl+a");
  Type("4050");
  Keys("Tab");
  Click("OK", kClearing);
  EXPECT_TRUE(WaitUntilGone(kPayment));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::vector<std::string> books = Shell({
      "=Find(\"Transaction.Type\", \"OurRef = \\\"WUS11\\\"\", 1)",
      "=Find(\"Transaction.Contra\", \"NameCode = \\\"WIDGETUS\\\" and TransDate = '01/31/25'\", 5, \",\")",
      "=Find(\"Transaction.Currency\", \"NameCode = \\\"WIDGETUS\\\" and TransDate = '01/31/25'\", 5, \",\")",
      "=Find(\"Transaction.CurrencyTransferSeq\", \"NameCode = \\\"WIDGETUS\\\" and TransDate = '01/31/25'\", 5, \",\")",
      "=Find(\"Transaction.SequenceNumber\", \"Description = \\\"Cleared invoice payment\\\"\", 5, \",\")",
      "=Find(\"Transaction.Contra\", \"Description = \\\"Cleared invoice payment\\\"\", 5, \",\")",
      "=Find(\"Transaction.Gross\", \"Description = \\\"Cleared invoice payment\\\"\", 5, \",\")",
      "=GetBalance(\"AccountCode = \\\"2150\\\"\", CurrentPeriod())",
      "=GetBalance(\"AccountCode = \\\"6820\\\"\", CurrentPeriod())",
  });
  ASSERT_EQ(books.size(), 9u);
  EXPECT_EQ(books[0], "CIC") << "the bill is not paid";
  EXPECT_EQ(books[1], "1020");
  EXPECT_EQ(books[2], "USD");
  EXPECT_EQ(books[3], books[4]) << "the payment does not name its transfer";
  EXPECT_EQ(books[5], "BANK1");
  EXPECT_EQ(books[6], "4050");
  EXPECT_EQ(books[7], "0") << "the supplier's dollar ledger";
  // The bank paid 50.00 more than the dollars were worth at the period's rate.
  EXPECT_EQ(before.at(0), "15.57");
  EXPECT_EQ(books[8], "65.57") << "the exchange difference on 6820";
}
