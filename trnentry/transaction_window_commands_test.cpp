// The transaction window's commands on the headless host over the sample: Reverse turns an
// invoice into a credit note; a type change or a journal kind change that would lose what
// was typed asks first; a posted transaction's header changes are written without touching
// its lines, a changed due date only after the user agrees, and marked.
#include <gtest/gtest.h>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "controls/edit_text.h"
#include "controls/tab_control.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"

namespace {

using Item = CTrnForm::Item;

// The window's source keeps this number in an unnamed namespace, so it is repeated here. The two
// must stay equal, or DoCommand passes the command on instead of reversing.
constexpr std::int32_t kReverseCommand = 3014;

// Builds expected cell text through the number formatter, so a comparison does not depend on how
// the test would print a double. The formatter fills a length-prefixed Str255, which has to be
// converted before it can be compared.
std::string Quantity(double value) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(11, value, text);
  return PStrToString(text);
}

TEST_F(TransactionWindowTest, ReverseNegatesTheAmountAndEveryLine) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "DELTA");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "4000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  // 115.00 is the line's 100.00 plus 15.00 tax, so header and line agree before the reversal.
  Type(*w, Item::kGross, "115.00");
  w->UpdateMenus();
  // Reverse treats header and lines separately: it writes the negated gross into the field, then
  // calls NegateAmounts on every line. The checks below therefore look at the field, the cells and
  // the footer.
  w->DoCommand(kReverseCommand);
  EXPECT_EQ(w->GetTextString(Item::kGross), "-115.00");
  EXPECT_EQ(Cell(*w, 0, 3), "-100.00");
  EXPECT_EQ(Cell(*w, 0, 6), "-115.00");
  EXPECT_EQ(Footer(*w, 6, 1), "-115.00");
  EXPECT_NE(w->window, nullptr);
  w->CancelAndClose();
  // A posted transaction is not reversed in place.
  CTrnForm* stored = OpenRef("INV1002");
  ASSERT_NE(stored, nullptr);
  EXPECT_FALSE(stored->CanReverse());
  stored->CancelAndClose();
}

TEST_F(TransactionWindowTest, ChangingTypeOrJournalKindAsksBeforeLosingWhatWasTyped) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  // With a zero gross and an empty description ChangeType returns true before reaching its alert.
  w->DoCommand(5900);  // nothing typed: no question
  EXPECT_EQ(w->typeCode, kTransCP);
  EXPECT_TRUE(AlertTexts().empty());
  Type(*w, Item::kDesc, "Rent");
  // The answer must be queued first, because the alert runs inside DoCommand. Only answer 1 lets
  // ChangeType go on, so 2 leaves typeCode as it was.
  TheHeadlessUIPort().QueueAnswer(2);  // No
  w->DoCommand(5903);
  EXPECT_EQ(w->typeCode, kTransCP);
  EXPECT_TRUE(AlertShown("Are you sure you want to change the transaction type?"));
  w->CancelAndClose();

  // A journal of two lines: Make to Transfer asks nothing, Transfer to General asks.
  CTrnForm* j = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(j, nullptr);
  ws.RunUntilIdle();
  auto* tabs = dynamic_cast<CTabControl*>(j->GetPane(Item::kTabs));
  ASSERT_NE(tabs, nullptr);
  tabs->SetValue(TabOfJournalKind(1));
  // SetValue only moves the tab. The hit is what commits the open cell and runs ApplyJournalKind,
  // which reads the kind back from the tab.
  Hit(*j, Item::kTabs);
  Hit(*j, Item::kAdd);
  // The second line matters: ChangeJournalType agrees without asking while the grid has one line
  // or none.
  Hit(*j, Item::kAdd);
  TheHeadlessUIPort().Reset();
  // Kinds 1 and 6 both belong to the stock kinds, between which ChangeJournalType never asks. Kind
  // 0 does not, so the later move from 6 to 0 does ask.
  tabs->SetValue(TabOfJournalKind(6));
  Hit(*j, Item::kTabs);
  EXPECT_EQ(j->journalKind, 6);
  EXPECT_TRUE(AlertTexts().empty());
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Change
  tabs->SetValue(TabOfJournalKind(0));
  Hit(*j, Item::kTabs);
  EXPECT_TRUE(AlertShown("Are you sure you want to change the journal type?"));
  EXPECT_EQ(j->journalKind, 6);
  // The click had already moved the tab to kind 0, so ApplyJournalKind has to set it back after
  // the refusal. Otherwise the tab and journalKind would disagree.
  EXPECT_EQ(tabs->GetValue(), TabOfJournalKind(6));
  j->modified = false;
  j->CancelAndClose();
}

