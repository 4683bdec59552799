// Journeys of one transaction's exchange rate: a purchase invoice of the sample's US dollar
// supplier shows its rate and its amount in dollars at home; Rate... gives it a rate of its
// own, which the home amount and the books follow.
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kInvoice[] = "New Purchase Invoice", kWindow[] = "Currrency Rate";

}  // namespace

class TransactionRateJourney : public CJourney {};

// Widget Corp USA's bill WUS900 of USD 690.00 (600.00 and its GST) at the period's 0.6 is
// NZ$1,150.00; at a rate of its own, 0.5, it is NZ$1,380.00, and the saved bill keeps the
// rate and its currency.
TEST_F(TransactionRateJourney, ARateOfItsOwnChangesTheHomeAmount) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+3");  // Purchase Invoice (new transaction)
  ASSERT_TRUE(WaitForWindow(kInvoice)) << Screen();
  Type("WIDGETUS");
  Keys("Tab");
  ClickBeside("Invoice #:", 30, kInvoice);
  Type("WUS900");
  Click("Add Line", kInvoice);
  Type("5000");
  Keys("Tab");
  Type("Dollar parts");
  Keys("Tab");
  Type("600");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("USD @ 0.6", kInvoice)) << Joined(kInvoice);
  EXPECT_TRUE(ShowsText("1,150.00", kInvoice, true)) << Joined(kInvoice);
  Click("USD @ 0.6", kInvoice);
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("1 NZD = 0.6 USD", kWindow)) << Joined(kWindow);
  Click("Use system rate at posting time", kWindow);
  Click("0.6", kWindow, 1);  // the rate of its own (the system rate is drawn first)
  Keys("ctrl+a");
  Type("0.5");
  Keys("Tab");
  EXPECT_TRUE(ShowsText("1 NZD = 0.5 USD", kWindow)) << Joined(kWindow);
  Click("OK", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("USD @ 0.5", kInvoice)) << Joined(kInvoice);
  EXPECT_TRUE(ShowsText("1,380.00", kInvoice, true)) << Joined(kInvoice);
  Click("OK", kInvoice);
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::string mine = "OurRef = `WUS900`";
  EXPECT_EQ(Shell({"=Find(\"Transaction.Currency\", \"" + mine + "\", 5, \",\")",
                   "=Find(\"Transaction.ExchangeRate\", \"" + mine + "\", 5, \",\")"}),
            (std::vector<std::string>{"USD", "0.5"}));
}
