// Order processing over a real record database, posting for real: a sales order shipped in
// two parts, a purchase order received before its invoice and invoiced in two parts,
// deposits used up over two receipts and cleared at completion, and the refusals. After
// every flow the items' stock values equal the stock account and every period's trial
// balance is zero.
#include "accounting/order_processing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "accounting/order_settings.h"
#include "accounting/order_test_util.h"
#include "accounting/order_transactions.h"
#include "accounting/periods.h"
#include "accounting/periods_test_util.h"
#include "accounting/posting_services.h"
#include "accounting/purchase_order_receipts.h"
#include "accounting/stock_books_test_util.h"
#include "accounting/stock_check.h"
#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/record_test_util.h"
#include "records/transaction.h"

namespace {

using namespace order_books;

using stock_books::kPeriod;

class OrderProcessingTest : public stock_books::PostingWindowTest<> {
 protected:
  void SetUp() override {
    PostingWindowTest::SetUp();
    AddOrderBooks();
    settings.date = FieldsToDate({2025, 3, 15, 12, 0, 0, 0});
    settings.period = kPeriod;
    settings.salesDepositProduct = "DEPOSIT";
    settings.purchaseDepositProduct = "DEPOSIT";
    settings.unbilledAccount = "2150";
  }

  std::int32_t AddOrder(const std::string& type, const std::string& ourRef, const std::string& name,
                        const std::vector<SOrderLine>& lines, double deposit = 0) {
    return order_books::AddOrder(type, ourRef, name, kPeriod, settings.date, lines, deposit);
  }
  SOrderRun Process(std::int32_t order) {
    Owned<CSelection> one = TransactionsOf({order});
    return ProcessOrders(*one, settings);
  }
  static void StockUp() { order_books::StockUp(kPeriod); }
  static void ExpectSoundBooks() { order_books::ExpectSoundBooks(kPeriod, {2412, 2501, 2502, 2503}); }

  SOrderProcessSettings settings;
};

TEST_F(OrderProcessingTest, ASalesOrderShippedInTwoPartsIsInvoicedWithBackordersThenCompletes) {
  StockUp();
  const std::int32_t order =
      AddOrder("SOI", "SO1", "ACME", {{"WIDGET", 10, 6, 25}, {"GADGET", 4, 0, 40}});
  settings.includeBackordered = true;
  SOrderRun run = Process(order);
  ASSERT_TRUE(run.ok) << run.issues;
  ASSERT_EQ(run.created.size(), 1u);
  const std::int32_t first = run.created[0];
  EXPECT_EQ(TransactionText(first, TransactionFields::Type), "DII");
  EXPECT_TRUE(IsPosted(first));
  EXPECT_NEAR(Money(first, TransactionFields::Gross), 150, 0.005);
  EXPECT_EQ(RawField32(*Find(kTransactionTable, TransactionFields::SequenceNumber, first),
                       TransactionFields::OriginatingOrderSeq),
            std::uint32_t(order));
  // The backordered gadget line stays on the invoice with nothing shipped.
  EXPECT_DOUBLE_EQ(LineNumber(first, 1, DetailFields::StockQty), 0);
  EXPECT_DOUBLE_EQ(LineNumber(first, 1, DetailFields::BackorderQty), 4);
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "SOI");
  EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::PrevShipQty), 6);
  EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::BackorderQty), 4);
  EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::StockQty), 0);
  EXPECT_NEAR(Money(order, TransactionFields::Gross), 0, 0.005);  // nothing ships now
  EXPECT_NEAR(Money(order, TransactionFields::OrderShipped), 150, 0.005);
  EXPECT_DOUBLE_EQ(Item("WIDGET", ProductFields::StockOnHand), 14);
  ExpectSoundBooks();

  Ship(order, 0, 4, 25, false);
  Ship(order, 1, 4, 40, false);
  settings.includeBackordered = false;
  run = Process(order);
  ASSERT_TRUE(run.ok) << run.issues;
  ASSERT_EQ(run.created.size(), 1u);
  EXPECT_NEAR(Money(run.created[0], TransactionFields::Gross), 260, 0.005);
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "SOC");
  EXPECT_NEAR(Money(order, TransactionFields::OrderShipped), 410, 0.005);
  EXPECT_EQ(RawField16(*Line(order, 1), DetailFields::OrderStatus), 1);
  EXPECT_DOUBLE_EQ(Item("GADGET", ProductFields::StockOnHand), 6);
  EXPECT_NEAR(LedgerBalance("4000-", kPeriod), -410, 0.005);
  EXPECT_NEAR(LedgerBalance("5100-", kPeriod), 140, 0.005);  // 10 widgets at 10, 4 gadgets at 10
  ExpectSoundBooks();
}

