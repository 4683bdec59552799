// Journeys of a list's search field: what the user types there is looked for in the
// transactions' references, name codes, types and dates first, then in their lines and
// their whole texts; the list fills with what is found and its status line counts it.
#include <string>

#include "journeys/journey.h"

namespace {

class QuickSearchJourney : public CJourney {
 protected:
  // Show > Transactions in its All view, the search field clicked and the text typed.
  void Search(const std::string& text) {
    Keys("Escape");  // the search field empties and every transaction shows again
    ClickField(kTransactions);
    Type(text);
  }
  static constexpr const char* kTransactions = "Transactions for Duvi Widgets Zint";
};

TEST_F(QuickSearchJourney, ReferencesNameCodesAndReceiptsAreFound) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Transactions"});
  ASSERT_TRUE(WaitForWindow(kTransactions));
  Click("All", kTransactions);
  // The counts show whole beside the tools, not cut after the first word.
  EXPECT_TRUE(ShowsText("0 highlighted", kTransactions, true)) << Joined(kTransactions);

  Search("RENT01");
  EXPECT_TRUE(ShowsText("1 record; 0 highlighted", kTransactions)) << Joined(kTransactions);
  EXPECT_TRUE(ShowsText("Warehouse rent", kTransactions));

  Search("INV1034");
  EXPECT_TRUE(ShowsText("1 record; 0 highlighted", kTransactions)) << Joined(kTransactions);
  EXPECT_TRUE(ShowsText("Widgets for Delta", kTransactions));

  // A name code: the twelve months of rent paid to the landlord.
  Search("LANDLORD");
  EXPECT_TRUE(ShowsText("12 records; 0 highlighted", kTransactions)) << Joined(kTransactions);
  EXPECT_TRUE(ShowsText("RENT12", kTransactions));
  EXPECT_FALSE(ShowsText("WAGE01", kTransactions));

  // A reference by its beginning: the six receipts of the second series; the sample has no
  // R0100, which finds nothing.
  Search("R010");
  EXPECT_TRUE(ShowsText("6 records; 0 highlighted", kTransactions)) << Joined(kTransactions);
  EXPECT_TRUE(ShowsText("R0101", kTransactions));
  EXPECT_TRUE(ShowsText("R0106", kTransactions));
  Search("R0100");
  EXPECT_TRUE(ShowsText("0 records; 0 highlighted", kTransactions)) << Joined(kTransactions);

  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
