// The transaction window's totals beyond the footer texts, on the headless host over the
// sample: the margin row of a sale entered by item (against the items' unit costs), the
// footer totals that answer a click (a journal balanced by one line, a purchase's amount
// taken from its lines), and sorting the lines by a column title (asked the first time, and
// again once a cell was left; a sales order's third title switches what its stock shows),
// and what leaving a cell says: a journal's lack, a tax amount typed over its code's, an item
// description replaced only as the user wants; a stored sales order offers to ship what the
// stock now allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "accounting/order_transactions.h"
#include "accounting/posting_test_util.h"
#include "controls/static_text.h"
#include "documents/global.h"
#include "dialogs/header_edit_list.h"
#include "records/detail.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/application.h"
#include "ui/framework/item_help.h"

namespace {

using Item = CTrnForm::Item;

std::string Money(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

class TransactionTotalsTest : public TransactionWindowTest {
 protected:
  static std::string Text(CTrnForm& w, std::int16_t item) { return w.GetTextString(item); }
  // The unit cost a sale of the item takes.
  static double UnitCost(const char* code) {
    Owned<CRecord> found = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    auto* item = dynamic_cast<CProduct*>(found.get());
    return item ? item->GetUnitCost() : NAN;
  }
  // A click on the footer cell (column, line from 1), in the window as the host delivers it.
  static void ClickFooter(CTrnForm& w, std::int32_t column, std::int32_t line) {
    CEListFtr& footer = *w.detailList->footer;
    std::int32_t x = footer.frame.left;
    for (std::int32_t c = 0; c < column; ++c) x += w.grid->columns[std::size_t(c)].width;
    CMachineEvent event{};
    event.message = WM_LBUTTONDOWN;
    const Point p{x + 4 - footer.originH, footer.frame.top + (line - 1) * footer.lineHeight + 4 - footer.originV};
    w.window->DispatchClick(p, event);
  }
  static bool Hot(CTrnForm& w, std::int32_t column) {
    for (const FooterCellRef& cell : w.detailList->hotCells)
      if (cell.column == column && cell.line == 1) return true;
    return false;
  }
};

TEST_F(TransactionTotalsTest, ASaleByItemShowsItsCostMarginAndShareOfTheSales) {
  gGlobal->SetBoolean(kBooleanShowMargins, true);
  // 10 of W100 at 12.50 less 10%: sales of 112.50 against ten units' cost.
  CTrnForm* w = NewItemInvoice({{"W100", "10"}});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Enter(*w, 0, 5, "10"));
  const double cost = 10 * UnitCost("W100"), margin = 112.50 - cost;
  ASSERT_TRUE(std::isfinite(cost));
  for (std::int16_t item : {Item::kCostLabel, Item::kCostValue, Item::kMarginLabel, Item::kMarginValue})
    EXPECT_TRUE(Shown(*w, item)) << item;
  EXPECT_EQ(Text(*w, Item::kCostValue), Money(cost));
  EXPECT_EQ(Text(*w, Item::kMarginValue), Money(margin));
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.1f%%", margin / 112.50 * 100);
  EXPECT_EQ(Text(*w, Item::kMarginPercent), percent);
  EXPECT_TRUE(Shown(*w, Item::kSlash));
  // The line last entered is the only one: its margin is the transaction's.
  EXPECT_TRUE(Shown(*w, Item::kLineMarginLabel));
  EXPECT_EQ(Text(*w, Item::kLineMarginValue), Money(margin));
  EXPECT_EQ(Text(*w, Item::kLineMarginPercent), percent);
  // Sold for a cent a unit: the margin goes below the cost and shows in red.
  ASSERT_TRUE(Enter(*w, 0, 5, "0"));
  ASSERT_TRUE(Enter(*w, 0, 3, "0.01"));
  EXPECT_EQ(Text(*w, Item::kMarginValue), Money(0.10 - cost));
  EXPECT_NE(dynamic_cast<CXStaticText*>(w->GetPane(Item::kMarginValue))->colour, 0u);
  // Account lines show no margins.
  ChooseTab(*w, 1);
  for (std::int16_t item : {Item::kCostLabel, Item::kMarginValue, Item::kLineMarginValue}) EXPECT_FALSE(Shown(*w, item));
  Discard(*w);
}

TEST_F(TransactionTotalsTest, MarginsStayHiddenWithoutTheSettingAndOnPurchases) {
  gGlobal->SetBoolean(kBooleanShowMargins, false);
  CTrnForm* w = NewItemInvoice({{"W100", "2"}});
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(Shown(*w, Item::kCostLabel));
  Discard(*w);
  gGlobal->SetBoolean(kBooleanShowMargins, true);
  CTrnForm* p = OpenNewTransactionWindow(kTransCI);
  ASSERT_NE(p, nullptr);
  ws.RunUntilIdle();
  ChooseTab(*p, 2);
  EnterItems(*p, {{"W100", "2"}});
  EXPECT_FALSE(Shown(*p, Item::kCostLabel));
  Discard(*p);
}

TEST_F(TransactionTotalsTest, AJournalsDebitOrCreditTotalClickedGetsTheLineThatBalancesIt) {
  CTrnForm* w = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kDesc, "Balanced from its footer");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "6000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "80"));
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 1, 0, "6100"));
  ASSERT_TRUE(Enter(*w, 1, 4, "30"));
  EXPECT_TRUE(Hot(*w, 3));
  EXPECT_TRUE(Hot(*w, 4));
  // Debits exceed credits by 50: a new line credits 50 and waits for its account.
  ClickFooter(*w, 4, 1);
  ASSERT_EQ(w->grid->rowCount, 3);
  EXPECT_EQ(Cell(*w, 2, 4), "50.00");
  EXPECT_EQ(Cell(*w, 2, 3), "0.00");
  EXPECT_EQ(Footer(*w, 3, 1), "80.00");
  EXPECT_EQ(Footer(*w, 4, 1), "80.00");
  EXPECT_EQ(w->grid->currentCell.row, 2);
  EXPECT_EQ(w->grid->currentCell.column, 0);
  ASSERT_TRUE(Enter(*w, 2, 0, "6100"));
  // Balanced: another click changes nothing.
  ClickFooter(*w, 3, 1);
  EXPECT_EQ(w->grid->rowCount, 3);
  // An empty last line is filled rather than another added: 20 more debited, then balanced.
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 3, 0, "6000"));
  ASSERT_TRUE(Enter(*w, 3, 3, "20"));
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 4, 0, "6100"));
  ClickFooter(*w, 3, 1);
  ASSERT_EQ(w->grid->rowCount, 5);
  EXPECT_EQ(Cell(*w, 4, 4), "20.00");
  EXPECT_EQ(Footer(*w, 4, 1), "100.00");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Balanced from its footer");
  ASSERT_EQ(stored->Selection()->Count(), 1);
  EXPECT_TRUE(PostTransactionAlone(std::int32_t(stored->Selection()->CurrentSequenceNumber())));
  ExpectHealthy();
}