// Lines that ship nothing now reach the invoice only as the settings say.
TEST_F(OrderProcessingTest, UnshippedLinesFollowTheBackorderSettings) {
  StockUp();
  struct Case {
    bool includeBackordered, onlyOnFirstShipment;
    std::int32_t invoiceLines;  // the user lines; the contra and cost lines come on top
  } cases[] = {{false, false, 1}, {true, false, 2}, {false, true, 2}};
  int n = 0;
  for (const Case& c : cases) {
    const std::int32_t order =
        AddOrder("SOI", "SO" + std::to_string(++n), "ACME", {{"WIDGET", 2, 1, 25}, {"GADGET", 1, 0, 40}});
    settings.includeBackordered = c.includeBackordered;
    settings.onlyOnFirstShipment = c.onlyOnFirstShipment;
    const SOrderRun run = Process(order);
    ASSERT_EQ(run.created.size(), 1u) << n;
    std::int32_t user = 0;
    for (std::int32_t i = 0; i < LineCount(run.created[0]); ++i) {
      user += (RawField16(*Line(run.created[0], i), DetailFields::Flags) & 0x8000) == 0;
    }
    EXPECT_EQ(user, c.invoiceLines) << n;
  }
  ExpectSoundBooks();
}

// Ten units received before their invoice enter stock against the unbilled account; an
// invoice for six reverses six of them and books them at the invoice's price, leaving four
// received and not invoiced; the last invoice completes the order.
TEST_F(OrderProcessingTest, GoodsReceivedBeforeTheInvoiceWaitOnTheUnbilledAccount) {
  const std::int32_t order = AddOrder("POI", "PO1", "SUPP", {{"WIDGET", 10, 10, 5}});
  settings.orderType = "PO";
  settings.purchaseAction = kOrderGoodsBeforeInvoice;
  SOrderRun run = Process(order);
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  EXPECT_EQ(TransactionText(run.created[0], TransactionFields::Type), "JNS");
  EXPECT_EQ(TransactionText(run.created[0], TransactionFields::OurRef).substr(0, 2), "JS");
  EXPECT_TRUE(IsPosted(run.created[0]));
  EXPECT_NEAR(LedgerBalance("2150-", kPeriod), -50, 0.005);
  EXPECT_DOUBLE_EQ(Item("WIDGET", ProductFields::StockOnHand), 10);
  EXPECT_NE(OrderFlags(order) & kOrderReceivedNotInvoiced, 0u);
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "POI");
  EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::PrevShipQty), 10);
  EXPECT_DOUBLE_EQ(ReceivedStockByProduct(order)["WIDGET"], 10);
  ExpectSoundBooks();

  Ship(order, 0, 6, 5.5, true);
  settings.purchaseAction = kOrderInvoiceAfterGoods;
  run = Process(order);
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  EXPECT_EQ(TransactionText(run.created[0], TransactionFields::Type), "CII");
  EXPECT_NEAR(Money(run.created[0], TransactionFields::Gross), 33, 0.005);
  EXPECT_NEAR(LedgerBalance("2150-", kPeriod), -20, 0.005);  // four units at 5
  EXPECT_NEAR(LedgerBalance("2000-", kPeriod), -33, 0.005);
  EXPECT_DOUBLE_EQ(ReceivedStockByProduct(order)["WIDGET"], 4);
  EXPECT_DOUBLE_EQ(Item("WIDGET", ProductFields::StockOnHand), 10);
  EXPECT_NE(OrderFlags(order) & kOrderReceivedNotInvoiced, 0u);
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "POI");
  EXPECT_NEAR(Money(order, TransactionFields::OrderShipped), 33 - 30, 0.005);
  ExpectSoundBooks();

  Ship(order, 0, 4, 5.5, true);
  run = Process(order);
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  EXPECT_EQ(OrderFlags(order) & kOrderReceivedNotInvoiced, 0u);
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "POC");
  // The last four were reversed at the average cost of 5.30 though received at 5: the
  // completion's correction clears the 1.20 left on the unbilled account into cost of goods.
  EXPECT_NEAR(LedgerBalance("2150-", kPeriod), 0, 0.005);
  EXPECT_NEAR(LedgerBalance("5100-", kPeriod), 1.2, 0.005);
  EXPECT_NEAR(Item("WIDGET", ProductFields::StockValue), 53.8, 0.005);
  ExpectSoundBooks();
}