TEST_F(TransactionWindowTest, APostedTransactionsHeaderChangesAreWrittenAndMarked) {
  // Looks the transaction up again on every call, so the checks see what was stored and not the
  // window's copy.
  const auto reread = [] { return posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1002"); };
  const double gross = reread()->GetNumber(TransactionFields::Gross);
  // The colour alone: written without a question, not marked.
  CTrnForm* w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->posted);
  w->SetPopupItem(Item::kColour, 4);
  Hit(*w, Item::kColour);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertTexts().empty()) << testing::PrintToString(AlertTexts());
  // The popup's item number is not the stored value: item 4 reads back as 2.
  EXPECT_EQ(RawField16(*reread(), TransactionFields::Colour), 2);
  EXPECT_EQ(RawField32(*reread(), TransactionFields::Flags) & 0x4000, 0u);
  // The due date: asked first; "Don't save" writes nothing, "Save changes" writes and marks it.
  const std::uint32_t due = RawField32(*reread(), TransactionFields::DueDate);
  // Dates count seconds, so 30 * 86400 = 2,592,000 puts the new due date thirty days after the
  // transaction date.
  const std::uint32_t later = RawField32(*reread(), TransactionFields::TransDate) + 30 * 86400;
  // The refusal has to come first. Once answer 1 has stored the later date and the mark, a refused
  // pass could no longer find the old date and a clear flag.
  for (const int answer : {2, 1}) {
    SCOPED_TRACE(answer);
    TheHeadlessUIPort().Reset();
    w = OpenRef("INV1002");
    ASSERT_NE(w, nullptr);
    w->SetDate(Item::kDueDate, Date1904(later));
    Hit(*w, Item::kDueDate);
    TheHeadlessUIPort().QueueAnswer(answer);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    EXPECT_TRUE(AlertShown("Are you sure you want to save the changes made to this posted transaction?"));
    EXPECT_EQ(RawField32(*reread(), TransactionFields::DueDate), answer == 1 ? later : due);
    EXPECT_EQ((RawField32(*reread(), TransactionFields::Flags) & 0x4000) != 0, answer == 1);
  }
  EXPECT_NEAR(reread()->GetNumber(TransactionFields::Gross), gross, 0.001);
  ExpectHealthy();
}

TEST_F(TransactionWindowTest, TheLineMenuSplitsOneUnitOffAndMergesItBack) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  auto* tabs = dynamic_cast<CTabControl*>(w->GetPane(Item::kTabs));
  tabs->SetValue(2);
  Hit(*w, Item::kTabs);
  w->SetTextString(Item::kDept, "RETL");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "W100"));
  ASSERT_TRUE(Enter(*w, 0, 1, "3"));
  w->GridLineCommand(kSplitLineCommand, 0);
  ASSERT_EQ(w->grid->rowCount, 2);
  EXPECT_EQ(Cell(*w, 0, 1), "2");
  EXPECT_EQ(Cell(*w, 1, 1), "1");
  EXPECT_EQ(Cell(*w, 1, 6), "12.50");
  // The unit price is 12.50, so lines of 2 and 1 still total 25.00 + 12.50 = 37.50, as the single
  // line of 3 did.
  EXPECT_EQ(Footer(*w, 6, 1), "37.50");
  w->GridLineCommand(kMergeLinesCommand, 0);
  ASSERT_EQ(w->grid->rowCount, 1);
  EXPECT_EQ(Cell(*w, 0, 1), "3");
  EXPECT_EQ(Cell(*w, 0, 6), "37.50");
  // MergeLines is called directly because GridLineCommand turns a refusal into a beep and drops
  // the code.
  EXPECT_EQ(w->MergeLines(0), 2) << "no next line";
  w->modified = false;
  w->CancelAndClose();
}

