// Posting effects on items over real Product, Inventory, Name and Message records: stock
// moved by location and serial number, purchase costs and kept buy prices, revaluation,
// the stock valuation with its zero rule and reorder reminders.
#include "accounting/stock_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "accounting/posting_services.h"
#include "accounting/posting_test_util.h"
#include "accounting/system_lines.h"
#include "foundation/dates.h"
#include "foundation/string_table.h"
#include "records/product.h"
#include "records/record_test_util.h"

namespace {

using namespace posting_books;

// Document settings that a test can flip between calls. Locations start in use, so lines of
// untracked stocked items reach Inventory records until a test turns that off.
class StockServices : public MPostingServices {
 public:
  bool KeepsEmptyStockRecords() override { return keepEmpty; }
  bool StockLocationsInUse() override { return locations; }
  bool IsReadOnly() override { return readOnly; }
  bool keepEmpty = false;
  bool locations = true;
  bool readOnly = false;
};

// Values go by position: {"FALLS", flags, 1, 8, 80, 5} means a conversion of 1, 8 on hand worth 80
// and a reorder level of 5. Trailing values left out take the constructor's defaults.
struct SItem {
  SItem(std::string code_, std::uint32_t flags_ = kProductStocked, double conversion_ = 1, double onHand_ = 0,
        double value_ = 0, double reorderLevel_ = 0, double buyPrice_ = 0, std::string supplier_ = "",
        std::string partNumber_ = "")
      : code(std::move(code_)), flags(flags_), conversion(conversion_), onHand(onHand_), value(value_),
        reorderLevel(reorderLevel_), buyPrice(buyPrice_), supplier(std::move(supplier_)),
        partNumber(std::move(partNumber_)) {}
  std::string code;
  std::uint32_t flags = kProductStocked;
  double conversion = 1;
  double onHand = 0;
  double value = 0;
  double reorderLevel = 0;
  double buyPrice = 0;
  std::string supplier;
  std::string partNumber;
};

// Each test gets its own fixture object, so services starts from its defaults. Items are written
// because the posting code looks them up by code; transactions and lines are passed as unwritten
// records.
class StockEffectsTest : public record_test::RecordDatabaseTest {
 protected:
  StockEffectsTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // The posting code keeps using this pointer until TearDown clears it, which must happen before
    // the fixture is destroyed.
    SetPostingServices(&services);
  }
  void TearDown() override {
    // Every record lock ended with its write.
    EXPECT_EQ(gSession->depth, 0);
    SetPostingServices(nullptr);
    RecordDatabaseTest::TearDown();
  }

  static std::uint32_t AddItem(const SItem& spec) {
    Owned<CRecord> item = NewRecord(kProductTable);
    SetTextField(*item, ProductFields::Code, spec.code);
    SetTextField(*item, ProductFields::Description, spec.code + " item");
    SetField32(*item, ProductFields::Flags, spec.flags);
    SetDoubleField(*item, ProductFields::ConversionFactor, spec.conversion);
    SetDoubleField(*item, ProductFields::StockOnHand, spec.onHand);
    SetDoubleField(*item, ProductFields::StockValue, spec.value);
    SetDoubleField(*item, ProductFields::ReorderLevel, spec.reorderLevel);
    SetDoubleField(*item, ProductFields::BuyPrice, spec.buyPrice);
    SetTextField(*item, ProductFields::Supplier, spec.supplier);
    SetTextField(*item, ProductFields::SuppliersCode, spec.partNumber);
    EXPECT_EQ(item->Write(), noErr);
    // Inventory records refer to their item by this number, so it is what Held and
    // AdjustStockAtLocation take.
    return item->Selection()->CurrentSequenceNumber();
  }
  // Looks the item up again on each call, so the checks see what was written and not a record left
  // in memory.
  static Owned<CRecord> Item(const std::string& code) { return FindByText(kProductTable, ProductFields::Code, code); }
  static double ItemFigure(const std::string& code, std::int16_t field) { return Item(code)->GetNumber(field); }