TEST_F(TransactionTotalsTest, APurchasesAmountTakesTheTotalOfItsLinesClicked) {
  CTrnForm* w = OpenNewTransactionWindow(kTransCI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "LANDLORD");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "6000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  const std::int32_t gross = w->grid->FieldToColumn(DetailFields::Gross);
  ASSERT_TRUE(Hot(*w, gross));
  EXPECT_FALSE(Hot(*w, w->grid->FieldToColumn(DetailFields::Tax)));
  const std::string total = Footer(*w, gross, 1);
  ClickFooter(*w, gross, 1);
  EXPECT_EQ(Text(*w, Item::kGross), total);
  // Cells that are not hot do nothing.
  w->SetTextString(Item::kGross, "1.00");
  ClickFooter(*w, 2, 1);
  EXPECT_EQ(Text(*w, Item::kGross), "1.00");
  Discard(*w);
  // A sales invoice's amount follows its lines by itself: no total is hot.
  CTrnForm* sale = NewItemInvoice({{"W100", "1"}});
  ASSERT_NE(sale, nullptr);
  EXPECT_TRUE(sale->detailList->hotCells.empty());
  Discard(*sale);
}

TEST_F(TransactionTotalsTest, SortingTheLinesAsksFirstAndAgainOnceACellWasLeft) {
  CTrnForm* w = NewItemInvoice({{"W100", "1"}, {"FITTING", "1"}});
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Cell(*w, 0, 0), "W100");
  // Cancel keeps the order they were entered in.
  TheHeadlessUIPort().QueueAnswer(2);
  w->detailList->ClickTitle(0);
  EXPECT_EQ(AlertTexts().back(), "Really sort the detail lines?");
  EXPECT_EQ(Cell(*w, 0, 0), "W100");
  EXPECT_EQ(w->detailList->sortColumn, -1);
  // Sort: by item code, FITTING first; the same title again turns it round without asking.
  TheHeadlessUIPort().QueueAnswer(1);
  w->detailList->ClickTitle(0);
  EXPECT_EQ(Cell(*w, 0, 0), "FITTING");
  EXPECT_EQ(w->detailList->sortColumn, 0);
  const std::size_t asked = AlertTexts().size();
  w->detailList->ClickTitle(0);
  EXPECT_EQ(Cell(*w, 0, 0), "W100");
  EXPECT_EQ(AlertTexts().size(), asked);
  // A cell left: the order is the user's again, and the next sort asks.
  ASSERT_TRUE(Enter(*w, 0, 1, "3"));
  EXPECT_EQ(w->detailList->sortColumn, -1);
  TheHeadlessUIPort().QueueAnswer(2);
  w->detailList->ClickTitle(0);
  EXPECT_EQ(AlertTexts().size(), asked + 1);
  EXPECT_EQ(Cell(*w, 0, 0), "W100");
  Discard(*w);
}

