// The stock and order functions of scripts on a document opened the way the shell opens
// one: a product's stock by location and batch read through its Inventory records, and
// order lines shipped from an array of product quantities, with and without an invoice.
#include "script/builtins/stock_order_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/order_test_util.h"
#include "documents/global.h"
#include "foundation/log.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "script/builtins/book_document_test_util.h"

namespace {

using builtin_test::ErrorCase;
using namespace order_books;

class StockOrderBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    if (HasFatalFailure()) return;
    AddOrderBooks();
  }
  // An order line's quantities: ordered and shipped before.
  static void SetLine(std::int32_t order, std::int32_t index, double ordered, double shipped) {
    Owned<CRecord> line = Line(order, index);
    line->ReadWithLock();
    SetDoubleField(*line, DetailFields::OrderQty, ordered);
    SetDoubleField(*line, DetailFields::PrevShipQty, shipped);
    SetDoubleField(*line, DetailFields::StockQty, 0);
    line->Write();
    line->Selection()->UnlockCurrentRecord();
  }
  std::int32_t Order(const std::string& ourRef, const std::vector<SOrderLine>& lines, double deposit = 0) {
    return AddOrder("SOI", ourRef, "ACME", periods->Current(), MakeDate(15, 2, 2024), lines, deposit);
  }
  std::string Call(const std::string& arguments) { return Shown("UpdateOrderLines(" + arguments + ")"); }
};

// An Inventory record of the item (by its SequenceNumber) at a location for a batch.
void AddInventory(const std::string& item, const std::string& location, const std::string& batch, double qty) {
  Owned<CRecord> product = FindByText(kProductTable, ProductFields::Code, item);
  Owned<CRecord> row = NewRecord(kInventoryTable);
  SetField32(*row, InventoryFields::ProductSeq, static_cast<CProduct&>(*product).InventoryLink());
  SetTextField(*row, InventoryFields::Location, location);
  SetTextField(*row, InventoryFields::Identifier, batch);
  SetDoubleField(*row, InventoryFields::Qty, qty);
  ASSERT_EQ(row->Write(), noErr);
}

TEST_F(StockOrderBuiltinsTest, StockIsReadByLocationAndBatchThroughTheItemsSequenceNumber) {
  gGlobal->SetBoolean(kBooleanStockLocationTracking, true);
  // A deleted item's slot goes to the next one: slot and SequenceNumber of BOLT differ.
  ASSERT_EQ(FindByText(kProductTable, ProductFields::Code, "DEPOSIT")->Selection()->DeleteRecord(), noErr);
  AddItem("BOLT", true);
  Owned<CRecord> bolt = FindByText(kProductTable, ProductFields::Code, "BOLT");
  ASSERT_NE(bolt->Selection()->CurrentSlot(), bolt->Selection()->CurrentSequenceNumber());
  AddInventory("BOLT", "North", "B1", 10);
  AddInventory("BOLT", "South", "B1", 4);
  const std::int32_t order = Order("SO1", {{"BOLT", 5, 2, 1}});
  Owned<CRecord> line = Line(order, 0);
  line->ReadWithLock();
  SetTextField(*line, DetailFields::StockLocation, "North");
  SetTextField(*line, DetailFields::SerialNumber, "B1");
  line->Write();
  line->Selection()->UnlockCurrentRecord();
  ExpectCases({
      {"ProductSOHForLocation(\"BOLT\", \"North\")", "10"},
      {"ProductSOHForLocation(\"bolt\")", "14"},  // every location
      {"ProductSOHForLocation(\"NOPE\")", "0"},
  });
  const std::string available = "AvailableStockForBatch(" + std::to_string(bolt->Selection()->CurrentSequenceNumber()) +
                                ", \"BOLT\", \"B";
  // 10 at North less what the open order holds (2 shipping, 3 backordered).
  EXPECT_EQ(Shown(available + "1\", \"North\", 0)"), "5");
  EXPECT_EQ(Shown(available + "1\", \"North\", " + std::to_string(order) + ")"), "10");
  EXPECT_EQ(Shown(available + "9\", \"North\", 0)"), "0");
  ExpectErrors({{"AvailableStockForBatch(1, \"BOLT\", \"B1\", \"North\")", 6}, {"ProductSOHForLocation()", 6}});
}

