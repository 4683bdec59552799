// The stocktake over a real record database: the snapshot, then counted levels turned into
// increases and decreases journals that post and keep the stock values in agreement with
// the stock account; serial-tracked differences one unit a line; journals cut into chunks.
#include "accounting/stocktake_journals.h"

#include <gtest/gtest.h>

#include <set>

#include "accounting/stock_books_test_util.h"
#include "foundation/log.h"
#include "records/log_record.h"
#include "storage/session.h"

namespace {

using namespace stock_books;

// Works through stored records: Count plays the person counting by changing only StockTakeNewQty,
// and Commit then runs over the whole product table. Items a test leaves uncounted are therefore
// part of each commit too.
class StocktakeTest : public StockBooksTest {
 protected:
  static void Count(const std::string& code, double counted) {
    Owned<CRecord> item = FindByText(kProductTable, ProductFields::Code, code);
    item->ReadLocked();
    SetDoubleField(*item, ProductFields::StockTakeNewQty, counted);
    item->Unlock();
  }
  std::int32_t Commit() {
    Owned<CSelection> items(NewSelection(kProductTable));
    items->SelectAll();
    SStocktakeCommit commit;
    commit.date = SaleDate();
    commit.period = kPeriod;
    commit.adjustmentAccount = "5900";
    std::int32_t index = 0;
    const std::int32_t lines = CreateStocktakeJournals(commit, *items, index);
    // The index is passed by reference and must end just past the last item, which shows that the
    // whole selection was walked.
    EXPECT_EQ(index, items->Count());
    return lines;
  }
  // The item lines (those with a StockCode) of a journal.
  static std::vector<std::string> ItemLineSerials(std::int32_t journal) {
    Owned<CRecord> line = NewRecord(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, journal);
    std::vector<std::string> serials;
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      line->LoadAt(i);
      Str255 code = {0}, serial = {0};
      line->GetShortFieldText(DetailFields::StockCode, code, 255);
      line->GetShortFieldText(DetailFields::SerialNumber, serial, 255);
      // The balancing line has no StockCode, so its empty serial number stays out of the list.
      if (code[0]) serials.push_back(PStrToString(serial));
    }
    return serials;
  }
};

TEST_F(StocktakeTest, CountsAboveAndBelowBecomeTheirJournals) {
  AddItem("UP", kProductStocked, 10, 50);
  AddItem("DOWN", kProductStocked, 10, 30);
  AddItem("SAME", kProductStocked, 4, 8);
  PostOpeningStock();
  CLog log;
  // This entry is what the journals' TheirRef points to. Without it the reference would be empty
  // and the check on it below would fail.
  ASSERT_EQ(log.AddEntry(MakeFourCharCode("stok")), noErr);
  // Has to run after the opening stock is posted and before any Count, because it overwrites
  // StockTakeNewQty with the stock on hand.
  SnapshotStocktake();
  // The opening value of 50 over 10 units.
  EXPECT_DOUBLE_EQ(ItemFigure("UP", ProductFields::StockTakeValue), 5);
  Count("UP", 12);
  Count("DOWN", 7);
  // One line for UP and one for DOWN; SAME was not counted, so its difference is zero.
  EXPECT_EQ(Commit(), 2);

  const std::vector<std::int32_t> increases = JournalsDescribed("Stocktake (increases)");
  const std::vector<std::int32_t> decreases = JournalsDescribed("Stocktake (decreases)");
  ASSERT_EQ(increases.size(), 1u);
  ASSERT_EQ(decreases.size(), 1u);
  for (std::int32_t journal : {increases[0], decreases[0]}) {
    EXPECT_TRUE(IsPosted(journal));
    EXPECT_EQ(LineCount(journal), 2);  // the item and the balancing line
    EXPECT_EQ(TransactionText(journal, TransactionFields::OurRef).substr(0, 2), "JT");
    EXPECT_FALSE(TransactionText(journal, TransactionFields::TheirRef).empty());
  }
  EXPECT_DOUBLE_EQ(ItemFigure("UP", ProductFields::StockOnHand), 12);
  // 12 units at 5. DOWN below keeps 7 units at 3, which is 21.
  EXPECT_NEAR(ItemFigure("UP", ProductFields::StockValue), 60, 0.005);
  EXPECT_DOUBLE_EQ(ItemFigure("DOWN", ProductFields::StockOnHand), 7);
  EXPECT_NEAR(ItemFigure("DOWN", ProductFields::StockValue), 21, 0.005);
  // The increase of 2 units at 5 puts -10 on the adjustment account, and the decrease of 3 units
  // at 3 puts 9 there.
  EXPECT_NEAR(LedgerBalance("5900-", kPeriod), -10 + 9, 0.005);
  ExpectStockAgreesWithTheBooks();
  // Committing again without a new count makes nothing.
  EXPECT_EQ(Commit(), 0);
  EXPECT_EQ(JournalsDescribed("Stocktake (increases)").size(), 1u);
}