TEST_F(TransactionTotalsTest, ASalesOrdersThirdTitleSwitchesBetweenAvailableAndOnHand) {
  CTrnForm* w = NewOrder(kTransSO, "ALPINE", "Stock shown two ways", {{"W100", "1"}, {"FITTING", "1"}});
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->grid->columns[2].title, "Avail");
  const std::size_t alerts = AlertTexts().size();
  w->detailList->ClickTitle(2);
  EXPECT_EQ(w->grid->columns[2].title, "SOH");
  // On hand at the line's location (none: what no named location holds), what other orders
  // hold not taken off.
  Owned<CRecord> found = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
  const unsigned char unnamed[1] = {0};
  std::string shown = Cell(*w, 0, 2);
  shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
  EXPECT_NEAR(std::stod(shown), static_cast<CProduct&>(*found).StockForLocation(unnamed), 0.001);
  w->detailList->ClickTitle(2);
  EXPECT_EQ(w->grid->columns[2].title, "Avail");
  EXPECT_EQ(AlertTexts().size(), alerts) << "never asks to sort";
  EXPECT_EQ(w->detailList->sortColumn, -1);
  EXPECT_EQ(Cell(*w, 0, 0), "W100");
  Discard(*w);
}

TEST_F(TransactionTotalsTest, EnteringTheLastLinesAmountOfAnUnbalancedJournalTellsWhatItLacks) {
  CTrnForm* w = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "6000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "80"));
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 1, 0, "6100"));
  gTipBuffer.clear();
  ASSERT_TRUE(w->grid->ActivateCell({4, 1}));
  gApplication->RunChores();
  EXPECT_NE(gTipBuffer.find("This journal requires a credit of 80.00 to balance"), std::string::npos) << gTipBuffer;
  DisposeCoachTip();
  // Balanced, nothing is said.
  w->grid->editor->SetText("80");
  ASSERT_TRUE(w->grid->CommitCell());
  gTipBuffer.clear();
  ASSERT_TRUE(w->grid->ActivateCell({3, 1}));
  gApplication->RunChores();
  EXPECT_EQ(gTipBuffer.find("requires"), std::string::npos) << gTipBuffer;
  Discard(*w);
}

