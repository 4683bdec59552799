// The quote and sales order radios of the transaction window on the headless host over the
// sample: a new quote turned into a sales order ships what the stock allows and is saved as
// an open order numbered from the order sequence; the stored order turned back into a quote
// ships everything again and keeps its number; the type menu's Quote and Sales Order switch
// the same way without asking; an order that shipped goods or took a deposit stays an order,
// its Backorders lines all kept. Post Transactions chooses an order's processing unless it
// is on hold. An order's freight counts in its totals and is saved with it. A purchase order
// received before its invoice is saved only without negative receipts.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "books/line_amounts.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "records/detail.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/entry_tables.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"

namespace {

using Item = CTrnForm::Item;

class OrderKindTest : public TransactionWindowTest {
 protected:
  static double OnHand(const char* code) {
    return posting_books::FindByText(kProductTable, ProductFields::Code, code)->GetNumber(ProductFields::StockOnHand);
  }
  static double Number(CDetail& line, std::int16_t field) { return line.GetNumber(field); }
  static void Click(CTrnForm& w, std::int16_t radio) {
    w.SetChecked(radio, true);
    Hit(w, radio);
  }
  // The stored transaction of the description: its Type, OurRef and its lines' item, ship
  // and back-order quantities.
  struct Stored {
    std::string type, reference;
    std::vector<std::array<double, 2>> quantities;
  };
  static Stored StoredOf(const std::string& description) {
    Stored stored;
    Owned<CRecord> trans = posting_books::FindByText(kTransactionTable, TransactionFields::Description, description);
    if (trans->Selection()->Count() != 1) return stored;
    stored.type = posting_records::ShortText(*trans, TransactionFields::Type);
    stored.reference = posting_records::ShortText(*trans, TransactionFields::OurRef);
    OwnedRecord details = NewRecordOnSelection(kDetailTable);
    details->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                                 std::intptr_t(trans->Selection()->CurrentSequenceNumber()));
    for (std::int32_t i = 0; i < details->Selection()->Count(); ++i)
      if (details->LoadAt(i))
        stored.quantities.push_back(
            {details->GetNumber(DetailFields::StockQty), details->GetNumber(DetailFields::BackorderQty)});
    return stored;
  }
};

TEST_F(OrderKindTest, AQuoteBecomesAnOrderByItsRadioAndBackAgain) {
  const double onHand = OnHand("W100");
  ASSERT_GT(onHand, 0);
  const std::string ordered = std::to_string(int(onHand) + 3);
  CTrnForm* w = NewOrder(kTransQU, "DELTA", "Quoted, then ordered", {{"W100", ordered.c_str()}, {"W150", "1"}});
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->grid->rowCount, 2);
  EXPECT_NEAR(Number(*w->grid->Line(0), DetailFields::StockQty), int(onHand) + 3, 1e-9) << "a quote ships all";
  const double quoted = w->totals.gross;

  Click(*w, Item::kSale);
  EXPECT_EQ(w->typeCode, kTransSO);
  EXPECT_EQ(::TextOf(w->Transaction(), TransactionFields::Type), "SO");
  EXPECT_TRUE(w->IsSet(Item::kSale));
  EXPECT_FALSE(w->IsSet(Item::kQuote));
  EXPECT_TRUE(w->tabTitles == &kOrderLineTitles);
  EXPECT_EQ(w->detailList->columnSet, 212);
  EXPECT_TRUE(Shown(*w, Item::kProcessSO));
  EXPECT_FALSE(Shown(*w, Item::kProcessQU));
  EXPECT_EQ(w->GetTextString(Item::kRefLabel), "Quote/SO #:");
  // The order ships what is on hand and back-orders the rest; its shipment total follows.
  ASSERT_EQ(w->grid->rowCount, 2);
  EXPECT_NEAR(Number(*w->grid->Line(0), DetailFields::StockQty), int(onHand), 1e-9);
  EXPECT_NEAR(Number(*w->grid->Line(0), DetailFields::BackorderQty), 3, 1e-9);
  EXPECT_NEAR(Number(*w->grid->Line(1), DetailFields::StockQty), 1, 1e-9);
  EXPECT_LT(w->totals.gross, quoted);
  ws.RunUntilIdle();
  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "quote_switched_to_order", "trnentry");

  std::string number;
  ReadReferenceSequence(RefCode("SO"), number);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Stored order = StoredOf("Quoted, then ordered");
  EXPECT_EQ(order.type, "SOI") << testing::PrintToString(AlertTexts());
  EXPECT_EQ(order.reference, number) << "numbered from the order sequence";
  ASSERT_EQ(order.quantities.size(), 2u);
  EXPECT_NEAR(order.quantities[0][1], 3, 1e-9);
  ExpectHealthy();

  // The stored order, not processed, becomes a quote again and keeps its number.
  w = OpenRef(order.reference);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->typeCode, kTransSO);
  Click(*w, Item::kQuote);
  EXPECT_EQ(w->typeCode, kTransQU);
  EXPECT_TRUE(w->tabTitles == &kItemsTitle);
  EXPECT_EQ(w->detailList->columnSet, 211);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const Stored quote = StoredOf("Quoted, then ordered");
  EXPECT_EQ(quote.type, "QU");
  EXPECT_EQ(quote.reference, order.reference);
  ASSERT_EQ(quote.quantities.size(), 2u);
  EXPECT_NEAR(quote.quantities[0][0], int(onHand) + 3, 1e-9);
  EXPECT_NEAR(quote.quantities[0][1], 0, 1e-9);
  ExpectHealthy();
}

