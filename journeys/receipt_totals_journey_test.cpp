// Journeys of the Debtor Receipts window's footer totals: the totals under the grid answer a
// click, the receipt's amount taking what the grid pays.
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kWindow[] = "Debtor Receipts";

}  // namespace

class ReceiptTotalsJourney : public CJourney {};

// Alpine's 100.00 spread over its oldest invoice, then the amount retyped as 250.00: a click
// on the Pay total under the grid makes the amount 100.00 again; the window cancelled leaves
// the books as they were.
TEST_F(ReceiptTotalsJourney, AClickOnThePayTotalMakesItTheAmount) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Batch Debtor Receipts..."});
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  Type("ALPINE");
  Keys("Tab");
  Type("100");
  Keys("Tab");
  Click("Distribute", kWindow);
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