// A prepayment larger than the first invoice is used up to that invoice's gross and the
// rest carried to the next; what is left when the order completes is credited back.
TEST_F(OrderProcessingTest, ADepositLargerThanTheInvoiceCarriesOverAndIsClearedAtCompletion) {
  const std::int32_t order = AddOrder("POI", "PO2", "SUPP", {{"WIDGET", 10, 6, 10}});
  settings.orderType = "PO";
  settings.purchaseAction = kOrderPrepaymentInvoice;
  settings.depositAmount = 150;
  Process(order);
  EXPECT_NEAR(Money(order, TransactionFields::OrderDeposit), 150, 0.005);
  EXPECT_NEAR(LedgerBalance("1400-", kPeriod), 150, 0.005);
  ExpectSoundBooks();

  settings.purchaseAction = kOrderWithInvoice;
  SOrderRun run = Process(order);
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  EXPECT_NEAR(Money(run.created[0], TransactionFields::Gross), 0, 0.005);
  EXPECT_NEAR(Money(run.created[0], TransactionFields::OrderDeposit), 60, 0.005);
  EXPECT_NEAR(Money(order, TransactionFields::OrderDeposit), 90, 0.005);
  EXPECT_NEAR(Money(order, TransactionFields::OrderShipped), 60, 0.005);
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "POI");
  ExpectSoundBooks();

  run = Process(order);  // the four still on order
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "POC");
  EXPECT_NEAR(Money(order, TransactionFields::OrderDeposit), 0, 0.005);
  EXPECT_NEAR(LedgerBalance("1400-", kPeriod), 0, 0.005);
  EXPECT_NEAR(LedgerBalance("2000-", kPeriod), -100, 0.005);  // the prepayment less the credit
  EXPECT_NEAR(Item("WIDGET", ProductFields::StockValue), 100, 0.005);
  ExpectSoundBooks();
}

// A customer that is not a debtor cannot be credited the deposit left over: the cash sale
// uses what it can, the shipped order stays open, keeps the rest and says why.
TEST_F(OrderProcessingTest, ADepositLeftWithACashCustomerKeepsTheOrderOpen) {
  StockUp();
  AddName("CASH", false);
  const std::int32_t order = AddOrder("SOI", "SO9", "CASH", {{"WIDGET", 1, 1, 10}}, 30);
  settings.cashSale = true;
  settings.bankAccount = "1000";
  settings.paymentMethod = 4;
  settings.bankAccountName = "4111111111111111";
  const SOrderRun run = Process(order);
  ASSERT_EQ(run.created.size(), 1u);
  EXPECT_EQ(TransactionText(run.created[0], TransactionFields::Type), "CR");
  EXPECT_TRUE(IsPosted(run.created[0]));
  EXPECT_NEAR(Money(run.created[0], TransactionFields::Gross), 0, 0.005);
  EXPECT_EQ(TransactionText(run.created[0], TransactionFields::SpecialAccount), "****1111");
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "SOI");
  EXPECT_NEAR(Money(order, TransactionFields::OrderDeposit), 20, 0.005);
  EXPECT_NE(run.issues.find("Order 'SO9': Could not clear deposit. The customer is not a debtor"), std::string::npos)
      << run.issues;
  ExpectSoundBooks();
}

