// Stock by location over a small fixture in the sample (an item with stock on hand 10 and
// Inventory records at two locations, one fully held), the quantities a transaction's lines
// already take of a serial or batch, and when tracking may be switched.
#include "books/item_stock.h"

#include <gtest/gtest.h>

#include "records/product.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

namespace {

// Builds items with known Inventory records for the stock tests, on top of the sample books that
// the base class provides. Each test uses item codes of its own, so the fixtures do not mix.
class ItemStockTest : public recwin_test::RecordWindowTest {
 protected:
  // A new item with stock on hand and Inventory records (location, identifier, quantity).
  static OwnedRecord Item(const std::string& code, double onHand,
                          const std::vector<std::tuple<std::string, std::string, double>>& held) {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Clear();
    item->SetTextFromString(ProductFields::Code, code, 32);
    SetField32(*item, ProductFields::Flags, kProductStocked);
    SetDoubleField(*item, ProductFields::StockOnHand, onHand);
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value and
    // so cannot be used in a function that returns a record.
    EXPECT_EQ(item->Write(), noErr);
    // Ties the records below to this item: each gets the link as its ProductSeq. It is taken once
    // the item has been written.
    const std::uint32_t link = static_cast<CProduct&>(*item).InventoryLink();
    for (const auto& [location, identifier, quantity] : held) {
      OwnedRecord serial = NewRecordOnSelection(kInventoryTable);
      serial->Clear();
      SetField32(*serial, InventoryFields::ProductSeq, link);
      serial->SetTextFromString(InventoryFields::Location, location, 16);
      serial->SetTextFromString(InventoryFields::Identifier, identifier, 32);
      SetDoubleField(*serial, InventoryFields::Qty, quantity);
      EXPECT_EQ(serial->Write(), noErr);
    }
    return item;
  }
  // Both columns as text, the way a list would show them, so that the formatting of the total is
  // covered as well as the sum.
  static std::vector<std::pair<std::string, std::string>> Shown(CProduct& item) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const CLocationRow& row : StockByLocation(item).rows) rows.emplace_back(row.Text(0), row.Text(1));
    return rows;
  }
};

// Covers a partly held item, where the rest appears in a row of its own, and a fully held one,
// where that row remains with 0.
TEST_F(ItemStockTest, TheStockNoRecordHoldsShowsAsDefault) {
  OwnedRecord split = Item("WT-SPLIT", 10, {{"Shed", "S1", 3}, {"Yard", "S2", 2}});
  const CSerialLocationList list = StockByLocation(static_cast<CProduct&>(*split));
  // Fatal, since the lines below index the rows and would read past the end of a shorter list.
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0].key, "Shed");
  EXPECT_DOUBLE_EQ(list.rows[0].total, 3);
  EXPECT_EQ(list.rows[1].key, "Yard");
  EXPECT_DOUBLE_EQ(list.rows[1].total, 2);
  EXPECT_EQ(list.rows[2].Text(0), "Default");
  // 10 on hand less 3 at Shed and 2 at Yard.
  EXPECT_DOUBLE_EQ(list.rows[2].total, 5);

  // Fully held, and two records at one location: one row each, Default 0.
  OwnedRecord held = Item("WT-HELD", 5, {{"Shed", "B1", 2}, {"Shed", "B2", 3}});
  const CSerialLocationList full = StockByLocation(static_cast<CProduct&>(*held));
  ASSERT_EQ(full.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(full.rows[0].total, 5);
  EXPECT_EQ(full.rows[1].key, "");
  EXPECT_DOUBLE_EQ(full.rows[1].total, 0);
  // The last row's total is 0, and it must still show as some text and not as a blank.
  EXPECT_FALSE(Shown(static_cast<CProduct&>(*held)).back().second.empty());
}