  // Bits 8 to 10 of flags give the journal kind, so 7 << 8 makes a revaluation.
  static Owned<CRecord> Transaction(const std::string& type, std::uint32_t flags = 0) {
    Owned<CRecord> trans = NewRecord(kTransactionTable);
    SetTextField(*trans, TransactionFields::Type, type);
    SetField32(*trans, TransactionFields::Flags, flags);
    return trans;
  }
  // The net comes from debit and credit and is independent of cost, so a test can make the two
  // disagree and see which one is used.
  static Owned<CRecord> Line(const std::string& code, double quantity, double debit, double credit,
                             double cost = 0, const std::string& location = "MAIN", const std::string& serial = "") {
    Owned<CRecord> line = NewRecord(kDetailTable);
    SetTextField(*line, DetailFields::StockCode, code);
    SetDoubleField(*line, DetailFields::StockQty, quantity);
    SetMoneyField(*line, DetailFields::Debit, debit);
    SetMoneyField(*line, DetailFields::Credit, credit);
    SetDoubleField(*line, DetailFields::CostPrice, cost);
    SetTextField(*line, DetailFields::StockLocation, location);
    SetTextField(*line, DetailFields::SerialNumber, serial);
    // Leaves kDetailNoStockMovement clear, so these lines move stock.
    SetField16(*line, DetailFields::Flags, 0);
    return line;
  }
  // The Qty of the item's Inventory records (count of them in records).
  static double Held(std::uint32_t productSeq, int* records = nullptr) {
    Owned<CRecord> inventory = NewRecord(kInventoryTable);
    CSelection* found = inventory->Selection();
    found->Search(kSearchNew, InventoryFields::ProductSeq, kRelationEqual, std::intptr_t(productSeq));
    double sum = 0;
    // Adds up all locations and identifiers of the item. A test that cares where the stock lies
    // must also check the number of records or find the record itself.
    for (found->GoToFirst(); !found->EndSelection(); found->NextRecord()) {
      inventory->ReadCurrent();
      sum += inventory->GetNumber(InventoryFields::Qty);
    }
    if (records) *records = found->Count();
    return sum;
  }

  StockServices services;
};

TEST_F(StockEffectsTest, PurchasesMoveStockUnitsAndSetTheUnitCost) {
  // A conversion of 0.5 turns 1 bought into 2 in stock. The buy price of 99 shows whether a
  // purchase replaces it.
  const std::uint32_t boxes = AddItem({"BOX", kProductStocked, 0.5, 0, 0, 0, 99});
  AddItem({"KEEP", kProductStocked | kItemKeepBuyPrice, 1, 0, 0, 0, 99});
  Owned<CRecord> bill = Transaction("CI");
  // Two boxes at 15.00 with a net of 30.00: four stock units of 7.50.
  PostItemLine(*bill, *Line("BOX", 2, 30, 0, 15));
  EXPECT_DOUBLE_EQ(Held(boxes), 4);
  EXPECT_DOUBLE_EQ(ItemFigure("BOX", ProductFields::CostPrice), 7.5);
  EXPECT_DOUBLE_EQ(ItemFigure("BOX", ProductFields::BuyPrice), 15);
  // The net gives 20 / 4 = 5 while the line's cost is 6, so a CostPrice of 5 shows that the net
  // was used.
  PostItemLine(*bill, *Line("KEEP", 4, 20, 0, 6));
  EXPECT_DOUBLE_EQ(ItemFigure("KEEP", ProductFields::CostPrice), 5);
  EXPECT_DOUBLE_EQ(ItemFigure("KEEP", ProductFields::BuyPrice), 99);
  // A credit note returns stock without touching the prices.
  PostItemLine(*bill, *Line("BOX", -1, 0, 15, 15));
  // -1 at a conversion of 0.5 takes out 2 stock units: 4 - 2 = 2.
  EXPECT_DOUBLE_EQ(Held(boxes), 2);
  EXPECT_DOUBLE_EQ(ItemFigure("BOX", ProductFields::CostPrice), 7.5);
  EXPECT_DOUBLE_EQ(ItemFigure("BOX", ProductFields::BuyPrice), 15);
}

TEST_F(StockEffectsTest, SalesEmptyLocationsAndCountedItemsKeepCounts) {
  const std::uint32_t item = AddItem({"CUP"});
  Str255 main = {0};
  CToPStr("MAIN", main);
  // Puts 2 at MAIN directly, without a purchase line, so the two sales of 1 end exactly at zero.
  AdjustStockAtLocation(item, nullptr, main, 0, 2);
  Owned<CRecord> sale = Transaction("DI");
  int records = 0;
  PostItemLine(*sale, *Line("CUP", 1, 0, 10));
  EXPECT_DOUBLE_EQ(Held(item, &records), 1);
  PostItemLine(*sale, *Line("CUP", 1, 0, 10));
  EXPECT_DOUBLE_EQ(Held(item, &records), 0);
  EXPECT_EQ(records, 0) << "the empty record is deleted";
  services.keepEmpty = true;
  // The first record was deleted, so this return makes a new one holding 1. The next sale brings
  // that to 0, where it now stays.
  PostItemLine(*sale, *Line("CUP", -1, 10, 0));
  PostItemLine(*sale, *Line("CUP", 1, 0, 10));
  Held(item, &records);
  EXPECT_EQ(records, 1) << "kept when the document keeps empty records";
  // Without locations only tracked items have Inventory records; a counted item counts.
  services.locations = false;
  const std::uint32_t plain = AddItem({"PLAIN"});
  PostItemLine(*sale, *Line("PLAIN", 1, 0, 10));
  EXPECT_DOUBLE_EQ(Held(plain, &records), 0);
  EXPECT_EQ(records, 0);
  const std::uint32_t serial = AddItem({"SER", kProductStocked | kProductSerialTracked});
  // Tracking alone is enough here: locations are off and the line's location is empty, yet S-1
  // gets an Inventory record.
  PostItemLine(*Transaction("CI"), *Line("SER", 1, 50, 0, 50, "", "S-1"));
  Owned<CRecord> inventory = FindByText(kInventoryTable, InventoryFields::Identifier, "S-1");
  EXPECT_EQ(inventory->Selection()->Count(), 1);
  EXPECT_EQ(Held(serial), 1);
  AddItem({"COUNTED", kProductCountedStock});
  // A journal's quantity keeps its sign, so 3 raises the count by 3; on a sale it would lower it.
  PostItemLine(*Transaction("JN"), *Line("COUNTED", 3, 0, 0));
  EXPECT_DOUBLE_EQ(ItemFigure("COUNTED", ProductFields::Count), 3);
}