// "Order Total" is the value of everything ordered, not of what ships now: a back-ordered
// line counts in full, on screen and in the saved order.
TEST_F(OrderKindTest, TheOrderTotalCountsBackorderedQuantities) {
  const double onHand = OnHand("W100");
  ASSERT_GT(onHand, 0);
  const std::string ordered = std::to_string(int(onHand) + 5);
  CTrnForm* w = NewOrder(kTransQU, "DELTA", "Order with a backorder", {{"W100", ordered.c_str()}, {"W150", "2"}});
  ASSERT_NE(w, nullptr);
  const double wholeOrder = w->totals.gross;  // a quote ships everything
  Click(*w, Item::kSale);
  ASSERT_EQ(w->typeCode, kTransSO);
  ASSERT_NEAR(Number(*w->grid->Line(0), DetailFields::BackorderQty), 5, 1e-9);
  ASSERT_LT(w->totals.gross, wholeOrder - 0.005) << "the shipment is smaller than the order";
  EXPECT_EQ(w->GetTextString(Item::kOrderTotal), AmountText(wholeOrder));
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> saved =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Order with a backorder");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_NEAR(saved->GetNumber(TransactionFields::OrderTotal), wholeOrder, 0.005);
  ExpectHealthy();
}

TEST_F(OrderKindTest, TheTypeMenuSwitchesAQuoteAndAnOrderWithoutAsking) {
  CTrnForm* w = NewOrder(kTransSO, "DELTA", "Typed before the switch", {{"W150", "2"}});
  ASSERT_NE(w, nullptr);
  w->DoCommand(5925);  // Quote
  EXPECT_EQ(w->typeCode, kTransQU);
  EXPECT_TRUE(w->IsSet(Item::kQuote));
  EXPECT_EQ(w->GetTextString(Item::kDesc), "Typed before the switch");
  EXPECT_EQ(w->grid->rowCount, 1);
  w->DoCommand(5926);  // Sales Order
  EXPECT_EQ(w->typeCode, kTransSO);
  EXPECT_TRUE(AlertTexts().empty()) << testing::PrintToString(AlertTexts());
  EXPECT_TRUE(w->orderKindSwitched);
  Discard(*w);
}

// An order that shipped part of a line, or took a deposit, stays an order: its radio is
// selected again and the lines the Backorders tab had parked are all back.
TEST_F(OrderKindTest, AProcessedOrderCannotBecomeAQuote) {
  struct Case {
    const char* what;
    double shipped, deposit;
  };
  for (const Case& c : {Case{"shipped", 2, 0}, Case{"deposit", 0, 10}}) {
    SCOPED_TRACE(c.what);
    CTrnForm* w = NewOrder(kTransSO, "DELTA", "Processed order", {{"W150", "2"}, {"W100", "1"}});
    ASSERT_NE(w, nullptr);
    SetDoubleField(*w->grid->Line(0), DetailFields::PrevShipQty, c.shipped);
    SetMoneyField(w->Transaction(), TransactionFields::OrderDeposit, c.deposit);
    ChooseTab(*w, 2);  // Backorders
    EXPECT_EQ(w->grid->rowCount, c.shipped > 0 ? 1 : 2);
    Click(*w, Item::kQuote);
    EXPECT_EQ(w->typeCode, kTransSO);
    EXPECT_EQ(::TextOf(w->Transaction(), TransactionFields::Type), "SO");
    EXPECT_TRUE(w->IsSet(Item::kSale));
    EXPECT_FALSE(w->IsSet(Item::kQuote));
    EXPECT_EQ(w->grid->rowCount, 2);
    Discard(*w);
  }
}