TEST_F(OrderProcessingTest, RefusalsLeaveTheOrdersAsTheyWere) {
  StockUp();
  // A product that no longer exists stops its order; an order on hold is counted.
  const std::int32_t gone = AddOrder("SOI", "SO1", "ACME", {{"NOSUCH", 1, 1, 10}});
  const std::int32_t held = AddOrder("SOI", "SO2", "ACME", {{"WIDGET", 1, 1, 10}});
  Owned<CRecord> record = Find(kTransactionTable, TransactionFields::SequenceNumber, held);
  record->ReadWithLock();
  SetField16(*record, TransactionFields::Hold, 1);
  record->Write();
  record->Selection()->UnlockCurrentRecord();
  Owned<CSelection> both = TransactionsOf({gone, held});
  const SOrderRun run = ProcessOrders(*both, settings);
  EXPECT_FALSE(run.ok);
  EXPECT_TRUE(run.created.empty());
  EXPECT_EQ(run.held, 1);
  EXPECT_EQ(run.issues, "Order 'SO1' not processed. The product code 'NOSUCH' does not exist.\r");
  EXPECT_EQ(both->Count(), 2);  // nothing made: the selection stays
  EXPECT_DOUBLE_EQ(LineNumber(gone, 0, DetailFields::PrevShipQty), 0);

  // Invoicing received goods whose product has gone writes nothing.
  const std::int32_t po = AddOrder("POI", "PO3", "SUPP", {{"GADGET", 2, 2, 5}, {"NOSUCH", 1, 1, 5}});
  settings.orderType = "PO";
  settings.purchaseAction = kOrderInvoiceAfterGoods;
  const std::int32_t before = AllTransactions()->Count();
  const SOrderRun refused = Process(po);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.created.empty());
  EXPECT_EQ(AllTransactions()->Count(), before);
  EXPECT_EQ(TransactionText(po, TransactionFields::Type), "POI");
  const auto& alerts = TheHeadlessUIPort().Alerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().message, "Processing the order failed");
  ExpectSoundBooks();
}

// Receipts count in stock units (an item bought by the pair), two lines of one item share
// what was received in line order, and an item that is not stocked is remembered as
// received but not invoiced rather than put in stock.
TEST_F(OrderProcessingTest, ReceiptsCountInStockUnitsAndShareOutOverLinesOfOneItem) {
  AddItem("FEE", false);
  Owned<CRecord> gadget = FindByText(kProductTable, ProductFields::Code, "GADGET");
  gadget->ReadWithLock();
  SetDoubleField(*gadget, ProductFields::ConversionFactor, 2);
  gadget->Write();
  gadget->Selection()->UnlockCurrentRecord();
  const std::int32_t order = AddOrder(
      "POI", "PO4", "SUPP", {{"WIDGET", 4, 4, 5}, {"WIDGET", 6, 6, 5}, {"GADGET", 10, 10, 3}, {"FEE", 1, 1, 7}});
  Owned<CRecord> fee = Line(order, 3);
  fee->ReadWithLock();
  Str255 expense = {4, '5', '0', '0', '0'};
  static_cast<CDetail&>(*fee).SetAccountCode(expense);
  fee->Write();
  fee->Selection()->UnlockCurrentRecord();
  settings.orderType = "PO";
  settings.purchaseAction = kOrderGoodsBeforeInvoice;
  SOrderRun run = Process(order);
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  EXPECT_EQ(LineCount(run.created[0]), 4);  // three stocked lines and the unbilled line
  EXPECT_DOUBLE_EQ(Item("GADGET", ProductFields::StockOnHand), 5);
  EXPECT_NEAR(Item("GADGET", ProductFields::StockValue), 30, 0.005);
  EXPECT_DOUBLE_EQ(LineNumber(order, 3, DetailFields::NonInvRcvdNotInvoicedQty), 1);
  EXPECT_DOUBLE_EQ(LineNumber(order, 3, DetailFields::PrevShipQty), 1);
  ExpectSoundBooks();

  Ship(order, 0, 3, 5, true);
  Ship(order, 1, 6, 5, true);
  Ship(order, 2, 10, 3, true);
  Ship(order, 3, 1, 7, true);
  settings.purchaseAction = kOrderInvoiceAfterGoods;
  run = Process(order);
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  std::map<std::string, double> left = ReceivedStockByProduct(order);
  EXPECT_DOUBLE_EQ(left["WIDGET"], 1);
  EXPECT_DOUBLE_EQ(left["GADGET"], 0);
  EXPECT_DOUBLE_EQ(LineNumber(order, 0, DetailFields::PrevShipQty), 4);
  EXPECT_DOUBLE_EQ(LineNumber(order, 1, DetailFields::PrevShipQty), 6);
  EXPECT_DOUBLE_EQ(LineNumber(order, 2, DetailFields::PrevShipQty), 10);
  EXPECT_DOUBLE_EQ(LineNumber(order, 3, DetailFields::PrevShipQty), 1);
  EXPECT_DOUBLE_EQ(LineNumber(order, 3, DetailFields::NonInvRcvdNotInvoicedQty), 0);
  EXPECT_DOUBLE_EQ(Item("GADGET", ProductFields::StockOnHand), 5);
  EXPECT_NEAR(Item("GADGET", ProductFields::StockValue), 30, 0.005);
  // One widget received is not invoiced yet: the order stays open with its flag.
  EXPECT_NE(OrderFlags(order) & kOrderReceivedNotInvoiced, 0u);
  EXPECT_EQ(TransactionText(order, TransactionFields::Type), "POI");
  EXPECT_NEAR(LedgerBalance("2150-", kPeriod), -5, 0.005);
  EXPECT_NEAR(LedgerBalance("5000-", kPeriod), 7, 0.005);
  ExpectSoundBooks();
}