TEST_F(StockEffectsTest, ARevaluationValuesTheStockOnHandAtTheNewCost) {
  AddItem({"GEM", kProductStocked, 1, 4, 40});
  // Quantity 0 leaves the 4 on hand alone. The new value is 4 x 12 = 48, the old 40 plus the 8
  // debited.
  PostItemLine(*Transaction("JN", 7 << 8), *Line("GEM", 0, 8, 0, 12));
  EXPECT_DOUBLE_EQ(ItemFigure("GEM", ProductFields::StockValue), 48);
  EXPECT_DOUBLE_EQ(ItemFigure("GEM", ProductFields::CostPrice), 12);
}

TEST_F(StockEffectsTest, ValuationWritesTheNewFiguresAndCollectsReorders) {
  // FALLS starts above its level of 5 and LOW exactly on it, so of these two only FALLS can cross
  // it. DUST is there for the zero rule.
  AddItem({"FALLS", kProductStocked | kItemWarnAtReorder, 1, 8, 80, 5});
  AddItem({"LOW", kProductStocked | kItemWarnAtReorder, 1, 5, 50, 5});
  AddItem({"DUST", kProductStocked, 1, 1, 12});
  CStringTable table(kStockKeyWidth, kStockValueWidth);
  auto add = [&](const std::string& key, double value, double onHand, double unitCost, double takenOut) {
    unsigned char keyBytes[kStockKeyWidth] = {0};
    CToPStr(key.c_str(), keyBytes, kStockKeyWidth - 1);
    // The order is value, on hand, unit cost, taken out. ValueStock does not use the last three
    // figures, so they stay 0.
    double figures[7] = {value, onHand, unitCost, takenOut, 0, 0, 0};
    table.Append(keyBytes, figures);
  };
  add("FALLS", 50, 5, 10, 3);
  add("LOW", 30, 3, 10, 2);
  // 0.0004 is under the zero limit of 0.0005, so the value of 12 must go as well.
  add("DUST", 12, 0.0004, 0, 1);
  // This entry of one location must be passed over: no item has this key as its code, so looking
  // it up would fail the valuation.
  add("FALLS\tBACK", 999, 999, 999, 0);
  ReorderList reorder;
  ValueStock(*Transaction("DI"), table, reorder);
  ASSERT_EQ(reorder.size(), 1u);
  // The list holds slots, which need not equal the sequence numbers that AddItem returns.
  EXPECT_EQ(std::uint32_t(reorder[0]), Item("FALLS")->Selection()->CurrentSlot());
  EXPECT_DOUBLE_EQ(ItemFigure("FALLS", ProductFields::StockOnHand), 5);
  EXPECT_DOUBLE_EQ(ItemFigure("FALLS", ProductFields::StockValue), 50);
  EXPECT_DOUBLE_EQ(ItemFigure("LOW", ProductFields::StockOnHand), 3);
  EXPECT_DOUBLE_EQ(ItemFigure("DUST", ProductFields::StockOnHand), 0);
  EXPECT_DOUBLE_EQ(ItemFigure("DUST", ProductFields::StockValue), 0);
  // A journal that takes nothing out sets the cost from the valuation.
  CStringTable added(kStockKeyWidth, kStockValueWidth);
  unsigned char key[kStockKeyWidth] = {0};
  CToPStr("LOW", key, kStockKeyWidth - 1);
  // Taken out is 0, which together with the type JN lets the unit cost of 10 reach CostPrice.
  // Stock rises from 3 to 6, so no reorder is added.
  double figures[7] = {60, 6, 10, 0, 0, 0, 0};
  added.Append(key, figures);
  ValueStock(*Transaction("JN"), added, reorder);
  EXPECT_DOUBLE_EQ(ItemFigure("LOW", ProductFields::CostPrice), 10);
}

