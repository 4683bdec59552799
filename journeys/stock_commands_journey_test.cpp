// Journeys of the Command menu's stock commands on the Items list: Reorder Products turns a
// highlighted item below its reorder level into a purchase order of its supplier, shown in
// the Transactions list's Purchase Orders view, and received, in its Bought view; a
// stocktake started is counted in the Stocktake view at the location its Location menu
// chooses, committed for the highlighted item and finished, each through the window that
// asks for the journals' date, period and adjustment account.
//
// journey: command 2033 "Reor&der Products"
// journey: command 2041 "&Commit Selection..."
// journey: command 2042 "&Finish Stocktake..."
// journey: command 5929 "Bought (orders)"
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kItems[] = "Items";
constexpr char kList[] = "Transactions for Duvi Widgets Zint";

class StockCommandsJourney : public CJourney {
 protected:
  std::string Item(const std::string& field, const std::string& code) const {
    return Answer1("=Find(\"Product." + field + "\", \"Code = `" + code + "`\")");
  }
  // The span of the Items list's cell of the column whose heading begins with heading, in
  // the row of the item: from its heading to the next heading, the height of the code;
  // none when either does not show.
  std::optional<Rect> Cell(const std::string& heading, const std::string& code) const {
    const std::vector<DrawnText> drawn = DrawnTexts(kItems);
    std::optional<Rect> title, row;
    for (const DrawnText& text : drawn) {
      if (!title && text.text.rfind(heading, 0) == 0) title = text.rect;
      if (!row && text.text == code) row = text.rect;
    }
    if (!title || !row) return std::nullopt;
    std::int32_t right = title->right;
    for (const DrawnText& text : drawn)
      if (text.rect.top == title->top && text.rect.left > title->left && (right == title->right || text.rect.left < right))
        right = text.rect.left;
    return Rect{title->left, row->top, right, row->bottom};
  }
  // The text drawn in that cell; "" when none is, "?" when the cell does not show.
  std::string CellText(const std::string& heading, const std::string& code) const {
    const std::optional<Rect> cell = Cell(heading, code);
    if (!cell) return "?";
    for (const DrawnText& drawn : DrawnTexts(kItems)) {
      const std::int32_t x = (drawn.rect.left + drawn.rect.right) / 2, y = (drawn.rect.top + drawn.rect.bottom) / 2;
      if (cell->left <= x && x < cell->right && cell->top <= y && y < cell->bottom) return drawn.text;
    }
    return "";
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

// A stocktake started is counted in the Items list's Stocktake view: its Location menu
// makes MAIN, where the sample keeps W100's stock, the count location; W100's count there
// typed over its Counted cell shows its difference, and its Commit Selection journals the
// difference into stock against the adjustment account. Finish, with nothing else counted
// differently, makes no journal, says so and ends the stocktake.
TEST_F(StockCommandsJourney, AStocktakeCountedAtALocationIsCommittedAndFinished) {
  const std::vector<std::string> sequence = ShellOnSample({"=Find(\"Product.SequenceNumber\", \"Code = `W100`\")"});
  ASSERT_EQ(sequence.size(), 1u);
  const std::string atMain = "=Find(\"Inventory.Qty\", \"Location = `MAIN` and ProductSeq = " + sequence[0] + "\")";
  const std::vector<std::string> before = ShellOnSample({atMain});
  ASSERT_EQ(before.size(), 1u);
  const std::string mainBefore = before[0];
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_FALSE(MenuItemEnabled({"Command", "Stocktake", "Commit Selection..."})) << "before a stocktake starts";
  Choose({"Command", "Stocktake", "Start Stocktake..."});
  Answer("Start");
  Choose({"Show", "Items"});
  ASSERT_TRUE(WaitForWindow(kItems)) << Screen();
  Click("Stocktake", kItems);
  // The view's columns fit the list: the count and its difference show beside the stock.
  ASSERT_TRUE(Cell("Counted", "W100") && Cell("Difference", "W100")) << Joined(kItems);
  EXPECT_EQ(CellText("Counted", "W100"), "0") << "nothing of W100 is kept at the default location";
  // Widened by its size box, the window shows the view's tools and the descriptions.
  const Rect items = WindowRect(kItems);
  DragAt({items.right - 10, items.bottom - 10}, {180, 0});
  ASSERT_GT(WindowRect(kItems).Width(), items.Width() + 150) << "the size box did not widen the window";
  KeepScreenshot("widened");
  EXPECT_TRUE(ShowsText("Widget 100 mm", kItems, true)) << Joined(kItems);
  // The border between Code and Description dragged right widens Code; the count and its
  // difference keep showing.
  const std::optional<Rect> code = Cell("Code", "W100"), heading = Cell("Code", "Code");
  ASSERT_TRUE(code && heading);
  DragAt({code->right - 3, (heading->top + heading->bottom) / 2}, {60, 0});
  KeepScreenshot("dragged");
  const std::optional<Rect> wider = Cell("Code", "W100");
  ASSERT_TRUE(wider);
  EXPECT_GT(wider->Width(), code->Width() + 40) << Joined(kItems);
  EXPECT_TRUE(Cell("Counted", "W100") && Cell("Difference", "W100")) << Joined(kItems);

  Click("Location", kItems);
  EXPECT_TRUE(ShowsText("Default")) << Screen();
  Click("MAIN");
  EXPECT_EQ(CellText("Snapshot", "W100"), mainBefore) << Joined(kItems);
  EXPECT_EQ(CellText("Counted", "W100"), mainBefore) << Joined(kItems);
  EXPECT_EQ(CellText("Difference", "W100"), "") << "counted as it was";

  const std::optional<Rect> count = Cell("Counted", "W100");
  ASSERT_TRUE(count);
  ClickAt({(count->left + count->right) / 2, (count->top + count->bottom) / 2}, 2);
  Type(std::to_string(std::stoi(mainBefore) + 5));
  // Return keeps the count and goes on to the next row's, which Escape leaves as it was.
  Keys("Return Escape");
  EXPECT_EQ(CellText("Difference", "W100"), "+5") << Joined(kItems);

  Click("W100", kItems);
  Choose({"Command", "Stocktake", "Commit Selection..."});
  ASSERT_TRUE(WaitForWindow("Commit Stocktake")) << Screen();
  // From the date (its calendar open over the account) on to the account.
  Keys("Tab");
  Type("5200");
  Keys("Tab");
  EXPECT_TRUE(ShowsText("Cost of Goods Sold", "Commit Stocktake")) << Joined("Commit Stocktake");
  Click("Commit", "Commit Stocktake");
  ASSERT_TRUE(WaitUntilGone("Commit Stocktake")) << Screen();
  KeepScreenshot("committed");

  Choose({"Command", "Stocktake", "Finish Stocktake..."});
  ASSERT_TRUE(WaitForWindow("Commit Stocktake")) << Screen();
  // The account is kept from the commit before.
  Click("Commit", "Commit Stocktake");
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("No journals created", "Brantovale")) << Screen();
  Answer("OK");
  ASSERT_TRUE(WaitUntilGone("Commit Stocktake")) << Screen();
  EXPECT_FALSE(MenuItemEnabled({"Command", "Stocktake", "Commit Selection..."})) << "the stocktake ended";
  ASSERT_NO_FATAL_FAILURE(Exit());

  EXPECT_EQ(Item("StockOnHand", "W100"), "328");
  EXPECT_EQ(Answer1(atMain), std::to_string(std::stoi(mainBefore) + 5));
  // One journal, posted, of the five more at W100's average cost.
  const std::pair<const char*, const char*> journal[] = {
      {"OurRef", "JT000001"}, {"Description", "Stocktake (increases)"}, {"Gross", "30.5"}, {"Status", "P"}};
  for (const auto& [field, value] : journal)
    EXPECT_EQ(Answer1(std::string("=Find(\"Transaction.") + field + "\", \"Type = `JN`\", 10, \",\")"), value) << field;
  ExpectSoundBooks();
}

}  // namespace