// Counts two records, recounts one of them, then tries a record of another item and an unknown
// item code. The item's total must follow the latest count of each record.
TEST_F(ItemStockTest, StocktakeCountsAddTheirDifferenceToTheItem) {
  OwnedRecord counted = Item("WT-COUNT", 6, {{"Shed", "B1", 2}, {"Yard", "B2", 4}});
  OwnedRecord other = Item("WT-OTHER", 1, {{"Shed", "B9", 1}});
  // Each Inventory record by its SequenceNumber, as the item window names them.
  auto sequences = [](CRecord& item) {
    // Declared before serial, which borrows it, so the selection outlives the record that reads
    // through it.
    Owned<CSelection> inventory = static_cast<CProduct&>(item).InventoryRecords();
    OwnedRecord serial(NewRecordForTable(kInventoryTable));
    serial->AttachSelection(inventory.get());
    std::vector<std::uint32_t> numbers;
    for (std::int32_t i = 0; i < inventory->Count(); ++i)
      if (serial->LoadAt(i)) numbers.push_back(RawField32(*serial, InventoryFields::SequenceNumber));
    return numbers;
  };
  const std::vector<std::uint32_t> held = sequences(*counted), elsewhere = sequences(*other);
  ASSERT_EQ(held.size(), 2u);
  ASSERT_EQ(elsewhere.size(), 1u);
  // The total expected below comes from the differences: 0 + 3 = 3, then + 5 = 8, then the recount
  // of the first record from 3 to 1 takes off 2 and leaves 6. Adding the counts outright would
  // give 9.
  EXPECT_TRUE(CommitStocktakeCount("WT-COUNT", held[0], 3));
  EXPECT_TRUE(CommitStocktakeCount("WT-COUNT", held[1], 5));
  EXPECT_TRUE(CommitStocktakeCount("WT-COUNT", held[0], 1));  // a second count replaces the first
  // The sequence number exists, but the search covers only the records of WT-COUNT, so it finds no
  // match.
  EXPECT_FALSE(CommitStocktakeCount("WT-COUNT", elsewhere[0], 1)) << "another item's record";
  // No item has this code, so the call ends before it looks at any Inventory record.
  EXPECT_FALSE(CommitStocktakeCount("WT-NONE", held[0], 1));
  // Looked up anew, because counted was loaded before the counts were entered and would show the
  // old values.
  Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, "WT-COUNT");
  EXPECT_DOUBLE_EQ(item->GetNumber(ProductFields::StockTakeNewQty), 6);
  Owned<CSelection> inventory = static_cast<CProduct&>(*item).InventoryRecords();
  OwnedRecord serial(NewRecordForTable(kInventoryTable));
  serial->AttachSelection(inventory.get());
  // Position 0 is the record that held[0] names, as the helper above walked the records in the
  // same order. It must hold the second count, 1.
  ASSERT_TRUE(serial->LoadAt(0));
  EXPECT_DOUBLE_EQ(serial->GetNumber(InventoryFields::StockTakeNewQty), 1);
  // The refused call that named this item's record must not have changed its total.
  Owned<CRecord> untouched = posting_books::FindByText(kProductTable, ProductFields::Code, "WT-OTHER");
  EXPECT_DOUBLE_EQ(untouched->GetNumber(ProductFields::StockTakeNewQty), 0);
}

// Two additions for B7 at Shed merge into 2.5 + 1 = 3.5, while B7 without a location keeps a
// separate key that ends in the tab. That makes three rows from four additions. A pair never added
// and a null list both read as 0.
TEST(SerialLocationListTest, QuantitiesInUseByIdentifierAndLocation) {
  CSerialLocationList inUse;
  inUse.AddSerial("S1", "Shed", 1);
  inUse.AddSerial("B7", "Shed", 2.5);
  inUse.AddSerial("B7", "Shed", 1);
  inUse.AddSerial("B7", "", 4);
  EXPECT_DOUBLE_EQ(CSerialLocationList::QuantityOf(&inUse, "B7", "Shed"), 3.5);
  EXPECT_DOUBLE_EQ(CSerialLocationList::QuantityOf(&inUse, "B7", ""), 4);
  EXPECT_DOUBLE_EQ(CSerialLocationList::QuantityOf(&inUse, "S1", "Yard"), 0);
  EXPECT_DOUBLE_EQ(CSerialLocationList::QuantityOf(nullptr, "S1", "Shed"), 0);
  EXPECT_EQ(inUse.rows.size(), 3u);
}

// In the first case the item holds no stock, so only the stocktake can refuse it. The next two
// change the switch in either direction with stock held, the two after that do so without stock,
// and the last holds stock but changes nothing.
TEST(TrackingSwitchTest, TrackingChangesOnlyWithoutStockAndOutsideAStocktake) {
  struct Case {
    bool stocktake, stored, now, holds;
    const char* refusal;
  } cases[] = {
      {true, false, true, false, "Cannot enable serial tracking while stocktake is active"},
      {false, true, false, true, "To turn off tracking, please remove items from stock first."},
      {false, false, true, true, "To turn on tracking, please remove items from stock first."},
      {false, false, true, false, ""},
      {false, true, false, false, ""},
      {false, true, true, true, ""},  // unchanged
  };
  // The four flags are printed on failure, which tells the cases apart: 0011 is the one that turns
  // tracking on with stock held.
  for (const Case& c : cases)
    EXPECT_EQ(TrackingChangeRefusal(c.stocktake, c.stored, c.now, c.holds), c.refusal)
        << c.stocktake << c.stored << c.now << c.holds;
}

}  // namespace
