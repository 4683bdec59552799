// Journeys of an invoice's own discount terms: Terms... in a new purchase invoice opens the
// Discount Terms window, whose terms the saved invoice keeps instead of its supplier's.
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kInvoice[] = "New Purchase Invoice", kWindow[] = "Discount Terms";

}  // namespace

class DiscountTermsJourney : public CJourney {};

// Kiwimet's invoice given 5% for paying within 7 days: the window opens without terms of
// its own, the number fields off until the box is checked and a kind of terms chosen; OK
// shows the discount in the invoice window, and the saved invoice has the terms.
TEST_F(DiscountTermsJourney, AnInvoiceKeepsTheDiscountTermsGivenInItsWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+3");  // Purchase Invoice (new transaction)
  ASSERT_TRUE(WaitForWindow(kInvoice)) << Screen();
  Type("KIWIMET");
  Keys("Tab");
  ClickBeside("Invoice #:", 30, kInvoice);
  Type("KM888");
  Click("Add Line", kInvoice);
  Type("5000");
  Keys("Tab");
  Type("Own terms");
  Keys("Tab");
  Type("100");
  Keys("Tab");
  Click("Terms...", kInvoice);
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  EXPECT_FALSE(ShowsText("days following", kWindow)) << Joined(kWindow);
  Click("Special discount terms for this invoice", kWindow);
  Click("None", kWindow);
  Click("Within Days");
  EXPECT_TRUE(ShowsText("days following", kWindow)) << Joined(kWindow);
  Click("10", kWindow);
  Keys("ctrl+a");
  Type("7");
  Keys("Tab ctrl+a");
  Type("5");
  Click("OK", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("5% disc by", kInvoice, true)) << Joined(kInvoice);
  Click("OK", kInvoice);
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::string mine = "OurRef = `KM888`";
  EXPECT_EQ(Shell({"=Find(\"Transaction.PromptPaymentTerms\", \"" + mine + "\", 5, \",\")",
                   "=Find(\"Transaction.PromptPaymentDisc\", \"" + mine + "\", 5, \",\")"}),
            (std::vector<std::string>{"7", "5"}));
}
