// A purchase order's lines made ready for a process mode, on the sample: what each line
// receives and leaves on back order, the bills of an invoice after goods taken from the
// order's stock journals line by line, and the refusals and tips; then the same choices
// through the process popup of a purchase order in the transaction window, where a refused
// mode goes back to entering the order and the Receive cell checks what is typed.
#include "books/order_receipt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounting/order_settings.h"
#include "accounting/posting_test_util.h"
#include "books/scratch_lines_test_util.h"
#include "records/detail.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/item_help.h"

namespace {

using Item = CTrnForm::Item;

using trnentry_test::LineSpec;

class OrderReceiptTest : public TransactionWindowTest {
 protected:
  // New lines (disposed with the test).
  std::vector<CDetail*> Lines(const std::vector<LineSpec>& specs) {
    std::vector<CDetail*> made;
    for (const LineSpec& spec : specs) {
      made.push_back(trnentry_test::NewSpecLine(spec));
      lines.emplace_back(made.back());
    }
    return made;
  }
  // A stock journal that received the quantities of the items on the order of the sequence.
  static void Received(std::int32_t order, const std::vector<std::pair<const char*, double>>& items) {
    posting_books::STransaction journal;
    journal.type = "JNS";
    journal.ourRef = "JS-RCV";
    for (const auto& [code, quantity] : items) journal.lines.push_back({"", 0, 0, code, quantity});
    const std::int32_t sequence = posting_books::AddTransaction(journal);
    Owned<CRecord> record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
    record->ReadWithLock();
    SetField32(*record, TransactionFields::OriginatingOrderSeq, std::uint32_t(order));
    ASSERT_EQ(record->Write(), noErr);
    record->Selection()->UnlockCurrentRecord();
  }
  static double Number(CDetail& line, std::int16_t field) { return line.GetNumber(field); }
  std::vector<Owned<CRecord>> lines;
};

TEST_F(OrderReceiptTest, EachModeReceivesBillsOrRefusesAsTheOrderAllows) {
  constexpr std::int32_t kOrder = 90001, kNothingReceived = 90002;
  Received(kOrder, {{"w100", 6}});
  const char* kJobTipAfterGoods = "These will not be allocated to the job";
  const char* kJobTipToRequisition = "You will need to requisition these";
  const OrderReceiptFacts kJobCosting = {0, 0, 0, true};
  struct Case {
    const char* what;
    int mode;
    OrderReceiptFacts order;
    std::vector<LineSpec> lines;
    bool usable;
    std::vector<const char*> tips;                 // text each tip holds, in order
    std::vector<std::pair<double, double>> after;  // StockQty and BackorderQty of each line
  };
  const Case cases[] = {
      {"entering the order keeps all on back order",
       kOrderEnterOnly,
       {},
       {{.item = "W100", .order = 5, .shipped = 2}, {.item = "W150", .serial = "S1", .order = 3, .shipped = 0}},
       true,
       {},
       {{3, 3}, {0, 3}}},
      {"goods before invoice receive what remains, a numbered line nothing",
       kOrderGoodsBeforeInvoice,
       {},
       {{.item = "W100", .order = 5, .shipped = 2}, {.item = "W150", .serial = "S1", .order = 3, .shipped = 0}},
       true,
       {},
       {{3, 0}, {0, 3}}},
      {"a job's line on goods before invoice is to be requisitioned",
       kOrderGoodsBeforeInvoice,
       kJobCosting,
       {{.item = "W100", .job = "J100", .order = 4, .shipped = 0}},
       true,
       {kJobTipToRequisition},
       {{4, 0}}},
      {"with the invoice no job tip",
       kOrderWithInvoice,
       kJobCosting,
       {{.item = "W100", .job = "J100", .order = 4, .shipped = 0}},
       true,
       {},
       {{4, 0}}},
      {"paid in full takes no deposit",
       kOrderPayDeposit,
       {100, 100},
       {{.item = "W100", .order = 4, .shipped = 0}},
       false,
       {"Order has already been paid/invoiced in full"},
       {{0, 0}}},
      {"invoiced in full takes no prepayment invoice",
       kOrderPrepaymentInvoice,
       {120, 100},
       {{.item = "W100", .order = 4, .shipped = 0}},
       false,
       {"Order has already been paid/invoiced in full"},
       {{0, 0}}},
      {"partly paid takes a deposit",
       kOrderPayDeposit,
       {40, 100},
       {{.item = "W100", .order = 4, .shipped = 0}},
       true,
       {},
       {{4, 0}}},
      {"goods after invoice need a prepayment",
       kOrderGoodsAfterInvoice,
       {0, 100},
       {{.item = "W100", .order = 4, .shipped = 0}},
       false,
       {"No prepayment invoice has been received for the goods; Use Goods Before Invoice option"},
       {{0, 0}}},
      {"nothing received to bill",
       kOrderInvoiceAfterGoods,
       {0, 0, kNothingReceived},
       {{.item = "W100", .order = 4, .shipped = 4}},
       false,
       {"No stock has been received without invoice"},
       {{0, 0}}},
      {"six received over two lines of four: the last bills 4, the first 2",
       kOrderInvoiceAfterGoods,
       {0, 0, kOrder, true},
       {{.item = "W100", .job = "J100", .order = 4, .shipped = 4},
        {.item = "W100", .order = 4, .shipped = 4},
        {.item = "W150", .order = 2, .shipped = 2}},
       true,
       {kJobTipAfterGoods},
       {{2, 0}, {4, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CDetail*> these = Lines(c.lines);
    int recomputed = 0;
    const OrderReceiptOutcome outcome =
        PrepareOrderReceipt(these, c.mode, c.order, [&recomputed](CDetail&) { ++recomputed; });
    EXPECT_EQ(outcome.usable, c.usable);
    ASSERT_EQ(outcome.tips.size(), c.tips.size()) << testing::PrintToString(outcome.tips);
    for (std::size_t i = 0; i < c.tips.size(); ++i) EXPECT_NE(outcome.tips[i].find(c.tips[i]), std::string::npos);
    EXPECT_EQ(recomputed, c.usable ? int(these.size()) : 0) << "a refusal leaves the lines";
    for (std::size_t i = 0; i < these.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_DOUBLE_EQ(Number(*these[i], DetailFields::StockQty), c.after[i].first);
      if (c.mode != kOrderInvoiceAfterGoods) {
        EXPECT_DOUBLE_EQ(Number(*these[i], DetailFields::BackorderQty), c.after[i].second);
      }
    }
  }
  ExpectHealthy();
}

// The process popup of a purchase order: the process items by their place in the popup.
TEST_F(OrderReceiptTest, TheProcessPopupPreparesTheLinesAndTheReceiveCellChecksThem) {
  constexpr std::int16_t kEnterOrder = 1, kGoodsBefore = 7, kGoodsAfter = 8, kInvoiceAfterGoods = 10;
  CTrnForm* w = NewOrder(kTransPO, "KIWIMET", "Received in the window", {{"W100", "5"}});
  ASSERT_NE(w, nullptr);
  CDetail& line = *w->grid->Line(0);
  const std::int32_t receive = w->grid->FieldToColumn(DetailFields::StockQty);
  ASSERT_GE(receive, 0);
  // Entering the order receives nothing: the Receive cell shows "-" and does not open.
  EXPECT_EQ(Cell(*w, 0, receive), "-");
  EXPECT_FALSE(w->grid->IsCellEditable({receive, 0}));
  const auto choose = [&](std::int16_t item) {
    gTipBuffer.clear();
    w->SetPopupItem(Item::kProcessPO, item);
    Hit(*w, Item::kProcessPO);
    gApplication->RunChores();
  };
  // Goods after invoice without a prepayment goes back to entering the order.
  choose(kGoodsAfter);
  EXPECT_EQ(w->GetPopupItem(Item::kProcessPO), kEnterOrder);
  EXPECT_NE(gTipBuffer.find("No prepayment invoice"), std::string::npos) << gTipBuffer;
  // A new order has received nothing to bill.
  choose(kInvoiceAfterGoods);
  EXPECT_EQ(w->GetPopupItem(Item::kProcessPO), kEnterOrder);
  EXPECT_NE(gTipBuffer.find("No stock has been received without invoice"), std::string::npos) << gTipBuffer;

  choose(kGoodsBefore);
  ASSERT_EQ(w->GetPopupItem(Item::kProcessPO), kGoodsBefore);
  EXPECT_EQ(Cell(*w, 0, receive), "5");
  EXPECT_TRUE(w->grid->IsCellEditable({receive, 0}));
  EXPECT_DOUBLE_EQ(Number(line, DetailFields::StockQty), 5);
  EXPECT_DOUBLE_EQ(Number(line, DetailFields::BackorderQty), 0);
  EXPECT_NEAR(w->totals.debits, 5 * Number(line, DetailFields::CostPrice), 0.005) << "the totals follow";
  // Receiving in the Receive cell: the back order follows; more than ordered is noted, twice
  // the order with the hint of invoicing after the goods.
  struct Typed {
    const char* quantity;
    double backorder;
    const char* tip;
  };
  const Typed typed[] = {{"3", 2, nullptr},
                         {"7", 0, "Note: Total quantity received exceeds quantity ordered"},
                         {"10", 0, "You should probably select Receive Invoice After Goods processing mode."}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.quantity);
    gTipBuffer.clear();
    ASSERT_TRUE(Enter(*w, 0, receive, t.quantity));
    gApplication->RunChores();
    EXPECT_DOUBLE_EQ(Number(line, DetailFields::BackorderQty), t.backorder);
    const std::string expected = t.tip ? t.tip : "";
    EXPECT_EQ(gTipBuffer.find("exceeds") != std::string::npos, !expected.empty()) << gTipBuffer;
    EXPECT_NE(gTipBuffer.find(expected), std::string::npos) << gTipBuffer;
  }
  Discard(*w);
}

// A stored order that received 6 of its 8 before the invoice: billing after the goods
// bills what was received, and a quantity typed beyond it goes back with a tip.
TEST_F(OrderReceiptTest, AnInvoiceAfterGoodsBillsNoMoreThanWasReceived) {
  constexpr std::int16_t kInvoiceAfterGoods = 10;
  CTrnForm* w = NewOrder(kTransPO, "KIWIMET", "Billed after the goods", {{"W100", "8"}});
  ASSERT_NE(w, nullptr);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const std::string reference =
      TextOf(kTransactionTable, TransactionFields::Description, "Billed after the goods", TransactionFields::OurRef);
  Owned<CRecord> order = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, reference);
  ASSERT_EQ(order->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  const auto sequence = std::int32_t(order->Selection()->CurrentSequenceNumber());
  Received(sequence, {{"W100", 6}});
  {
    Owned<CRecord> line = posting_books::Find(kDetailTable, DetailFields::ParentSeq, sequence);
    line->ReadWithLock();
    SetDoubleField(*line, DetailFields::PrevShipQty, 6);
    ASSERT_EQ(line->Write(), noErr);
    line->Selection()->UnlockCurrentRecord();
  }
  w = OpenRef(reference);
  ASSERT_NE(w, nullptr);
  w->SetPopupItem(Item::kProcessPO, kInvoiceAfterGoods);
  Hit(*w, Item::kProcessPO);
  ASSERT_EQ(w->GetPopupItem(Item::kProcessPO), kInvoiceAfterGoods);
  CDetail& line = *w->grid->Line(0);
  EXPECT_DOUBLE_EQ(Number(line, DetailFields::StockQty), 6) << "bills what was received";
  const std::int32_t billed = w->grid->FieldToColumn(DetailFields::StockQty);
  struct Typed {
    const char* quantity;
    double kept;
    bool tip;
  };
  for (const Typed& t : {Typed{"5", 5, false}, Typed{"7", 6, true}}) {
    SCOPED_TRACE(t.quantity);
    gTipBuffer.clear();
    ASSERT_TRUE(Enter(*w, 0, billed, t.quantity));
    gApplication->RunChores();
    EXPECT_DOUBLE_EQ(Number(line, DetailFields::StockQty), t.kept);
    EXPECT_EQ(gTipBuffer.find("Invoiced qty cannot exceed received qty") != std::string::npos, t.tip) << gTipBuffer;
  }
  // The order quantity opens read-only while the order is billed after the goods.
  const std::int32_t ordered = w->grid->FieldToColumn(DetailFields::OrderQty);
  const std::string shown = w->grid->GetText(0, ordered);
  ASSERT_TRUE(w->grid->ActivateCell({ordered, 0}));
  ASSERT_NE(w->grid->editor, nullptr);
  EXPECT_TRUE(w->grid->editor->readOnly);
  ws.SendMessage(w->grid->editor->hwnd, WM_CHAR, '2', 0);
  EXPECT_EQ(w->grid->editor->GetText(), shown);
  EXPECT_TRUE(w->grid->CommitCell());
  EXPECT_DOUBLE_EQ(Number(line, DetailFields::OrderQty), 8);
  Discard(*w);
  ExpectHealthy();
}

}  // namespace