// Only an open quote or order switches; another type's window ignores the radios.
TEST_F(OrderKindTest, OtherTypesAndCompleteOrdersDoNotSwitch) {
  CTrnForm* w = NewItemInvoice({{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  Click(*w, Item::kSale);
  EXPECT_EQ(w->typeCode, kTransDI);
  Discard(*w);
  w = NewOrder(kTransSO, "DELTA", "Complete", {{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  Str255 complete = {0};
  StringToPStr("SOC", complete);
  w->Transaction().WType(complete);
  Click(*w, Item::kQuote);
  EXPECT_EQ(w->typeCode, kTransSO);
  EXPECT_TRUE(w->IsSet(Item::kSale));
  Discard(*w);
}

// Ctrl+K on an order or quote: its processing is chosen in the process popup, unless held;
// a held order's popup stays on entering it.
TEST_F(OrderKindTest, PostTransactionsChoosesTheProcessingOfAnOrder) {
  struct Case {
    std::uint16_t type;
    std::int16_t popup, chosen;
    bool held;
  };
  for (const Case& c : {Case{kTransSO, Item::kProcessSO, 5, false}, Case{kTransQU, Item::kProcessQU, 3, false},
                        Case{kTransPO, Item::kProcessPO, 6, false}, Case{kTransSO, Item::kProcessSO, 1, true}}) {
    SCOPED_TRACE(testing::Message() << TypeLetters(c.type) << (c.held ? " held" : ""));
    CTrnForm* w = NewOrder(c.type, c.type == kTransPO ? "KIWIMET" : "DELTA", "Processed by the command", {{"W150", "1"}});
    ASSERT_NE(w, nullptr);
    if (c.held) {
      w->SetChecked(Item::kHold, true);
      Hit(*w, Item::kHold);
    }
    w->DoCommand(2009);
    EXPECT_EQ(w->GetPopupItem(c.popup), c.chosen);
    EXPECT_EQ(w->mustSave, !c.held) << "OK saves to process";
    if (c.held) {
      // Nor can the popup itself leave entering the order.
      w->SetPopupItem(c.popup, 5);
      Hit(*w, c.popup);
      EXPECT_EQ(w->GetPopupItem(c.popup), 1);
    }
    Discard(*w);
  }
}

// A purchase order received before its invoice (popup item 7) that returns an item asks
// before it is saved: Cancel leaves the return as it is, OK lets it wait on back order; either
// way this save is refused and nothing is written.
TEST_F(OrderKindTest, AReceiptBeforeTheInvoiceTakesNoNegativeQuantity) {
  CTrnForm* w = NewOrder(kTransPO, "KIWIMET", "Returned before invoice", {{"W150", "2"}, {"W100", "-1"}});
  ASSERT_NE(w, nullptr);
  w->SetPopupItem(Item::kProcessPO, 7);
  Hit(*w, Item::kProcessPO);
  ASSERT_EQ(OrderProcessMode(kTransPO, w->GetPopupItem(Item::kProcessPO)), 6);
  CDetail& returned = *w->grid->Line(1);
  ASSERT_LT(Number(returned, DetailFields::StockQty), 0);
  const struct {
    int answer;
    double received;
  } answers[] = {{2, -1}, {1, 0}};  // Cancel, OK
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer);
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(a.answer);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    EXPECT_TRUE(AlertShown("Only positive stock receipts before invoice")) << testing::PrintToString(AlertTexts());
    EXPECT_FALSE(w->valid);
    EXPECT_TRUE(StoredOf("Returned before invoice").type.empty()) << "nothing is written";
    EXPECT_EQ(Number(returned, DetailFields::StockQty), a.received);
  }
  EXPECT_EQ(Number(returned, DetailFields::BackorderQty), -1) << "the return waits on back order";
  EXPECT_EQ(Number(*w->grid->Line(0), DetailFields::StockQty), 2);
  Discard(*w);
}

// An order shows its freight row in a strip of two grid rows cut from the bottom of its
// grid, the amount under the column the footer totals; a new order switched to an invoice
// by the type menu gives the strip back.
TEST_F(OrderKindTest, AnOrdersFreightRowStandsUnderItsShortenedGrid) {
  const auto gridHeight = [](CTrnForm& w) { return w.detailList->frame.Height(); };
  CTrnForm* w = OpenNewTransactionWindow(kTransSO);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  EXPECT_TRUE(w->freightRowShown);
  const std::int32_t orderHeight = gridHeight(*w), strip = 2 * w->grid->rowHeight;
  // Places in the window (the toolbar's band moved the panes after they were placed).
  const auto top = [](const CPane& pane) { return pane.frame.top - pane.originV; };
  const std::int32_t gridBottom = top(*w->detailList) + orderHeight;
  for (std::int16_t item : {Item::kFreightLabel, Item::kFreight, Item::kSeeFreight, Item::kFreightDetails,
                            Item::kFreightAmount}) {
    SCOPED_TRACE(item);
    const CPane& pane = *w->GetPane(item);
    EXPECT_TRUE(pane.shown);
    EXPECT_GE(top(pane), gridBottom);
    EXPECT_LE(top(pane) + pane.frame.Height(), gridBottom + strip);
  }
  const Rect column = w->grid->CellRect({w->grid->FieldToColumn(DetailFields::Debit), 0});
  const CPane& amount = *w->GetPane(Item::kFreightAmount);
  const std::int32_t right = amount.hEncl + amount.frame.Width() - w->detailList->hEncl;
  EXPECT_GT(right, column.left);
  EXPECT_LE(right, column.right + 1);

  w->DoCommand(5903);  // Sales Invoice
  ASSERT_EQ(w->typeCode, kTransDI);
  EXPECT_FALSE(w->freightRowShown);
  EXPECT_FALSE(Shown(*w, Item::kFreight));
  EXPECT_FALSE(Shown(*w, Item::kFreightAmount));
  EXPECT_EQ(gridHeight(*w), orderHeight + strip);
  Discard(*w);
}

// An order's freight counts on its side of the totals with its tax (at the freight item's
// sales account's code), is saved with the order and comes back with it.
TEST_F(OrderKindTest, AnOrdersFreightCountsInItsTotalsAndIsSavedWithIt) {
  CTrnForm* w = NewOrder(kTransSO, "DELTA", "Freighted order", {{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  w->AdjustControls();
  const double lines = w->totals.gross, linesTax = w->totals.tax, linesTotal = w->totals.orderTotal;
  // As a stored order's freight is shown: its item and amount.
  w->SetTextString(Item::kFreight, "FITTING");
  w->SetTextString(Item::kFreightAmount, "20.00");
  w->AdjustControls();
  EXPECT_NEAR(w->totals.tax, linesTax + 3, 0.001);
  EXPECT_NEAR(w->totals.gross, lines + 23, 0.001);
  EXPECT_NEAR(w->totals.orderTotal, linesTotal + 23, 0.001);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const std::string reference = TextOf(kTransactionTable, TransactionFields::Description, "Freighted order",
                                       TransactionFields::OurRef);
  ASSERT_NE(reference, "<none>") << testing::PrintToString(AlertTexts());
  Owned<CRecord> stored = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, reference);
  EXPECT_EQ(posting_records::ShortText(*stored, TransactionFields::FreightCode), "FITTING");
  EXPECT_NEAR(stored->GetNumber(TransactionFields::FreightAmount), 20, 0.001);

  CTrnForm* again = OpenRef(reference);
  ASSERT_NE(again, nullptr);
  again->AdjustControls();
  EXPECT_EQ(again->GetTextString(Item::kFreight), "FITTING");
  EXPECT_NEAR(again->totals.gross, lines + 23, 0.001);
  again->CancelAndClose();
  ExpectHealthy();
}

}  // namespace