// Short stock comes off the ship quantities from the last line of the product, and the
// order's totals follow; orders with backorders are counted.
TEST_F(OrderProcessingTest, ShortStockMovesShipQuantitiesToBackorder) {
  const std::int32_t order = AddOrder("SOI", "SO1", "ACME", {{"WIDGET", 4, 4, 10}, {"WIDGET", 3, 3, 10}});
  const std::int32_t other = AddOrder("SOI", "SO2", "ACME", {{"WIDGET", 1, 1, 10}});
  Owned<CRecord> record = Find(kTransactionTable, TransactionFields::SequenceNumber, order);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  COrderLines lines(trans, order, true);
  ReduceShipQtyForProduct(trans, lines, "widget", 5);
  EXPECT_DOUBLE_EQ(lines.Line(1).GetNumber(DetailFields::StockQty), 0);
  EXPECT_DOUBLE_EQ(lines.Line(1).GetNumber(DetailFields::BackorderQty), 3);
  EXPECT_DOUBLE_EQ(lines.Line(0).GetNumber(DetailFields::StockQty), 2);
  EXPECT_DOUBLE_EQ(lines.Line(0).GetNumber(DetailFields::BackorderQty), 2);
  EXPECT_NEAR(trans.GetNumber(TransactionFields::Gross), 20, 0.005);
  lines.Write(order);
  Owned<CSelection> both = TransactionsOf({order, other});
  EXPECT_EQ(CountPartialOrders(*both), 1);
}

// A kit of two widgets a unit, built automatically when a sale would take it below zero,
// two at a time at least.
void AddKit() {
  Owned<CRecord> kit = NewRecord(kProductTable);
  SetTextField(*kit, ProductFields::Code, "KIT");
  SetField32(*kit, ProductFields::Flags, kProductStocked | kItemBuilt | kItemBuiltAutomatically);
  SetDoubleField(*kit, ProductFields::MinBuildQty, 1);
  SetDoubleField(*kit, ProductFields::NormalBuildQty, 2);
  SetTextField(*kit, ProductFields::StockAcct, "1300");
  SetTextField(*kit, ProductFields::COGAcct, "5100");
  SetTextField(*kit, ProductFields::SalesAcct, "4000");
  ASSERT_EQ(kit->Write(), noErr);
  Owned<CRecord> row = NewRecord(kBuildTable);
  SetField32(*row, BuildFields::ProductSeq, kit->Selection()->CurrentSequenceNumber());
  SetField16(*row, BuildFields::Order, 1);
  SetDoubleField(*row, BuildFields::Qty, 2);
  SetTextField(*row, BuildFields::PartCode, "WIDGET");
  ASSERT_EQ(row->Write(), noErr);
}

