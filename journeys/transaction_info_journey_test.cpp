// Journeys of Transaction Info opened from the transaction window (its Info button) over a
// stored invoice of the sample: the window that holds the invoice takes back what was ticked
// there and writes it with the invoice's next save.
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint", kInfo[] = "Transaction Info";

}  // namespace

class TransactionInfoJourney : public CJourney {
 protected:
  // INV1002 opened from the Transactions list, then its Info button; the invoice window's title.
  std::string OpenInfoOverINV1002() {
    Keys("ctrl+t");
    EXPECT_TRUE(WaitForWindow(kList));
    Click("Sales Invoices", kList);
    DoubleClick("INV1002", kList);
    for (int tries = 0; tries < 50 && FrontTitle() == kList; ++tries) Wait(100);
    const std::string invoice = FrontTitle();
    EXPECT_NE(invoice, kList) << Screen();
    Click("Info", invoice);
    EXPECT_TRUE(WaitForWindow(kInfo)) << Screen();
    return invoice;
  }
  std::string FlagsOfINV1002() const { return Answer1("=Find(\"Transaction.Flags\", \"OurRef = `INV1002`\", 1)"); }
};

// "Don't Show on Statement" ticked in Transaction Info and the window closed by its Close:
// nothing is written until the invoice's OK, which stores bit 0x800 of the invoice's Flags.
TEST_F(TransactionInfoJourney, TheTickedStatementBoxIsWrittenByTheInvoicesSave) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string invoice = OpenInfoOverINV1002();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(ShowsText("Amount Owing:", kInfo)) << Joined(kInfo);
  Click("Don\u2019t Show on Statement", kInfo);
  Click("Close", kInfo);
  ASSERT_TRUE(WaitUntilGone(kInfo)) << Screen();
  Click("OK", invoice);
  ASSERT_TRUE(WaitUntilGone(invoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  const long flags = std::stol(FlagsOfINV1002());
  EXPECT_EQ(flags & 0x800, 0x800) << flags;
  ExpectSoundBooks();
}
