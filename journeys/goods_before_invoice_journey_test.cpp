// Journeys of a purchase order received before its invoice: the Order Processing window asks
// for the unbilled inventory account, which must be a current liability; the goods come into
// stock against it and the books stay sound.
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint", kOrder[] = "Purchase Order KM013",
               kProcessing[] = "Order Processing";

class GoodsBeforeInvoiceJourney : public CJourney {
 protected:
  // The sample's reorder of W100 up to 1000 as purchase order KM013, and a current
  // liability 2300 for goods received and not yet billed.
  void OrderAndLiability() {
    ShellOnSample({"=ReplaceField(\"Product.ReorderLevel\", \"Code = `W100`\", \"1000\")"});
    const std::string account = WriteHomeFile(
        "account.txt", "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n"
                       "2300\tGoods Received Not Billed\tCL\t\tE" + std::string(11, '\t') + "\n");
    const std::vector<std::string> made = ShellOnSample({"import map=\":/ACCOUNT\" file=\"" + account + "\""});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0].find("created: 1"), std::string::npos) << made[0];
  }
};

// A term liability typed as the unbilled account is refused with the current liabilities
// offered; 2300 chosen among them is taken, the order's goods come into stock and the
// liability holds what is owed for them.
TEST_F(GoodsBeforeInvoiceJourney, TheUnbilledAccountIsACurrentLiability) {
  ASSERT_NO_FATAL_FAILURE(OrderAndLiability());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Items"});
  ASSERT_TRUE(WaitForWindow("Items")) << Screen();
  Click("W100", "Items");
  Choose({"Command", "Reorder Products"});
  Answer("OK");
  ASSERT_TRUE(WaitForWindow(kList)) << Screen();
  DoubleClick("KM013", kList);
  ASSERT_TRUE(WaitForWindow(kOrder)) << Screen();
  Click("Enter Order", kOrder);
  Click("Receive goods before invoice");
  Click("OK", kOrder);
  ASSERT_TRUE(WaitForWindow(kProcessing)) << Screen();
  ClickField(kProcessing, 0);
  Keys("ctrl+a");
  Type("2200");
  Keys("Tab");
  ASSERT_TRUE(WaitForWindow("Account Choices")) << "the current liabilities offered: " << Screen();
  EXPECT_FALSE(ShowsText("2200", "Account Choices")) << Joined("Account Choices");
  Click("2300", "Account Choices");
  Click("Use", "Account Choices");
  ASSERT_TRUE(WaitUntilGone("Account Choices")) << Screen();
  EXPECT_TRUE(ShowsText("Goods Received Not Billed", kProcessing)) << Joined(kProcessing);
  Click("Process", kProcessing);
  ASSERT_TRUE(WaitUntilGone(kOrder)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Answer1("=Find(\"Product.StockOnHand\", \"Code = `W100`\")"), "1000");
  // The goods are owed to the supplier until the invoice comes: a credit on the liability.
  EXPECT_LT(std::stod(Answer1("=GetBalance(\"AccountCode = `2300`\", CurrentPeriod())")), -1000);
  ExpectSoundBooks();
}

}  // namespace