// Before an order ships, its stock is checked: an item built automatically is built for
// the shortfall, any other item short ships what there is and backorders the rest, and an
// order left with nothing to ship makes no invoice. The cases run in turn on one book.
TEST_F(OrderProcessingTest, TheStockCheckShipsWhatIsInStockAndBackordersTheRest) {
  StockUp();  // 20 widgets, 10 gadgets
  AddKit();
  AddItem("SPROCKET", true);  // none in stock
  struct Case {
    const char* what;
    std::vector<SOrderLine> lines;
    bool includeBackordered;
    std::vector<double> shipped;  // per order line, after the run
    std::int32_t invoiceLines;    // user lines of the invoice; 0: no invoice
    double widgetsLeft;
  } cases[] = {
      {"enough stock", {{"WIDGET", 10, 6, 25}}, false, {6}, 1, 14},
      // Two kits are built from four widgets; one ships and one stays in stock.
      {"short with an automatic build", {{"KIT", 1, 1, 100}}, false, {1}, 1, 10},
      {"short, backorders left off the invoice", {{"WIDGET", 2, 2, 25}, {"SPROCKET", 3, 3, 50}}, false, {2, 0}, 1, 8},
      {"short, backorders on the invoice", {{"WIDGET", 2, 2, 25}, {"SPROCKET", 3, 3, 50}}, true, {2, 0}, 2, 6},
      {"nothing in stock", {{"SPROCKET", 3, 3, 50}}, false, {0}, 0, 6},
      // Six widgets are left: the last line of the item gives up its ship quantity first.
      {"short of one item", {{"WIDGET", 5, 5, 25}, {"GADGET", 4, 4, 40}, {"WIDGET", 3, 3, 25}}, false, {5, 4, 1},
       3, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t order = AddOrder("SOI", "SO" + std::to_string(++n), "ACME", c.lines);
    settings.includeBackordered = c.includeBackordered;
    const SOrderRun run = Process(order);
    ASSERT_TRUE(run.ok) << run.issues;
    ASSERT_EQ(run.created.size(), c.invoiceLines ? 1u : 0u);
    double gross = 0;
    bool complete = true;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      complete = complete && c.shipped[i] == c.lines[i].ordered;
      const std::int32_t index = std::int32_t(i);
      EXPECT_DOUBLE_EQ(LineNumber(order, index, DetailFields::PrevShipQty), c.shipped[i]) << i;
      EXPECT_DOUBLE_EQ(LineNumber(order, index, DetailFields::BackorderQty), c.lines[i].ordered - c.shipped[i]) << i;
      EXPECT_DOUBLE_EQ(LineNumber(order, index, DetailFields::StockQty), 0) << i;
      gross += c.shipped[i] * c.lines[i].price;
    }
    EXPECT_EQ(TransactionText(order, TransactionFields::Type), complete ? "SOC" : "SOI");
    EXPECT_NEAR(Money(order, TransactionFields::OrderShipped), gross, 0.005);
    if (c.invoiceLines) {
      const std::int32_t invoice = run.created[0];
      EXPECT_TRUE(IsPosted(invoice));
      EXPECT_NEAR(Money(invoice, TransactionFields::Gross), gross, 0.005);
      std::int32_t user = 0;
      for (std::int32_t i = 0; i < LineCount(invoice); ++i) {
        user += (RawField16(*Line(invoice, i), DetailFields::Flags) & 0x8000) == 0;
      }
      EXPECT_EQ(user, c.invoiceLines);
    }
    EXPECT_DOUBLE_EQ(Item("WIDGET", ProductFields::StockOnHand), c.widgetsLeft);
    ExpectSoundBooks();
  }
  EXPECT_DOUBLE_EQ(Item("KIT", ProductFields::StockOnHand), 1);
  EXPECT_DOUBLE_EQ(Item("SPROCKET", ProductFields::StockOnHand), 0);
  EXPECT_DOUBLE_EQ(Item("GADGET", ProductFields::StockOnHand), 6);
}

// The orders of one run share the stock: a later order ships what the earlier ones left,
// whether their invoices were posted or not.
TEST_F(OrderProcessingTest, OrdersOfOneRunShareTheStockInReferenceOrder) {
  StockUp();  // 20 widgets
  for (bool post : {true, false}) {
    SCOPED_TRACE(post ? "posted" : "left unposted");
    settings.post = post;
    const std::string prefix = post ? "A" : "B";
    // Given out of reference order: the run takes them by OurRef.
    const std::int32_t second = AddOrder("SOI", prefix + "2", "ACME", {{"WIDGET", 8, 8, 25}});
    const std::int32_t first = AddOrder("SOI", prefix + "1", "ACME", {{"WIDGET", 6, 6, 25}});
    Owned<CSelection> both = TransactionsOf({second, first});
    const SOrderRun run = ProcessOrders(*both, settings);
    ASSERT_TRUE(run.ok) << run.issues;
    // Left unposted, the first invoice still holds the widgets the second order wants.
    EXPECT_EQ(run.created.size(), post ? 2u : 1u);
    EXPECT_DOUBLE_EQ(LineNumber(first, 0, DetailFields::PrevShipQty), 6);
    EXPECT_DOUBLE_EQ(LineNumber(second, 0, DetailFields::PrevShipQty), post ? 8 : 0);
  }
  ExpectSoundBooks();
}

}  // namespace