TEST_F(TransactionWindowTest, NewLinesTakeTheUnallocatedAmountTheJobAndTheKindsQuantity) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kGross, "230.00");
  Hit(*w, Item::kAdd);
  EXPECT_EQ(Cell(*w, 0, 6), "230.00");
  ASSERT_TRUE(Enter(*w, 0, 0, "4000"));
  // Cutting the first line from 230.00 to 115.00 leaves 230.00 - 115.00 = 115.00 for the next line
  // to take.
  ASSERT_TRUE(Enter(*w, 0, 6, "115.00"));
  // The job code is written straight into the line's record, from which the next added line picks
  // it up.
  SetTextField(*w->grid->Line(0), DetailFields::JobCode, "JOB1");
  Hit(*w, Item::kAdd);
  EXPECT_EQ(Cell(*w, 1, 6), "115.00") << "what the first line leaves of the total";
  EXPECT_EQ(posting_records::ShortText(*w->grid->Line(1), DetailFields::JobCode), "JOB1");
  w->modified = false;
  w->CancelAndClose();
  // A Make journal's new line takes one item out.
  CTrnForm* j = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(j, nullptr);
  ws.RunUntilIdle();
  auto* tabs = dynamic_cast<CTabControl*>(j->GetPane(Item::kTabs));
  tabs->SetValue(TabOfJournalKind(1));
  Hit(*j, Item::kTabs);
  // The line is added after the tab is applied, since its starting quantity depends on the journal
  // kind. With an empty grid the change of kind asks nothing.
  Hit(*j, Item::kAdd);
  EXPECT_EQ(j->grid->Line(0)->GetNumber(DetailFields::StockQty), -1);
  j->modified = false;
  j->CancelAndClose();
}

TEST_F(TransactionWindowTest, AvailableStockOnASalesOrderLeavesOutWhatOtherOpenOrdersHold) {
  Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
  const double onHand = item->GetNumber(ProductFields::StockOnHand);
  // Opens a sales order for the given quantity and leaves it unsaved. It uses EXPECT_ checks
  // because the ASSERT_ macros return without a value, which a lambda returning the window cannot
  // do.
  const auto order = [this](const char* quantity) {
    CTrnForm* w = OpenNewTransactionWindow(kTransSO);
    EXPECT_NE(w, nullptr);
    ws.RunUntilIdle();
    Type(*w, Item::kName, "DELTA");
    w->SetTextString(Item::kDept, "RETL");
    Hit(*w, Item::kAdd);
    EXPECT_TRUE(Enter(*w, 0, 0, "W100"));
    EXPECT_TRUE(Enter(*w, 0, 1, quantity));
    return w;
  };
  CTrnForm* first = order("4");
  // The order's own 4 are not taken off: the cell still shows the full stock on hand.
  EXPECT_EQ(Cell(*first, 0, 2), Quantity(onHand)) << "no other order holds any";
  Hit(*first, Item::kOK);
  ws.RunUntilIdle();
  ASSERT_EQ(posting_books::FindByText(kTransactionTable, TransactionFields::NameCode, "DELTA")->Selection()->Count() > 0, true);
  CTrnForm* second = order("1");
  // The first order is now saved and holds 4, so those come off. This order's own 1 again does
  // not.
  EXPECT_EQ(Cell(*second, 0, 2), Quantity(onHand - 4));
  second->modified = false;
  second->CancelAndClose();
}

TEST_F(TransactionWindowTest, ANamesTaxCodeReachesTheLinesAndHoldStopsPosting) {
  {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, "DELTA");
    // The record is locked before it is changed and unlocked after the write. The block then
    // releases it before the window opens and reads the name.
    name->ReadWithLock();
    SetTextField(*name, NameFields::TaxCode, "E");
    ASSERT_EQ(name->Write(), noErr);
    name->Selection()->UnlockCurrentRecord();
  }
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "4000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  // Before a name is chosen the line is taxed at 15%: 100.00 gives 15.00.
  EXPECT_EQ(Cell(*w, 0, 5), "15.00");
  auto* field = dynamic_cast<CXEditText*>(w->GetPane(Item::kName));
  ASSERT_NE(field, nullptr);
  field->SetText("DELTA");
  // The text is set by code and ValidateField is called by hand, so the field is marked as changed
  // here too.
  field->changedSinceEntry = true;
  EXPECT_TRUE(w->ValidateField(Item::kName));
  EXPECT_EQ(w->GetTextString(Item::kTo), "Delta Engineering Ltd");
  EXPECT_EQ(Cell(*w, 0, 4), "E");
  EXPECT_EQ(Cell(*w, 0, 5), "0.00");
  // The new tax code takes the tax from 15.00 to 0.00, so the footer total falls to 100.00 + 0.00.
  EXPECT_EQ(Footer(*w, 6, 1), "100.00");
  // Hold takes Post off and keeps it off.
  w->SetChecked(Item::kPost, true);
  w->SetChecked(Item::kHold, true);
  // Checking the box alone does nothing to Post. The hit leads through kApplyHold to RefreshStep,
  // which both unchecks and disables it.
  Hit(*w, Item::kHold);
  EXPECT_FALSE(w->IsSet(Item::kPost));
  EXPECT_FALSE(w->GetPane(Item::kPost)->active);
  w->modified = false;
  w->CancelAndClose();
}

}  // namespace
