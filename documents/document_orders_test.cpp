// Order processing in a document the program makes, with the services the document
// installs at open (periods, reference sequences, tax table): a purchase order received
// before its invoice and invoiced in part, then a sales order shipped from that stock.
// The books survive closing and reopening with their invariants.
#include <gtest/gtest.h>

#include "accounting/order_processing.h"
#include "accounting/order_settings.h"
#include "accounting/order_test_util.h"
#include "accounting/periods.h"
#include "accounting/purchase_order_receipts.h"
#include "documents/document_test_util.h"

namespace {

using namespace order_books;

class DocumentOrdersTest : public document_test::DocumentTest {};

TEST_F(DocumentOrdersTest, OrdersProcessedInANewDocumentKeepItsBooksSound) {
  New();
  const std::int16_t period = CPeriods::Installed()->Current();
  AddOrderBooks();
  SOrderProcessSettings settings;
  settings.date = DateToday();
  settings.period = period;
  settings.unbilledAccount = "2150";
  settings.orderType = "PO";
  settings.purchaseAction = kOrderGoodsBeforeInvoice;
  const std::int32_t po = AddOrder("POI", "PO1", "SUPP", period, settings.date, {{"WIDGET", 10, 10, 5}});
  Owned<CSelection> one = TransactionsOf({po});
  ASSERT_EQ(ProcessOrders(*one, settings).created.size(), 1u);
  Ship(po, 0, 6, 5.5, true);
  settings.purchaseAction = kOrderInvoiceAfterGoods;
  one = TransactionsOf({po});
  ASSERT_EQ(ProcessOrders(*one, settings).created.size(), 1u);

  settings.orderType = "SO";
  const std::int32_t so = AddOrder("SOI", "SO1", "ACME", period, settings.date, {{"WIDGET", 3, 3, 20}});
  one = TransactionsOf({so});
  const SOrderRun run = ProcessOrders(*one, settings);
  ASSERT_EQ(run.created.size(), 1u) << run.issues;
  const std::int32_t invoice = run.created[0];
  // The invoice takes the next number of the document's invoice sequence.
  EXPECT_FALSE(TransactionText(invoice, TransactionFields::OurRef).empty());

  Reopen();
  EXPECT_TRUE(IsPosted(invoice));
  EXPECT_EQ(TransactionText(so, TransactionFields::Type), "SOC");
  EXPECT_EQ(TransactionText(po, TransactionFields::Type), "POI");
  EXPECT_NE(OrderFlags(po) & kOrderReceivedNotInvoiced, 0u);
  EXPECT_NEAR(LedgerBalance("2150-", period), -20, 0.005);  // four received, not invoiced
  EXPECT_DOUBLE_EQ(Item("WIDGET", ProductFields::StockOnHand), 7);
  ExpectSoundBooks(period, {period});
}

}  // namespace
