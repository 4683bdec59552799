// Journeys of the item window's serial and batch list: with serial and batch tracking on
// for the document, a batch-tracked item's batches added during a stocktake show on its
// Inventory tab with their counts; a count double-clicked takes a new one in place, Return
// stores it and goes on to the next batch, Escape leaves that one as it was; a count out of
// range is refused and the entry stays. The batches and the item's own count are in the
// books after the item is saved, and the books stay sound.
#include <optional>
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kItems[] = "Items";
constexpr char kItem[] = "Item";
constexpr char kAdd[] = "Add Serial/Batch";
constexpr char kPrefs[] = "Preferences for Document \"Duvi Widgets Zint\"";

class ItemBatchCountsJourney : public CJourney {
 protected:
  // Edit > Document Preferences: Serial/Batch Number Tracking on.
  void TrackSerialsAndBatches() {
    Choose({"Edit", "Document Preferences..."});
    ASSERT_TRUE(WaitForWindow(kPrefs)) << Screen();
    Click("Data Entry", kPrefs);
    Click("Serial/Batch Number Tracking", kPrefs);
    Click("OK", kPrefs);
    // The sample costs jobs without naming their work-in-progress account, which OK asks for.
    if (ShowsText("Default Work-in-Progress Account:", kPrefs)) {
      ClickBeside("Default Work-in-Progress Account:", 130, kPrefs);
      Type("1350");
      Keys("Tab");
      Click("OK", kPrefs);
    }
    ASSERT_TRUE(WaitUntilGone(kPrefs)) << Screen();
  }
  // Add Serial/Batch on the Inventory tab: a batch and its count.
  void AddBatch(const std::string& batch, const std::string& count) {
    Click("Add Serial/Batch", kItem);
    ASSERT_TRUE(WaitForWindow(kAdd)) << Screen();
    Type(batch);
    Keys("Tab");  // past the expiry, which batches that do not expire leave disabled
    Keys("ctrl+a");
    Type(count);
    Click("Add", kAdd);
    ASSERT_TRUE(WaitUntilGone(kAdd)) << Screen();
  }
  // The text drawn in the item window's list under the heading, in the row of the batch;
  // "?" when either does not show.
  std::string Counted(const std::string& batch) const {
    std::optional<Rect> heading, row;
    for (const DrawnText& text : DrawnTexts(kItem)) {
      if (!heading && text.text == "Counted") heading = text.rect;
      if (!row && text.text == batch) row = text.rect;
    }
    if (!heading || !row) return "?";
    for (const DrawnText& text : DrawnTexts(kItem)) {
      const std::int32_t y = (text.rect.top + text.rect.bottom) / 2;
      if (text.rect.right > heading->left - 20 && text.rect.left < heading->right + 20 && row->top <= y &&
          y < row->bottom)
        return text.text;
    }
    return "";
  }
  void DoubleClickCount(const std::string& batch) {
    std::optional<Rect> heading, row;
    for (const DrawnText& text : DrawnTexts(kItem)) {
      if (!heading && text.text == "Counted") heading = text.rect;
      if (!row && text.text == batch) row = text.rect;
    }
    ASSERT_TRUE(heading && row) << Joined(kItem);
    ClickAt({(heading->left + heading->right) / 2, (row->top + row->bottom) / 2}, 2);
  }
  std::string Batch(const std::string& field, const std::string& batch) const {
    return Answer1("=Find(\"Inventory." + field + "\", \"Identifier = `" + batch + "`\")");
  }
};

// PAINT, a new stocked, batch-tracked item with no stock: batches P-1 (3) and P-2 (2) added
// in a stocktake; P-1 recounted as 5 in its cell, P-2 left by Escape, then counted 1.5 as
// the window is saved; a negative count is refused.
TEST_F(ItemBatchCountsJourney, BatchCountsAreTypedInTheirCellsAndKept) {
  ASSERT_NO_FATAL_FAILURE(ImportItem({{"Code", "PAINT"},
                                      {"Description", "Batched paint"},
                                      {"SalesAcct", "4200"},
                                      {"StockAcct", "1300"},
                                      {"COGAcct", "5200"},
                                      {"SellUnit", "tin"},
                                      {"BuyUnit", "tin"},
                                      {"ConversionFactor", "1"},
                                      {"Type", "P"},
                                      {"Flags", "33554440"}}));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(TrackSerialsAndBatches());
  Choose({"Command", "Stocktake", "Start Stocktake..."});
  Answer("Start");
  Choose({"Show", "Items"});
  ASSERT_TRUE(WaitForWindow(kItems)) << Screen();
  DoubleClick("PAINT", kItems);
  ASSERT_TRUE(WaitForWindow(kItem)) << Screen();
  Click("Inventory", kItem);
  ASSERT_NO_FATAL_FAILURE(AddBatch("P-1", "3"));
  ASSERT_NO_FATAL_FAILURE(AddBatch("P-2", "2"));
  KeepScreenshot("batches");
  ASSERT_TRUE(ShowsText("P-1", kItem) && ShowsText("P-2", kItem)) << Joined(kItem);
  EXPECT_EQ(Counted("P-1"), "3") << Joined(kItem);
  EXPECT_EQ(Counted("P-2"), "2") << Joined(kItem);

  // The entry opens on the count, all of it selected: what is typed replaces it.
  ASSERT_NO_FATAL_FAILURE(DoubleClickCount("P-1"));
  Type("-4");
  Keys("Return");
  Keys("BackSpace BackSpace");  // the refused count stays in its entry
  Type("5");
  // Return stores it and opens the next batch's count, which Escape leaves as it was.
  Keys("Return");
  Type("9");
  Keys("Escape");
  EXPECT_EQ(Counted("P-1"), "5") << Joined(kItem);
  EXPECT_EQ(Counted("P-2"), "2") << Joined(kItem);

  ASSERT_NO_FATAL_FAILURE(DoubleClickCount("P-2"));
  Type("1.5");
  Click("OK", kItem);  // saving stores the open count first
  ASSERT_TRUE(WaitUntilGone(kItem)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Batch("StockTakeNewQty", "P-1"), "5");
  EXPECT_EQ(Batch("StockTakeNewQty", "P-2"), "1.5");
  EXPECT_EQ(Answer1("=Find(\"Product.StockTakeNewQty\", \"Code = `PAINT`\")"), "6.5")
      << "the item's count is the sum of its batches'";
  EXPECT_EQ(Batch("Qty", "P-1"), "0") << "counting moves no stock";
  ExpectSoundBooks();
}

}  // namespace