TEST_F(TransactionTotalsTest, ExTaxTakesTheTaxOutOfTheLineEntered) {
  CTrnForm* w = OpenNewTransactionWindow(kTransCI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "LANDLORD");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "6000"));
  // 100.00 typed as the net at 15%: a gross of 115.00. Ex Tax makes the 100.00 the amount
  // with its tax in it.
  const std::int32_t gross = w->grid->FieldToColumn(DetailFields::Gross);
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  ASSERT_EQ(Cell(*w, 0, 4), "G");
  ASSERT_EQ(Cell(*w, 0, gross), "115.00");
  Hit(*w, Item::kExTax);
  EXPECT_EQ(Cell(*w, 0, gross), "100.00");
  EXPECT_EQ(Cell(*w, 0, 3), "86.96");
  EXPECT_EQ(Cell(*w, 0, 5), "13.04");
  EXPECT_EQ(Footer(*w, gross, 1), "100.00");
  Discard(*w);
}

TEST_F(TransactionTotalsTest, ATaxAmountTypedOverTheCodesWarnsUntilTheUserAsksForABeep) {
  CTrnForm* w = OpenNewTransactionWindow(kTransCI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "LANDLORD");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "6000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  const auto warnings = [] {
    std::size_t n = 0;
    for (const std::string& text : AlertTexts()) n += text.rfind("You have just changed the GST amount", 0) == 0;
    return n;
  };
  // The code's own tax, or a share typed with "%", says nothing.
  ASSERT_TRUE(Enter(*w, 0, 5, "15"));
  ASSERT_TRUE(Enter(*w, 0, 5, "10%"));
  EXPECT_EQ(Cell(*w, 0, 5), "10.00");
  EXPECT_EQ(warnings(), 0u);
  // Another amount warns; the gross follows it all the same.
  TheHeadlessUIPort().QueueAnswer(2);  // OK
  ASSERT_TRUE(Enter(*w, 0, 5, "14"));
  EXPECT_EQ(warnings(), 1u);
  EXPECT_EQ(Cell(*w, 0, 6), "114.00");
  TheHeadlessUIPort().QueueAnswer(1);  // Just Beep
  ASSERT_TRUE(Enter(*w, 0, 5, "13"));
  EXPECT_EQ(warnings(), 2u);
  ASSERT_TRUE(Enter(*w, 0, 5, "12"));
  EXPECT_EQ(warnings(), 2u) << "only a beep now";
  EXPECT_EQ(Cell(*w, 0, 6), "112.00");
  Discard(*w);
}

TEST_F(TransactionTotalsTest, AnotherItemReplacesTheLinesDescriptionAsTheUserWants) {
  constexpr int kBooleanAskBeforeReplacing = 26;
  gGlobal->SetBoolean(kBooleanAskBeforeReplacing, true);
  CTrnForm* w = NewItemInvoice({{"W100", "1"}});
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Cell(*w, 0, 2), "Widget 100 mm");
  Owned<CRecord> fitting = posting_books::FindByText(kProductTable, ProductFields::Code, "FITTING");
  const std::string fittingDescription = fitting->GetFieldString(ProductFields::Description);
  ASSERT_NE(fittingDescription, "Widget 100 mm");
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Replace
  ASSERT_TRUE(Enter(*w, 0, 0, "FITTING"));
  EXPECT_EQ(AlertTexts().back(), "Replace product description?");
  EXPECT_EQ(Cell(*w, 0, 2), "Widget 100 mm");
  // Back to W100: its own description is the line's, nothing to ask.
  std::size_t asked = AlertTexts().size();
  ASSERT_TRUE(Enter(*w, 0, 0, "W100"));
  EXPECT_EQ(AlertTexts().size(), asked);
  TheHeadlessUIPort().QueueAnswer(1);  // Replace
  ASSERT_TRUE(Enter(*w, 0, 0, "FITTING"));
  EXPECT_EQ(Cell(*w, 0, 2), fittingDescription.substr(0, 255));
  // Without the setting the item's description always comes, unasked.
  gGlobal->SetBoolean(kBooleanAskBeforeReplacing, false);
  asked = AlertTexts().size();
  ASSERT_TRUE(Enter(*w, 0, 0, "W100"));
  EXPECT_EQ(Cell(*w, 0, 2), "Widget 100 mm");
  EXPECT_EQ(AlertTexts().size(), asked);
  Discard(*w);
}

