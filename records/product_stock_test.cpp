/*
 * Runs the stock figures of CProduct against a real document and compares them with sums worked
 * out by hand. The fixture writes one item with code W, and its helpers add Inventory records and
 * transactions whose lines carry that code, so a test builds the stock situation it needs and then
 * asks the item. Many expectations are spelled as arithmetic, which lets a maintainer match each
 * term to a record written above it. Unposted lines are kept between calls, so the teardown drops
 * them before the document goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// Locations start switched on; a test that needs an item without them clears the member while it
// runs.
class LocationServices : public MProductServices {
 public:
  bool StockLocationsInUse() override { return locations; }
  bool locations = true;
};

// One detail line of a transaction.
struct Line {
  double stockQty = 0, backorderQty = 0, orderQty = 0, prevShipQty = 0;
  std::string location = {}, serial = {};
};

// An item "W" with Inventory records, transactions and their lines in a real document.
class ProductStockTest : public RecordDatabaseTest {
 protected:
  ProductStockTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    // The document has to exist before a record is created or written, and the services have to be
    // set before the item asks them whether locations are in use.
    RecordDatabaseTest::SetUp();
    SetProductServices(&services);
    product.reset(static_cast<CProduct*>(NewRecordForTable(kProductTable)));
    product->AttachSelection(NewSelection(kProductTable));
    product->ownsSelection = 1;
    product->Clear();
    SetText(*product, ProductFields::Code, "W");
    ASSERT_EQ(product->Write(), noErr);
  }
  void TearDown() override {
    ForgetUnpostedStockLines();  // as the document's close does
    // The item goes before the base teardown because it holds a selection on the document, and the
    // services pointer is cleared because services dies with the fixture.
    product.reset();
    SetProductServices(nullptr);
    RecordDatabaseTest::TearDown();
  }

  void Inventory(const std::string& location, const std::string& identifier, double qty, double counted) {
    Owned<CRecord> row = Attached(NewRecordForTable, kInventoryTable);
    // Ties the record to the item by its sequence number, which is available because SetUp has
    // already written the item.
    SetField32(*row, InventoryFields::ProductSeq, product->InventoryLink());
    SetText(*row, InventoryFields::Location, location);
    SetText(*row, InventoryFields::Identifier, identifier);
    SetDoubleField(*row, InventoryFields::Qty, qty);
    SetDoubleField(*row, InventoryFields::StockTakeNewQty, counted);
    ASSERT_EQ(row->Write(), noErr);
  }
  // A transaction of the type and status (flags: its Flags field) with lines of item W;
  // answers its SequenceNumber.
  std::uint32_t Transaction(const std::string& type, const std::string& status, const std::vector<Line>& lines,
                            std::uint32_t flags = 0) {
    Owned<CRecord> transaction = Attached(NewRecordForTable, kTransactionTable);
    SetText(*transaction, TransactionFields::Type, type);
    SetText(*transaction, TransactionFields::Status, status);
    SetField32(*transaction, TransactionFields::Flags, flags);
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that answers one. A failed write is reported and the helper goes on.
    EXPECT_EQ(transaction->Write(), noErr);
    // The number is taken after the write; ParentSeq of each line below is set to it, which is how
    // a line is traced back to its transaction.
    const std::uint32_t sequence = transaction->Selection()->CurrentSequenceNumber();
    for (const Line& line : lines) {
      Owned<CRecord> detail = Attached(NewRecordForTable, kDetailTable);
      SetField32(*detail, DetailFields::ParentSeq, sequence);
      SetText(*detail, DetailFields::StockCode, "W");
      SetText(*detail, DetailFields::StockLocation, line.location);
      SetText(*detail, DetailFields::SerialNumber, line.serial);
      SetDoubleField(*detail, DetailFields::StockQty, line.stockQty);
      SetDoubleField(*detail, DetailFields::BackorderQty, line.backorderQty);
      SetDoubleField(*detail, DetailFields::OrderQty, line.orderQty);
      SetDoubleField(*detail, DetailFields::PrevShipQty, line.prevShipQty);
      EXPECT_EQ(detail->Write(), noErr);
    }
    return sequence;
  }
  void SetFlags(std::uint32_t flags) { SetField32(*product, ProductFields::Flags, flags); }

  LocationServices services;
  Owned<CProduct> product;
};

// Covers both ways the item's total is kept: by difference for a named location and by a fresh sum
// for the unnamed one.
TEST_F(ProductStockTest, StocktakeCountsByLocationKeepTheItemsTotal) {
  SetDoubleField(*product, ProductFields::StockTakeNewQty, 10);
  Inventory("B", "", 0, 3);
  Inventory("C", "", 0, 2);
  const Str255 b = {1, 'B'}, every = {1, '@'}, none = {0};
  ASSERT_TRUE(product->SetStocktakeQuantity(7, b, none));
  EXPECT_DOUBLE_EQ(product->GetNumber(ProductFields::StockTakeNewQty), 14);
  EXPECT_DOUBLE_EQ(product->StocktakeNewQtyForLocation(b, every), 7);
  EXPECT_DOUBLE_EQ(product->StocktakeNewQtyForLocation(b, none), 7);
  // The unnamed location's share: the total less what the named ones counted.
  EXPECT_DOUBLE_EQ(product->StocktakeNewQtyForLocation(none, every), 14 - 7 - 2);
  // Counting the unnamed location: its count plus the named ones'.
  ASSERT_TRUE(product->SetStocktakeQuantity(4, none, none));
  EXPECT_DOUBLE_EQ(product->GetNumber(ProductFields::StockTakeNewQty), 4 + 7 + 2);
  // Without locations the item's own figures answer.
  services.locations = false;
  // The item's total of 13 answers, although B alone was counted at 7.
  EXPECT_DOUBLE_EQ(product->StocktakeNewQtyForLocation(b, every), 13);
}

TEST_F(ProductStockTest, SerialNumbersAreRequiredExactlyForTrackedItems) {
  const Str255 b = {1, 'B'}, serial = {2, 'S', '1'}, none = {0};
  SetDoubleField(*product, ProductFields::StockTakeNewQty, 5);
  EXPECT_FALSE(product->SetStocktakeQuantity(1, b, serial));
  EXPECT_NE(GetLastMessage().find("batch# supplied for non-batch-tracked product"), std::string::npos);
  SetFlags(kProductSerialTracked);
  EXPECT_FALSE(product->SetStocktakeQuantity(1, b, none));
  EXPECT_NE(GetLastMessage().find("serial not supplied for stocktake quantity"), std::string::npos);
  // Neither of the refused calls may have moved the total.
  EXPECT_DOUBLE_EQ(product->GetNumber(ProductFields::StockTakeNewQty), 5);
  // A tracked count makes the Inventory record of its location and number, then updates it.
  ASSERT_TRUE(product->SetStocktakeQuantity(2, b, serial));
  ASSERT_TRUE(product->SetStocktakeQuantity(3, b, serial));
  // The first count adds 2, the second just its difference of 1, giving 8.
  EXPECT_DOUBLE_EQ(product->GetNumber(ProductFields::StockTakeNewQty), 5 + 2 + (3 - 2));
  EXPECT_DOUBLE_EQ(product->StocktakeNewQtyForLocation(b, serial), 3);
  Owned<CSelection> inventory(NewSelection(kInventoryTable));
  inventory->SelectAll();
  EXPECT_EQ(inventory->Count(), 1);
}

TEST_F(ProductStockTest, ABatchIsAvailableLessWhatOtherSalesOrdersHold) {
  Inventory("", "B1", 10, 0);
  Inventory("", "B2", 50, 0);
  const std::uint32_t first = Transaction("SOI", "U", {{.stockQty = 2, .backorderQty = 1, .serial = "B1"}});
  Transaction("SOI", "U", {{.stockQty = 3, .serial = "B1"}, {.stockQty = 9, .serial = "B2"}});
  Transaction("DII", "U", {{.stockQty = 4, .serial = "B1"}});  // not an order
  const std::uint32_t link = product->InventoryLink();
  const Str255 code = {1, 'W'}, b1 = {2, 'B', '1'}, none = {0}, elsewhere = {1, 'X'};
  // The first order holds 2 + 1 and the second 3 of B1; the 9 belong to B2 and the DII line is no
  // SOI, so 4 are left.
  EXPECT_DOUBLE_EQ(CProduct::AvailableStockForBatch(link, code, b1, none, 0), 10 - 3 - 3);
  EXPECT_DOUBLE_EQ(CProduct::AvailableStockForBatch(link, code, b1, none, first), 10 - 3);
  EXPECT_DOUBLE_EQ(CProduct::AvailableStockForBatch(link, code, b1, elsewhere, 0), 0);
  Inventory("", "B1", 1, 0);  // two records of the batch: nothing can be told
  EXPECT_DOUBLE_EQ(CProduct::AvailableStockForBatch(link, code, b1, none, 0), 0);
}

TEST_F(ProductStockTest, EffectiveStockCountsUnpostedLinesAndSeesNewOnes) {
  SetFlags(kProductStocked);
  SetDoubleField(*product, ProductFields::StockOnHand, 20);
  SetDoubleField(*product, ProductFields::ConversionFactor, 2);
  Transaction("SOI", "U", {{.stockQty = 2, .backorderQty = 1}});
  Transaction("POI", "U", {{.stockQty = 4}});
  Transaction("JN", "U", {{.stockQty = 5}}, 1u << 8);  // a stock journal of kind 1
  Transaction("JN", "U", {{.stockQty = 7}}, 3u << 8);  // kind 3 does not count
  Transaction("SOI", "P", {{.stockQty = 100}});         // posted
  Transaction("SOC", "U", {{.stockQty = 100}});         // an order copy
  // ConversionFactor 2 turns the 4 on the POI into 2. The kind 3 journal, the posted order and the
  // SOC line must leave the figure alone, which makes 24.
  EXPECT_DOUBLE_EQ(CProduct::EffectiveStockOnHand(product.get()), 20 - 3 + 2 + 5);
  // A line entered after the first call counts in the next one.
  Transaction("SOI", "U", {{.stockQty = 6}});
  // Writing the new order changes the Transaction and Detail tables, so the kept lines have to be
  // rebuilt for this call.
  EXPECT_DOUBLE_EQ(CProduct::EffectiveStockOnHand(product.get()), 20 - 3 + 2 + 5 - 6);
  // A counted item starts from Count; an unstocked one from nothing.
  SetFlags(kProductCountedStock);
  SetDoubleField(*product, ProductFields::Count, 8);
  // The 9 are the two unposted orders, 3 and 6.
  EXPECT_DOUBLE_EQ(CProduct::EffectiveStockOnHand(product.get()), 8 - 9 + 2 + 5);
  SetFlags(0);
  EXPECT_DOUBLE_EQ(CProduct::EffectiveStockOnHand(product.get()), -9 + 2 + 5);
  EXPECT_DOUBLE_EQ(CProduct::EffectiveStockOnHand(nullptr), 0);
}

TEST_F(ProductStockTest, OrderAwareStockKeepsTheLinesThatCount) {
  SetDoubleField(*product, ProductFields::StockOnHand, 20);
  SetDoubleField(*product, ProductFields::ConversionFactor, 2);
  Transaction("SOI", "U", {{.stockQty = 2, .backorderQty = 1, .orderQty = 3}});                     // stays
  Transaction("SOI", "U", {{.stockQty = 1, .orderQty = 4, .prevShipQty = 4}});                      // shipped
  Transaction("POI", "U", {{.orderQty = 10, .prevShipQty = 4}});                                    // 3 on order
  Transaction("JN", "U", {{.stockQty = 5}}, 6u << 8);                                               // transfer
  Transaction("DII", "U", {{.stockQty = 4}});                                                        // unposted sale
  Transaction("SOI", "P", {{.stockQty = 50}});                                                       // posted
  Owned<CSelection> lines(NewSelection(kDetailTable));
  // Starting at -1, which none of the expected figures equals, shows that the call really wrote
  // them.
  double committed = -1, onOrder = -1, transfers = -1;
  EXPECT_DOUBLE_EQ(product->OrderAwareStock(&committed, &onOrder, &transfers, lines.get(), false, false),
                   20 - 4 + 3 + 5);
  // The second order has nothing left to ship and so leaves the list, but its StockQty of 1 is
  // still part of the 4 committed.
  EXPECT_DOUBLE_EQ(committed, 3 + 1);
  EXPECT_DOUBLE_EQ(onOrder, 3);
  EXPECT_DOUBLE_EQ(transfers, 5);
  EXPECT_EQ(lines->Count(), 3);
  // With unposted lines included, the DII line adds 4 to committed and joins the list.
  EXPECT_DOUBLE_EQ(product->OrderAwareStock(&committed, nullptr, nullptr, lines.get(), false, true),
                   20 - 8 + 3 + 5);
  EXPECT_EQ(lines->Count(), 4);
  // Historic: the item's posted lines, and stock on hand as it stands.
  EXPECT_DOUBLE_EQ(product->OrderAwareStock(nullptr, nullptr, nullptr, lines.get(), true, false), 20);
  EXPECT_EQ(lines->Count(), 0);  // a posted SOI is not among the historic types
  Transaction("DII", "P", {{.stockQty = 1}});
  product->OrderAwareStock(nullptr, nullptr, nullptr, lines.get(), true, false);
  EXPECT_EQ(lines->Count(), 1);
}

TEST_F(ProductStockTest, SearchAndReplaceChangesOnlyTheReplaceableFlags) {
  SetFlags(0xFFFFFFFF);
  product->BeforeFieldChange(ProductFields::Flags);
  SetFlags(0);
  product->AfterFieldChange(ProductFields::Flags);
  unsigned char bytes[256] = {0};
  product->GetRawField(ProductFields::Flags, bytes);
  // All bits were set before the change and cleared by it, so the bits found here are those that
  // AfterFieldChange put back; the others took the new value of 0.
  EXPECT_EQ(ReadLittle32(bytes), 0xFF000C7Eu);
}

}  // namespace
