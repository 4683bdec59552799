// Journeys of shipping a sales order of product lines with its invoice from the order's
// window: Process in the Process Order window ships what the stock at the line's location
// covers. The sample keeps its widgets by location (W100: 300 at MAIN, 23 at SHOP, none at
// the default location).
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kOrder[] = "Sales Order SO902", kProcess[] = "Process Order";

class SalesOrderShipmentJourney : public CJourney {
 protected:
  // SO902: two W100 to ship now from the location, on the sample's wholesale sales account.
  std::string OrderFrom(const std::string& location) {
    return WriteTransactionImport(
        Home() + "/order.txt",
        {{{"OurRef", "SO902"}, {"TransDate", "2025-01-22"}, {"Type", "SO"}, {"NameCode", "ALPINE"},
          {"Description", "Widgets to ship"}, {"Gross", "28.75"}, {"Contra", "ACCREC"},
          {"Detail.Account", "4200-WHOL"}, {"Detail.StockCode", "W100"}, {"Detail.StockLocation", location},
          {"Detail.OrderQty", "2"}, {"Detail.StockQty", "2"}, {"Detail.UnitPrice", "12.50"},
          {"Detail.Description", "Widgets"}, {"Detail.TaxCode", "G"}, {"Detail.Debit", "25.00"},
          {"Detail.Tax", "3.75"}, {"Detail.Gross", "28.75"}}});
  }

  // SO902 from the location saved to be shipped with its invoice and Process clicked; then
  // the transactions described as the order is (in sequence order), the stock W100 lost
  // and the order's backorder; the books stay sound.
  void ShipFrom(const std::string& location, const std::string& types, double shipped, double backordered) {
    const std::vector<std::string> made = ShellOnSample(
        {"import filename=\"Transaction\" file=\"" + OrderFrom(location) + "\"",
         "=Find(\"Product.StockOnHand\", \"Code = `W100`\")"});
    ASSERT_EQ(made.size(), 2u);
    ASSERT_NE(made[0].find("created: 1"), std::string::npos) << made[0];
    const double stockBefore = std::stod(made[1]);
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    ASSERT_NO_FATAL_FAILURE(ShipSampleOrderWithInvoice("SO902"));
    Click("Process", kProcess);
    ASSERT_TRUE(WaitUntilGone(kProcess)) << Screen();
    ASSERT_TRUE(WaitUntilGone(kOrder)) << Screen();
    ASSERT_NO_FATAL_FAILURE(Exit("Save"));
    EXPECT_EQ(Answer1("=Find(\"Transaction.Type\", \"Description = `Widgets to ship`\", 5, \",\")"), types);
    EXPECT_DOUBLE_EQ(std::stod(Answer1("=Find(\"Product.StockOnHand\", \"Code = `W100`\")")), stockBefore - shipped);
    EXPECT_EQ(std::stod(Answer1("=SumDetail(\"Detail.BackorderQty\", \"Detail.StockCode = `W100`\", \"OurRef = `SO902`\")")),
              backordered);
    ExpectSoundBooks();
  }
};

// From MAIN the two go out on a sales invoice, posted (the stock falls by two), and the
// order is complete.
TEST_F(SalesOrderShipmentJourney, FromALocationHoldingTheGoodsProcessInvoicesAndCompletesTheOrder) {
  ShipFrom("MAIN", "SOC,DII", 2, 0);
}

// From the default location, which holds no W100, the two go to backorder: no invoice, the
// order stays open and the stock stays.
TEST_F(SalesOrderShipmentJourney, FromALocationWithoutTheGoodsTheOrderStaysOnBackorder) {
  ShipFrom("", "SOI", 0, 2);
}

}  // namespace

