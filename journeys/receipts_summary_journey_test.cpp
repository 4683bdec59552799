// Journeys of the Debtor Receipts window: its payment summary, Print… printing the batch as
// it stands, each receipt with the invoices it pays and what it leaves unallocated, and the
// total (where no print server runs the printer is the program's own PDF printer, whose
// pages go where the save dialog says); and its footer totals, which answer a click.
//
// journey: button "Debtor Receipts" "Print"
#include <string>
#include <vector>

#include "journeys/journey.h"
#include "platform/testing/run_tool.h"

namespace {

constexpr char kWindow[] = "Debtor Receipts";

}  // namespace

class ReceiptsSummaryJourney : public CJourney {
 protected:
  // The window opened on a receipt of 100.00 from Alpine, distributed over its invoices.
  void AlpinePaysAHundred() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Command", "Batch Debtor Receipts..."});
    ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
    Type("ALPINE");
    Keys("Tab");
    Type("100");
    Keys("Tab");
    Click("Distribute", kWindow);
  }
};

// Alpine's 100.00 spread over its oldest invoice, and Edge's 50.00 left unallocated on its
// account: the summary shows both receipts, the invoice paid, the unallocated 50.00 and the
// batch's 150.00; the batch discarded afterwards leaves the books as they were.
TEST_F(ReceiptsSummaryJourney, ThePaymentSummaryShowsTheBatch) {
  ASSERT_NO_FATAL_FAILURE(AlpinePaysAHundred());
  Click("Enter", kWindow);
  ASSERT_TRUE(ShowsText("ALPINE", kWindow)) << Joined(kWindow);
  ClickBeside("Debtor:", 40, kWindow);
  Type("EDGE");
  Keys("Tab");
  Type("50");
  Keys("Tab");
  Click("Enter", kWindow);
  ASSERT_TRUE(ShowsText("Credit customer's account with unallocated amount?")) << Screen();
  Answer("Credit Account");
  ASSERT_TRUE(ShowsText("150.00", kWindow)) << Joined(kWindow);
  const std::string pdf = Home() + "/Summary.pdf";
  Click("Print…", kWindow);
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  AnswerFileDialog("Please name the PDF file", pdf);
  ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  Answer("OK");
  Click("Cancel", kWindow);
  Answer("Discard");
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string printed = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  for (const char* shown : {"Duvi Widgets Ltd", "Allocation", "ALPINE", "INV1031", "100.00", "EDGE", "Unallocated", "50.00",
                            "150.00"})
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << " in\n" << printed;
  ExpectSoundBooks();
}

// Alpine's 100.00 spread over its oldest invoice, then the amount retyped as 250.00: a click
// on the Pay total under the grid makes the amount 100.00 again; the window cancelled leaves
// the books as they were.
TEST_F(ReceiptsSummaryJourney, AClickOnThePayTotalMakesItTheAmount) {
  ASSERT_NO_FATAL_FAILURE(AlpinePaysAHundred());
  ASSERT_TRUE(ShowsText("100.00", kWindow)) << Joined(kWindow);
  Click("100.00", kWindow);  // the amount, above the grid
  Keys("ctrl+a");
  Type("250");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("250.00", kWindow)) << Joined(kWindow);
  Click("100.00", kWindow, 1);  // the Pay total, under the grid's Pay column
  EXPECT_FALSE(ShowsText("250.00", kWindow)) << Joined(kWindow);
  Click("Cancel", kWindow);  // nothing entered in the batch: nothing to discard
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
