// Journeys of the Command menu's stock commands on the Items list: Reorder Products turns a
// highlighted item below its reorder level into a purchase order of its supplier, shown in
// the Transactions list's Purchase Orders view, and received, in its Bought view; a
// stocktake started is committed for the highlighted item and finished, each through the
// window that asks for the journals' date, period and adjustment account.
//
// journey: command 2033 "Reor&der Products"
// journey: command 2041 "&Commit Selection..."
// journey: command 2042 "&Finish Stocktake..."
// journey: command 5929 "Bought (orders)"
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kItems[] = "Items";
constexpr char kList[] = "Transactions for Duvi Widgets Zint";

class StockCommandsJourney : public CJourney {
 protected:
  std::string Item(const std::string& field, const std::string& code) const {
    return Answer1("=Find(\"Product." + field + "\", \"Code = `" + code + "`\")");
  }
};

// W100 (323 on hand) with a reorder level of 1000 is reordered from the Items list; the
// purchase order made shows in the Purchase Orders view and, its goods received with the
// invoice, in the Bought view.
TEST_F(StockCommandsJourney, AReorderedItemsOrderIsReceivedAndShowsAsBought) {
  ShellOnSample({"=ReplaceField(\"Product.ReorderLevel\", \"Code = `W100`\", \"1000\")"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Items"});
  ASSERT_TRUE(WaitForWindow(kItems)) << Screen();
  Click("W100", kItems);
  Choose({"Command", "Reorder Products"});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("1 product(s) ordered from 1 supplier(s).", "Brantovale")) << Screen();
  Answer("OK");
  ASSERT_TRUE(WaitForWindow(kList)) << Screen();
  ASSERT_TRUE(ShowsText("KM013", kList)) << "the Purchase Orders view: " << Joined(kList);
  DoubleClick("KM013", kList);
  ASSERT_TRUE(WaitForWindow("Purchase Order KM013")) << Screen();
  Click("Enter Order", "Purchase Order KM013");
  Click("Receive goods with invoice");
  Click("OK", "Purchase Order KM013");
  ASSERT_TRUE(WaitForWindow("Order Processing")) << Screen();
  Type("KMINV13");
  Click("Process", "Order Processing");
  ASSERT_TRUE(WaitUntilGone("Purchase Order KM013")) << Screen();
  EXPECT_FALSE(ShowsText("KM013", kList)) << "still a purchase order: " << Joined(kList);
  Click("Bought", kList);
  EXPECT_TRUE(ShowsText("KM013", kList)) << Joined(kList);
  EXPECT_TRUE(ShowsText("1 record; 0 highlighted", kList)) << "the Bought view lists only the order: " << Joined(kList);
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Answer1("=Find(\"Transaction.Type\", \"OurRef = `KM013`\")"), "POC");
  EXPECT_EQ(Item("StockOnHand", "W100"), "1000") << "the order makes up the reorder level";
  ExpectSoundBooks();
}

// A stocktake started, its Commit Selection of the highlighted W100 and its Finish each ask
// for the journals' date, period and adjustment account; with nothing counted differently
// they make no journal and say so, and Finish ends the stocktake.
TEST_F(StockCommandsJourney, AStocktakeIsCommittedAndFinished) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_FALSE(MenuItemEnabled({"Command", "Stocktake", "Commit Selection..."})) << "before a stocktake starts";
  Choose({"Command", "Stocktake", "Start Stocktake..."});
  Answer("Start");
  Choose({"Show", "Items"});
  ASSERT_TRUE(WaitForWindow(kItems)) << Screen();
  Click("Stocktake", kItems);
  Click("W100", kItems);
  Choose({"Command", "Stocktake", "Commit Selection..."});
  ASSERT_TRUE(WaitForWindow("Commit Stocktake")) << Screen();
  // From the date (its calendar open over the account) on to the account.
  Keys("Tab");
  Type("5200");
  Keys("Tab");
  EXPECT_TRUE(ShowsText("Cost of Goods Sold", "Commit Stocktake")) << Joined("Commit Stocktake");
  for (const char* command : {"Commit Selection...", "Finish Stocktake..."}) {
    SCOPED_TRACE(command);
    if (!Shows("Commit Stocktake")) {
      Choose({"Command", "Stocktake", command});
      // The account is kept from the commit before.
      ASSERT_TRUE(WaitForWindow("Commit Stocktake")) << Screen();
    }
    Click("Commit", "Commit Stocktake");
    ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
    EXPECT_TRUE(ShowsText("No journals created", "Brantovale")) << Screen();
    Answer("OK");
    ASSERT_TRUE(WaitUntilGone("Commit Stocktake")) << Screen();
  }
  EXPECT_FALSE(MenuItemEnabled({"Command", "Stocktake", "Commit Selection..."})) << "the stocktake ended";
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Item("StockOnHand", "W100"), "323");
  ExpectSoundBooks();
}

}  // namespace