TEST_F(TransactionTotalsTest, AStoredSalesOrderOffersToShipWhatTheStockNowAllows) {
  constexpr int kBooleanNoShipUpdating = 38;  // "Sales Order Ship Qty Updating", inverted
  gGlobal->SetBoolean(kBooleanNoShipUpdating, false);
  Owned<CRecord> widget = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
  const double onHand = widget->GetNumber(ProductFields::StockOnHand);
  ASSERT_GT(onHand, 10);
  // Ordering more than is in stock ships what is available.
  CTrnForm* w = NewOrder(kTransSO, "ALPINE", "Waiting for widgets", {{"W100", "1"}});
  ASSERT_NE(w, nullptr);
  char ordered[32];
  std::snprintf(ordered, sizeof ordered, "%g", onHand + 5);
  ASSERT_TRUE(Enter(*w, 0, 1, ordered));
  EXPECT_LE(w->grid->Line(0)->GetNumber(DetailFields::StockQty), onHand + 0.0001);
  EXPECT_GE(w->grid->Line(0)->GetNumber(DetailFields::BackorderQty), 5 - 0.0001);
  // Ten ordered, four shipped now: six wait though the stock holds them.
  ASSERT_TRUE(Enter(*w, 0, 1, "10"));
  ASSERT_TRUE(Enter(*w, 0, 3, "4"));
  ASSERT_NEAR(w->grid->Line(0)->GetNumber(DetailFields::BackorderQty), 6, 0.0001);
  TheHeadlessUIPort().QueueAnswer(2);  // "Put invoice on hold?" (the debtor owes): No
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const auto reopen = [&](int answer) {
    TheHeadlessUIPort().QueueAnswer(answer);
    auto* order = new CTrnForm;
    EXPECT_TRUE(recwin_test::OpenOn(*order, kTransactionForm,
                                    ByText(kTransactionTable, TransactionFields::Description, "Waiting for widgets")));
    ws.RunUntilIdle();
    return order;
  };
  CTrnForm* kept = reopen(2);  // Don't Update
  EXPECT_EQ(AlertTexts().back(), "Update ship quantities to match current stock levels?");
  EXPECT_NEAR(kept->grid->Line(0)->GetNumber(DetailFields::BackorderQty), 6, 0.0001);
  Discard(*kept);
  CTrnForm* updated = reopen(1);  // Update
  EXPECT_NEAR(updated->grid->Line(0)->GetNumber(DetailFields::StockQty), 10, 0.0001);
  EXPECT_NEAR(updated->grid->Line(0)->GetNumber(DetailFields::BackorderQty), 0, 0.0001);
  EXPECT_TRUE(updated->modified);
  Discard(*updated);
  // Without the setting nothing is asked.
  gGlobal->SetBoolean(kBooleanNoShipUpdating, true);
  const std::size_t asked = AlertTexts().size();
  CTrnForm* quiet = reopen(1);
  EXPECT_EQ(AlertTexts().size(), asked);
  TheHeadlessUIPort().Reset();
  Discard(*quiet);
}

}  // namespace