// Each case: the order line's ordered and earlier shipped quantities, what the array holds,
// the link, and the line and array afterwards.
TEST_F(StockOrderBuiltinsTest, UpdateOrderLinesShipsWhatIsOutstandingAndKeepsTheRest) {
  struct Case {
    const char* what;
    double ordered, before;
    const char* quantity;  // the array element, as script text
    const char* link;
    double stockQty, shipped, backorder;
    const char* left;  // the element afterwards, "" when it was removed
    const char* type;  // the order's type afterwards
  } cases[] = {
      {"ship two of two outstanding", 3, 1, "5", "", 2, 1, 0, "3", "SOI"},
      {"a negative line", -4, 0, "-10", "", -4, 0, 0, "-6", "SOI"},
      {"a quantity given as text", 3, 1, "\"3\"", "", 2, 1, 0, "1", "SOI"},
      {"shipped on an invoice", 3, 1, "5", "INVOICE", 0, 3, 0, "3", "SOC"},
      {"completed anyway", 3, 0, "1", "-2", 0, 1, 2, "", "SOC"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t order = Order("SO" + std::to_string(++n), {{"WIDGET", 0, 0, 10}});
    SetLine(order, 0, c.ordered, c.before);
    std::string link = c.link;
    std::int32_t invoice = 0;
    if (link == "INVOICE") {
      invoice = AddOrder("DII", "IN" + std::to_string(n), "ACME", periods->Current(), MakeDate(15, 2, 2024), {});
      link = std::to_string(invoice);
    }
    Keep("q", std::string("CreateArray(\"widget\", ") + c.quantity + ")");
    EXPECT_EQ(Call(std::to_string(order) + ", q" + (link.empty() ? "" : ", " + link)), "0");
    EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::StockQty), c.stockQty);
    EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::PrevShipQty), c.shipped);
    EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::BackorderQty), c.backorder);
    EXPECT_EQ(Text("_NTDump(q)"), *c.left ? std::string("widget\tident\t") + c.left + "\n" : "");
    EXPECT_EQ(posting_books::TransactionText(order, TransactionFields::Type), c.type);
    if (invoice) {
      Owned<CRecord> made = Find(kTransactionTable, TransactionFields::SequenceNumber, invoice);
      EXPECT_EQ(RawField32(*made, TransactionFields::OriginatingOrderSeq), std::uint32_t(order));
      EXPECT_NE(RawField32(*made, TransactionFields::Flags) & 0x2000000, 0u);
    }
  }
}

// One array feeds the lines of a product in line order; other products' lines stay.
TEST_F(StockOrderBuiltinsTest, OneArrayFeedsTheLinesOfAProductInTurn) {
  const std::int32_t order = Order("SO1", {{"WIDGET", 4, 0, 10}, {"GADGET", 2, 0, 10}, {"WIDGET", 5, 0, 10}});
  Keep("q", "CreateArray(\"WIDGET\", 6)");
  EXPECT_EQ(Call(std::to_string(order) + ", q"), "0");
  EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::StockQty), 4);
  EXPECT_DOUBLE_EQ(LineNumber(order, 1, DetailFields::StockQty), 0);
  EXPECT_DOUBLE_EQ(LineNumber(order, 1, DetailFields::BackorderQty), 2);  // as it was
  EXPECT_DOUBLE_EQ(LineNumber(order, 2, DetailFields::StockQty), 2);
  EXPECT_DOUBLE_EQ(LineNumber(order, 2, DetailFields::BackorderQty), 3);
  EXPECT_EQ(Shown("ElementExists(q, \"WIDGET\")"), "0");
}

TEST_F(StockOrderBuiltinsTest, UpdateOrderLinesRefusesWhatItCannotShip) {
  const std::int32_t order = Order("SO1", {{"WIDGET", 2, 0, 10}});
  const std::int32_t deposited = Order("SO2", {{"WIDGET", 2, 0, 10}}, 50);
  const std::int32_t invoice = AddOrder("DII", "IN1", "SUPP", periods->Current(), MakeDate(15, 2, 2024), {});
  const std::int32_t done = AddOrder("SOC", "SO3", "ACME", periods->Current(), MakeDate(15, 2, 2024), {});
  Keep("q", "CreateArray(\"WIDGET\", 1)");
  const std::string o = std::to_string(order);
  struct Refusal {
    std::string arguments, shown, logged;
  } refusals[] = {
      {"99999, q", "21", "UpdateOrderLines: order not found"},
      {std::to_string(done) + ", q", "24", "UpdateOrderLines: not an incomplete order"},
      {std::to_string(deposited) + ", q, -2", "24", "UpdateOrderLines: order has a deposit - not supported"},
      {o + ", q, " + std::to_string(invoice), "21", "UpdateOrderLines: invoice not found or lock not obtained"},
      {o + ", q, 99999", "21", "UpdateOrderLines: invoice not found or lock not obtained"},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(Call(r.arguments), r.shown) << r.arguments;
    EXPECT_EQ(GetLastMessage(), r.logged) << r.arguments;
  }
  EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::StockQty), 0);  // nothing shipped
  EXPECT_EQ(Error("UpdateOrderLines(" + o + ")"), 6);
  EXPECT_EQ(Error("UpdateOrderLines(" + o + ", 5)"), 17);
}

}  // namespace
