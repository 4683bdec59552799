// Journeys of the list views: the columns a list shows, chosen in List View Options.
//
// journey: command 3100 "Customise List Vie&w..."
#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint";

}  // namespace

class ListViewJourney : public CJourney {};

// A calculated column added through Columns > Customise List View... shows its value on
// every row: FieldLabel gives the document's name of payment method 2, "Cheque", not the
// bare field name.
TEST_F(ListViewJourney, ACalculatedColumnShowsTheDocumentsFieldLabel) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  Click("Columns", kList);
  Click("Customise List View...");
  ASSERT_TRUE(WaitForWindow("List View Options"));
  Click("Aging");
  Keys("End");
  Click("Heading [\"your calculation here\"]");
  Click("Add → ");
  Click("Edit…");
  ASSERT_TRUE(WaitForWindow("Calculation"));
  Keys("ctrl+a");
  Type("FieldLabel(\"Transaction.PaymentMethod\", 2)");
  Click("OK");
  ASSERT_TRUE(WaitUntilGone("Calculation"));
  Click("OK");
  ASSERT_TRUE(WaitUntilGone("List View Options"));
  EXPECT_TRUE(ShowsText("Heading", kList)) << Joined(kList);
  EXPECT_TRUE(ShowsText("Cheque", kList)) << Joined(kList);
  EXPECT_FALSE(ShowsText("PaymentMethod", kList)) << Joined(kList);
  ASSERT_NO_FATAL_FAILURE(Exit());
}
