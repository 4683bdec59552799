// Journeys of processing a sales order dated before a tax rate changed: the Process Order
// window says to check the order's tax and leaves the choice to the user.
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kOrder[] = "Sales Order SO901", kProcess[] = "Process Order";

class OrderTaxCheckJourney : public CJourney {};

// The sample's code G changed its rate on 1 October 2010; an order of the month before, to
// be shipped with its invoice, is flagged over the window, which stays for the user to
// decide; cancelled, the order is kept unprocessed and the books stay sound.
TEST_F(OrderTaxCheckJourney, AnOrderDatedBeforeARateChangeIsFlaggedOverTheProcessOrderWindow) {
  const std::string order = WriteTransactionImport(
      Home() + "/order.txt",
      {{{"OurRef", "SO901"}, {"TransDate", "2010-09-01"}, {"Type", "SO"}, {"NameCode", "ALPINE"},
        {"Description", "Widgets ordered long ago"}, {"Gross", "28.75"}, {"Contra", "ACCREC"},
        {"Detail.Account", "4200"}, {"Detail.StockCode", "W100"}, {"Detail.OrderQty", "2"},
        {"Detail.StockQty", "2"}, {"Detail.UnitPrice", "12.50"}, {"Detail.Description", "Widgets"},
        {"Detail.TaxCode", "G"}, {"Detail.Debit", "25.00"}, {"Detail.Tax", "3.75"}, {"Detail.Gross", "28.75"}}});
  const std::vector<std::string> made = ShellOnSample(
      {"import filename=\"Transaction\" file=\"" + order + "\"", "=Find(\"TaxRate.Date\", \"TaxCode = `G`\")"});
  ASSERT_EQ(made.size(), 2u);
  ASSERT_NE(made[0].find("created: 1"), std::string::npos) << made[0];
  ASSERT_EQ(made[1], "10/01/10") << "the day G's rate changed";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ShipSampleOrderWithInvoice("SO901"));
  // Said over the window once it is open.
  Wait(1000);
  ASSERT_TRUE(ShowsText("Check tax on orders", "Brantovale")) << Screen();
  Answer("OK");
  EXPECT_TRUE(Shows(kProcess)) << "the window stays for the user to decide: " << Screen();
  Click("Cancel", kProcess);
  ASSERT_TRUE(WaitUntilGone(kProcess)) << Screen();
  ASSERT_TRUE(WaitUntilGone(kOrder)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Answer1("=Find(\"Transaction.Type\", \"Description = `Widgets ordered long ago`\", 5, \",\")"), "SOI");
  ExpectSoundBooks();
}

}  // namespace