TEST_F(StockEffectsTest, ReorderRemindersNameTheSupplier) {
  Owned<CRecord> name = NewRecord(kNameTable);
  SetTextField(*name, NameFields::Code, "SUP");
  SetTextField(*name, NameFields::Name, "Supplies Ltd");
  SetTextField(*name, NameFields::Phone, "555 0101");
  name->Write();
  // Neither item has the reorder flag or a level: the text depends on the item's fields, and the
  // messages on the list passed in.
  AddItem({"A", kProductStocked, 1, 0, 0, 0, 0, "SUP", "P-7"});
  AddItem({"B"});
  EXPECT_EQ(ReorderReminderText(*Item("A")),
            "Reorder A (A item). Usu. supplier is Supplies Ltd, Ph. 555 0101. Their part no. is P-7");
  EXPECT_EQ(ReorderReminderText(*Item("B")), "Reorder B (B item)");
  const ReorderList reorder{std::int32_t(Item("A")->Selection()->CurrentSlot())};
  services.readOnly = true;
  PostReorderReminders(reorder);
  Owned<CRecord> message = NewRecord(kMessageTable);
  message->Selection()->SelectAll();
  EXPECT_EQ(message->Selection()->Count(), 0);
  services.readOnly = false;
  PostReorderReminders(reorder);
  message->Selection()->SelectAll();
  ASSERT_EQ(message->Selection()->Count(), 1);
  message->Selection()->GoToFirst();
  message->ReadCurrent();
  EXPECT_EQ(message->GetFieldString(MessageFields::Message).substr(0, 10), "Reorder A ");
  const Date1904 today = DateToday();
  EXPECT_EQ(RawField32(*message, MessageFields::NextDate), today);
  std::uint8_t once = 0;
  message->GetRawField(MessageFields::Once, &once);
  EXPECT_EQ(once, 1);
  std::uint8_t day = 0;
  message->GetRawField(MessageFields::Day, &day);
  EXPECT_EQ(day, DateDay(today));
  // Starts at 1, so the check also fails if the field is not read at all.
  std::uint8_t monthly = 1;
  message->GetRawField(MessageFields::NMonthly, &monthly);
  EXPECT_EQ(monthly, 0);
}

// Stock posted at a location is the stock the item reads back there, its stocktake count
// lands on the same record, and the record keeps the item from being deleted, although the
// item's slot is not its SequenceNumber: a deleted item's slot goes to the next item,
// sequence numbers never come back.
TEST_F(StockEffectsTest, AnItemsInventoryRecordsFollowItsSequenceNumberNotItsSlot) {
  // Items ask their own services object, apart from the posting one. Both say here that locations
  // are in use.
  class LocationsInUse : public MProductServices {
    bool StockLocationsInUse() override { return true; }
  } products;
  SetProductServices(&products);
  AddItem({"GONE"});
  Owned<CRecord> gone = Item("GONE");
  ASSERT_EQ(gone->Selection()->DeleteRecord(), noErr);
  const std::uint32_t sequence = AddItem({"NEW"});
  Owned<CRecord> record = Item("NEW");
  auto& item = static_cast<CProduct&>(*record);
  // With equal numbers a link by slot would pass unnoticed, so the test stops here if they do not
  // differ.
  ASSERT_NE(item.Selection()->CurrentSlot(), sequence) << "the slot of the deleted item was not reused";
  EXPECT_EQ(item.InventoryLink(), sequence);

  Owned<CRecord> bill = Transaction("CI");
  PostItemLine(*bill, *Line("NEW", 5, 50, 0, 10, "MAIN"));
  int records = 0;
  EXPECT_DOUBLE_EQ(Held(sequence, &records), 5);
  // Pascal strings: the first byte is the length, 4 for MAIN and 0 for the empty identifier.
  const Str255 main = {4, 'M', 'A', 'I', 'N'}, none = {0};
  EXPECT_DOUBLE_EQ(item.StockForLocation(main), 5);
  EXPECT_FALSE(item.CanDelete());

  // NEW is untracked, so its purchase left no identifier on the record, and the count must be
  // entered under the empty one to meet it.
  ASSERT_TRUE(item.SetStocktakeQuantity(7, main, none));
  Held(sequence, &records);
  EXPECT_EQ(records, 1);  // the counted record is the one the stock went to
  EXPECT_DOUBLE_EQ(item.StocktakeNewQtyForLocation(main, none), 7);
  // products is local to this test, so the pointer to it must be cleared before it goes out of
  // scope.
  SetProductServices(nullptr);
}

}  // namespace