TEST_F(StocktakeTest, SerialTrackedUnitsGetALineAndANumberEach) {
  AddItem("SN", kProductStocked | kProductSerialTracked, 0, 0);
  Owned<CRecord> item = FindByText(kProductTable, ProductFields::Code, "SN");
  item->ReadLocked();
  // No snapshot is taken in this test, so the unit value and the count are set by hand.
  SetDoubleField(*item, ProductFields::StockTakeValue, 7);
  SetDoubleField(*item, ProductFields::StockTakeNewQty, 3);
  item->Unlock();
  EXPECT_EQ(Commit(), 3);
  const std::vector<std::int32_t> increases = JournalsDescribed("Stocktake (increases)");
  ASSERT_EQ(increases.size(), 1u);
  const std::vector<std::string> serials = ItemLineSerials(increases[0]);
  EXPECT_EQ(serials.size(), 3u);
  // A set drops duplicates, so three entries left means that each unit received its own number.
  EXPECT_EQ(std::set<std::string>(serials.begin(), serials.end()).size(), 3u);
  EXPECT_DOUBLE_EQ(ItemFigure("SN", ProductFields::StockOnHand), 3);
  ExpectStockAgreesWithTheBooks();
  // A fraction of a serial-tracked unit makes no line of its own and is reported.
  item = FindByText(kProductTable, ProductFields::Code, "SN");
  item->ReadLocked();
  // The first commit moved the starting quantity to 3, so the difference is now 1.5: one line of
  // one unit, and 0.5 logged and left out.
  SetDoubleField(*item, ProductFields::StockTakeNewQty, 4.5);
  item->Unlock();
  EXPECT_EQ(Commit(), 1);
  EXPECT_NE(GetLastMessage().find("not a whole number of serial-tracked units"), std::string::npos);
  // The 3 units from before plus the single whole unit, not the 4.5 that was counted.
  EXPECT_DOUBLE_EQ(ItemFigure("SN", ProductFields::StockOnHand), 4);
}

TEST_F(StocktakeTest, StartingInventoryTurnsTheCountIntoStock) {
  AddItem("BOX", kProductStocked, 0, 0);
  Owned<CRecord> item = FindByText(kProductTable, ProductFields::Code, "BOX");
  item->ReadLocked();
  // With nothing on hand, inventory mode takes its quantity from Count rather than from the
  // stocktake fields.
  SetDoubleField(*item, ProductFields::Count, 6);
  SetDoubleField(*item, ProductFields::CostPrice, 2.5);
  item->Unlock();
  Owned<CSelection> items(NewSelection(kProductTable));
  items->SelectAll();
  // Filled by position, so the values must follow the field order of SStocktakeCommit; the leading
  // true is inventoryMode.
  SStocktakeCommit commit{true, SaleDate(), kPeriod, "5900"};
  std::int32_t index = 0;
  EXPECT_EQ(CreateStocktakeJournals(commit, *items, index), 1);
  const std::vector<std::int32_t> started = JournalsDescribed("Start inventory");
  ASSERT_EQ(started.size(), 1u);
  // Inventory mode marks its references with S, where an ordinary stocktake uses T.
  EXPECT_EQ(TransactionText(started[0], TransactionFields::OurRef).substr(0, 2), "JS");
  EXPECT_DOUBLE_EQ(ItemFigure("BOX", ProductFields::StockOnHand), 6);
  // The count has become stock, so the commit clears it.
  EXPECT_DOUBLE_EQ(ItemFigure("BOX", ProductFields::Count), 0);
  // 6 units at the cost price of 2.5.
  EXPECT_NEAR(ItemFigure("BOX", ProductFields::StockValue), 15, 0.005);
  ExpectStockAgreesWithTheBooks();
}

// 20,000 increases: chunks of 9,999, 9,999 and 2 item lines, each balanced and posted.
TEST_F(StocktakeTest, TwentyThousandIncreasesMakeThreeJournals) {
  // Durability is not what this case is about: the journal is not synced to the disk.
  struct StUnsynced {
    StUnsynced() { SetJournalSync([](int) { return 0; }); }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test early;
    // later tests would otherwise run with syncing still switched off.
    ~StUnsynced() { SetJournalSync(nullptr); }
  } unsynced;
  for (int i = 0; i < 20000; ++i) AddItem("I" + std::to_string(i), kProductStocked, 0, 0);
  Owned<CSelection> items(NewSelection(kProductTable));
  items->SelectAll();
  Owned<CRecord> item(NewRecordForTable(kProductTable));
  item->AttachSelection(items.get());
  // Steps through the selection by position instead of calling Count, which would look up each of
  // the 20,000 items by its code.
  for (std::int32_t i = 0; i < items->Count(); ++i) {
    items->SetCursor(i);
    item->ReadLocked();
    SetDoubleField(*item, ProductFields::StockTakeValue, 1.25);
    SetDoubleField(*item, ProductFields::StockTakeNewQty, 2);
    item->Unlock();
  }
  EXPECT_EQ(Commit(), 20000);
  const std::vector<std::int32_t> journals = JournalsDescribed("Stocktake (increases)");
  ASSERT_EQ(journals.size(), 3u);
  std::multiset<std::int32_t> sizes;
  for (std::int32_t journal : journals) {
    EXPECT_TRUE(IsPosted(journal));
    sizes.insert(LineCount(journal));
  }
  // Each size includes the balancing line: 9999 + 1 twice, and 2 + 1. A multiset keeps the equal
  // sizes and ignores the order in which the journals are found.
  EXPECT_EQ(sizes, (std::multiset<std::int32_t>{3, 10000, 10000}));
  // 20,000 items with 2 units each at 1.25.
  EXPECT_NEAR(LedgerBalance("1300-", kPeriod), 50000, 0.005);
  ExpectStockAgreesWithTheBooks();
}

}  // namespace
