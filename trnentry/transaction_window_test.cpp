// The transaction window on the headless host over the sample: stored transactions of each
// type load with their labels, lines and totals; a posted one cannot be edited; the
// Transactions list opens the highlighted transaction through the window factory; a new
// sales invoice is entered line by line with the tax and totals recomputed as cells are
// left, and saved with its lines, its books sound; an empty new one closes without saving.
#include "trnentry/transaction_window.h"

#include <gtest/gtest.h>

#include "trnentry/transaction_window_test_fixture.h"

#include "accounting/ledger_posting_records.h"
#include "accounting/order_transactions.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/tabbed_file_list.h"
#include "records/detail.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "dialogs/recwin_test_books.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "trnentry/entry_tables.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_types.h"
#include "controls/tab_control.h"
#include "documents/global.h"
#include "dialogs/record_window_request.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

using Item = CTrnForm::Item;

TEST_F(TransactionWindowTest, AStoredSalesInvoiceLoadsWithItsLinesLabelsAndTotals) {
  CTrnForm* w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->typeCode, kTransDI);
  EXPECT_EQ(w->GetTextString(Item::kNameLabel), "Debtor:");
  EXPECT_EQ(w->GetTextString(Item::kToLabel), "To:");
  EXPECT_EQ(w->GetTextString(Item::kRefLabel), "Invoice #:");
  EXPECT_EQ(w->GetTextString(Item::kName), "BAYSIDE");
  EXPECT_EQ(w->GetTextString(Item::kUserRef), "INV1002");
  EXPECT_EQ(w->GetTextString(Item::kGross), "4,697.75");
  EXPECT_FALSE(Shown(*w, Item::kBank));
  EXPECT_FALSE(Shown(*w, Item::kNameBox));
  EXPECT_TRUE(Shown(*w, Item::kDueDate));
  // By account, with tax: set 200; the system lines are not shown.
  EXPECT_EQ(w->detailList->columnSet, 200);
  EXPECT_TRUE(w->tabTitles == &kAccountItemTitles);
  ASSERT_EQ(w->grid->rowCount, 2);
  EXPECT_EQ(Cell(*w, 0, 0), "4000");
  EXPECT_EQ(Cell(*w, 0, 3), "4,050.00");
  EXPECT_EQ(Cell(*w, 0, 4), "G");
  EXPECT_EQ(Cell(*w, 0, 5), "607.50");
  EXPECT_EQ(Cell(*w, 1, 6), "40.25");
  EXPECT_EQ(Footer(*w, 3, 1), "4,085.00");
  EXPECT_EQ(Footer(*w, 5, 1), "612.75");
  EXPECT_EQ(Footer(*w, 6, 1), "4,697.75");
  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "stored_sales_invoice", "trnentry");
  // Posted: neither its cells nor its header can change, and Cancel leaves it as it was.
  EXPECT_TRUE(w->posted);
  EXPECT_FALSE(w->grid->IsCellEditable({3, 0}));
  EXPECT_FALSE(w->GetPane(Item::kName)->active);
  w->CancelAndClose();
  ExpectHealthy();
}

TEST_F(TransactionWindowTest, EachTypeOfTheSampleIsLabelledForItsType) {
  struct Case {
    const char* ref;
    std::uint16_t type;
    const char* refLabel;
    const char* toLabel;
    bool nameLabelShown, bankShown;
  };
  const Case cases[] = {
      {"KM001", kTransCI, "Invoice #:", "From:", true, false},
      {"RENT01", kTransCP, "Cheque #:", "To:", false, true},
      {"CASH01", kTransCR, "Receipt #:", "From:", false, true},
      {"INV1001", kTransDI, "Invoice #:", "To:", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    CTrnForm* w = OpenRef(c.ref);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->typeCode, c.type);
    EXPECT_EQ(w->GetTextString(Item::kRefLabel), c.refLabel);
    EXPECT_EQ(w->GetTextString(Item::kToLabel), c.toLabel);
    EXPECT_EQ(Shown(*w, Item::kNameLabel), c.nameLabelShown);
    EXPECT_EQ(Shown(*w, Item::kBank), c.bankShown);
    if (c.bankShown) {
      EXPECT_EQ(w->ChosenBank(), "BANK1");
      EXPECT_EQ(w->GetPopupText(Item::kBank).rfind("BANK1: ", 0), 0u) << w->GetPopupText(Item::kBank);
    }
    EXPECT_EQ(Shown(*w, Item::kPost), true);
    EXPECT_GE(w->grid->rowCount, 1);
    w->CancelAndClose();
  }
  // A CI shows its own number under its "Invoice #:" label, as every type does.
  CTrnForm* ci = OpenRef("KM001");
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(ci->GetTextString(Item::kUserRef), "KM001");
  EXPECT_EQ(ci->GetTextString(Item::kRefLabel), "Invoice #:");
  ci->CancelAndClose();
}

TEST_F(TransactionWindowTest, ModifyRecordsOnTheTransactionsListOpensTheHighlightedTransaction) {
  gModelessRecordWindows = true;
  ASSERT_TRUE(OpenListWindow(2007));
  ws.RunUntilIdle();
  CTabbedFileList* list = OpenedListWindow(2007);
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->frameOwner->list->Rows(), 1);
  list->frameOwner->list->selection.SelectRow(1, false, true);
  list->UpdateMenus();
  list->DoCommand(kModifyRecordsCommand);
  ws.RunUntilIdle();
  CTrnForm* w = nullptr;
  for (CBureaucrat* b = gGopher; b && !w; b = b->supervisor) w = dynamic_cast<CTrnForm*>(b);
  ASSERT_NE(w, nullptr) << "no transaction window came to the front";
  ASSERT_TRUE(list->Record()->LoadAt(1));
  EXPECT_EQ(w->GetItemValue(-2), std::to_string(list->Record()->Selection()->CurrentSequenceNumber()));
  EXPECT_GE(w->grid->rowCount, 1);
  w->CancelAndClose();
  ws.RunUntilIdle();
  list->Close(false);
  ExpectHealthy();
}

// A duplicate of a stored invoice opens as a new transaction with the original's lines; a
// receipt of a name's invoices is not duplicated (its allocations belong to it).
TEST_F(TransactionWindowTest, ADuplicateOpensWithTheLinesExceptOfAReceiptOfInvoices) {
  const auto duplicate = [](const std::string& ref) {
    auto* window = new CTrnForm;
    RecordWindowRequest request;
    request.selection = ByText(kTransactionTable, TransactionFields::OurRef, ref);
    request.duplicate = true;
    const bool opened = window->InitForm(kTransactionForm, &request, nullptr);
    if (request.selection) request.selection->Dispose();
    return opened ? window : nullptr;
  };
  CTrnForm* original = OpenRef("INV1002");
  ASSERT_NE(original, nullptr);
  const std::int32_t lines = original->grid->rowCount;
  const std::string total = original->GetTextString(Item::kGross);
  original->CancelAndClose();
  ws.RunUntilIdle();
  CTrnForm* copy = duplicate("INV1002");
  ASSERT_NE(copy, nullptr);
  ws.RunUntilIdle();
  EXPECT_EQ(copy->mode, kDuplicate);
  EXPECT_FALSE(copy->posted);
  EXPECT_EQ(copy->grid->rowCount, lines);
  EXPECT_EQ(copy->GetTextString(Item::kGross), total);
  Discard(*copy);

  const std::string receipt = TextOf(kTransactionTable, TransactionFields::Type, "CRD", TransactionFields::OurRef);
  ASSERT_NE(receipt, "<none>");
  TheHeadlessUIPort().Reset();
  EXPECT_EQ(duplicate(receipt), nullptr);
  EXPECT_TRUE(AlertShown("You cannot duplicate debtor/creditor receipts/payments."))
      << testing::PrintToString(AlertTexts());
}

TEST_F(TransactionWindowTest, ANewSalesInvoiceIsEnteredLineByLineAndSaved) {
  // The total is typed, not worked out from the lines: the lines share it.
  gGlobal->SetBoolean(20, false);
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  EXPECT_EQ(w->typeCode, kTransDI);
  EXPECT_EQ(w->mode, kNewRecord);
  EXPECT_EQ(w->GetTextString(Item::kNameLabel), "Debtor:");
  EXPECT_EQ(w->detailList->columnSet, 200);
  Type(*w, Item::kName, "ALPINE");
  Type(*w, Item::kGross, "230.00");
  Type(*w, Item::kDesc, "Entered in the window");

  // An account brings its tax code; the net then makes the tax and gross.
  Hit(*w, Item::kAdd);
  ASSERT_EQ(w->grid->rowCount, 1);
  ASSERT_TRUE(Enter(*w, 0, 0, "4000"));
  EXPECT_EQ(Cell(*w, 0, 4), "G");
  EXPECT_EQ(Cell(*w, 0, 1).empty(), false);
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  EXPECT_EQ(Cell(*w, 0, 5), "15.00");
  EXPECT_EQ(Cell(*w, 0, 6), "115.00");
  // 25% of the total of 230.00 at 15%: net 50.00, tax 7.50, gross 57.50.
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 1, 0, "4100"));
  ASSERT_TRUE(Enter(*w, 1, 3, "25%"));
  EXPECT_EQ(Cell(*w, 1, 3), "50.00");
  EXPECT_EQ(Cell(*w, 1, 5), "7.50");
  EXPECT_EQ(Cell(*w, 1, 6), "57.50");
  // A gross typed as a share of the total: 25% of 230.00 = 57.50 with its tax worked back.
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 2, 0, "4000"));
  ASSERT_TRUE(Enter(*w, 2, 6, "25%"));
  EXPECT_EQ(Cell(*w, 2, 3), "50.00");
  EXPECT_EQ(Cell(*w, 2, 5), "7.50");
  // Changing the tax code to exempt keeps the net and drops the tax.
  ASSERT_TRUE(Enter(*w, 2, 4, "E"));
  EXPECT_EQ(Cell(*w, 2, 5), "0.00");
  EXPECT_EQ(Cell(*w, 2, 6), "50.00");
  // The footer follows every change.
  EXPECT_EQ(Footer(*w, 3, 1), "200.00");
  EXPECT_EQ(Footer(*w, 5, 1), "22.50");
  EXPECT_EQ(Footer(*w, 6, 1), "222.50");
  EXPECT_TRUE(w->modified);
  // A code too long for an account is refused and the edit stays open.
  EXPECT_FALSE(Enter(*w, 2, 0, "40000000000000"));
  w->grid->editor->SetText("4000");
  ASSERT_TRUE(w->grid->CommitCell());

  Type(*w, Item::kGross, "222.50");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored = posting_books::FindByText(kTransactionTable, TransactionFields::Description,
                                                    "Entered in the window");
  ASSERT_EQ(stored->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*stored, TransactionFields::Type), "DII");
  EXPECT_EQ(posting_records::ShortText(*stored, TransactionFields::NameCode), "ALPINE");
  EXPECT_NEAR(stored->GetNumber(TransactionFields::Gross), 222.50, 0.001);
  EXPECT_FALSE(posting_records::ShortText(*stored, TransactionFields::OurRef).empty());
  // Its three lines and the system lines that complete it: the engine posts it as saved.
  EXPECT_EQ(posting_records::ShortText(*stored, TransactionFields::Contra), "ACCREC");
  const std::int32_t sequence = std::int32_t(stored->Selection()->CurrentSequenceNumber());
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
  EXPECT_GE(lines->Count(), 4);
  ExpectHealthy();
  EXPECT_TRUE(PostTransactionAlone(sequence));
  ExpectHealthy();
}

TEST_F(TransactionWindowTest, AnItemLineTakesItsPriceAccountAndTaxFromTheItem) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  auto* tabs = dynamic_cast<CTabControl*>(w->GetPane(Item::kTabs));
  ASSERT_NE(tabs, nullptr);
  tabs->SetValue(2);  // By Item
  Hit(*w, Item::kTabs);
  EXPECT_EQ(w->detailList->columnSet, 198);
  EXPECT_TRUE(w->itemLines);
  w->SetTextString(Item::kDept, "RETL");  // the item's sales account is split by department
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "W100")) << testing::PrintToString(AlertTexts());
  EXPECT_EQ(Cell(*w, 0, 2), "Widget 100 mm");
  EXPECT_EQ(Cell(*w, 0, 1), "1");
  EXPECT_EQ(Cell(*w, 0, 3), "12.50");
  EXPECT_EQ(Cell(*w, 0, 7), "G");
  EXPECT_EQ(Cell(*w, 0, 6), "12.50");
  // Ten of them, then a tenth off: the extension, the tax and the three footer lines follow.
  ASSERT_TRUE(Enter(*w, 0, 1, "10"));
  EXPECT_EQ(Cell(*w, 0, 6), "125.00");
  ASSERT_TRUE(Enter(*w, 0, 5, "10"));
  EXPECT_EQ(Cell(*w, 0, 6), "112.50");
  EXPECT_EQ(Footer(*w, 6, 1), "112.50");
  EXPECT_EQ(Footer(*w, 6, 2), "16.88");  // 16.875 to the even cent
  EXPECT_EQ(Footer(*w, 6, 3), "129.38");
  EXPECT_EQ(posting_records::ShortText(*w->grid->Line(0), DetailFields::Account), "4200-RETL");
  // An item the document does not have: the alert, and the line loses its code and amounts.
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 1, 0, "NOSUCH"));
  EXPECT_EQ(Cell(*w, 1, 0), "");
  EXPECT_EQ(Cell(*w, 1, 6), "0.00");
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  w->CancelAndClose();
}

TEST_F(TransactionWindowTest, NewTransactionsOfEachKindTakeTheirLayout) {
  struct Case {
    std::uint16_t type;
    std::int16_t columnSet;
    const std::string* tabs;
    const char* grossLabel;
    bool grossShown;
  };
  const Case cases[] = {
      {kTransJN, 199, &kJournalKindTitles, "", false},
      // With several currencies the label names the transaction's.
      {kTransSO, 212, &kOrderLineTitles, "NZD Amount:", false},
      {kTransPO, 213, &kOrderLineTitles, "NZD Amount:", false},
      {kTransQU, 211, &kItemsTitle, "NZD Amount:", false},
      {kTransCR, 200, &kAccountItemTitles, "NZD Amount:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeLetters(c.type));
    CTrnForm* w = OpenNewTransactionWindow(c.type);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    EXPECT_EQ(w->typeCode, c.type);
    EXPECT_EQ(w->detailList->columnSet, c.columnSet);
    EXPECT_TRUE(w->tabTitles == c.tabs);
    if (*c.grossLabel) EXPECT_EQ(w->GetTextString(Item::kGrossLabel), c.grossLabel);
    EXPECT_EQ(Shown(*w, Item::kGross), c.grossShown);
    if (c.type == kTransSO || c.type == kTransQU) {
      EXPECT_EQ(w->IsSet(Item::kQuote), c.type == kTransQU) << "the radio names the kind";
      EXPECT_EQ(w->IsSet(Item::kSale), c.type == kTransSO);
    }
    w->CancelAndClose();
    ws.RunUntilIdle();
  }
}

// The grid's header takes the tint of the type (a payment's or receipt's invoice grid too)
// and follows a change of type.
TEST_F(TransactionWindowTest, TheGridHeaderTakesTheColourOfTheType) {
  struct Case {
    std::uint16_t type;
    COLORREF tint;
  };
  for (const Case& c : {Case{kTransDI, RGBColour(0, 0, 128)}, Case{kTransCR, RGBColour(0, 128, 0)},
                        Case{kTransJN, RGBColour(102, 102, 102)}, Case{kTransSO, RGBColour(0, 207, 207)}}) {
    SCOPED_TRACE(TypeLetters(c.type));
    CTrnForm* w = OpenNewTransactionWindow(c.type);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    ASSERT_TRUE(w->detailList->headerColour.has_value());
    EXPECT_EQ(*w->detailList->headerColour, c.tint);
    auto* invoices = dynamic_cast<CEdList*>(w->GetPane(Item::kEntry));
    if (c.type == kTransCR) {
      ASSERT_NE(invoices, nullptr);
      EXPECT_EQ(invoices->headerColour, std::optional<COLORREF>(c.tint)) << "the invoice grid too";
    }
    w->CancelAndClose();
    ws.RunUntilIdle();
  }
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  w->DoCommand(5900);  // Payment
  EXPECT_EQ(w->detailList->headerColour, std::optional<COLORREF>(RGBColour(255, 102, 51)));
  EXPECT_EQ(w->detailList->headerShade, RGBColour(255, 204, 187)) << "each channel 255 - (255 - c) / 3";
  w->CancelAndClose();
}

// The bank popup comes from the bank menu builder: a posted payment offers only its own
// bank, a new payment the active accounts of any currency (the unbanked account left out),
// a new receipt every bank account.
TEST_F(TransactionWindowTest, TheBankPopupOffersTheBanksOfTheTransactionsType) {
  struct Case {
    const char* ref;
    std::uint16_t type;
    std::vector<std::string> banks;
  };
  for (const Case& c : {Case{"RENT01", kTransCP, {"BANK1"}}, Case{nullptr, kTransCP, {"1020", "BANK1", "BANK2", "BANK3"}},
                        Case{nullptr, kTransCR, {"1020", "BANK1", "BANK2", "BANK3", "UNBANK"}}}) {
    SCOPED_TRACE(c.ref ? c.ref : std::to_string(c.type));
    CTrnForm* w = c.ref ? OpenRef(c.ref) : OpenNewTransactionWindow(c.type);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    EXPECT_EQ(w->bankAccounts, c.banks);
    EXPECT_EQ(w->GetPopupText(Item::kBank).find(w->ChosenBank() + ": "), 0u) << w->GetPopupText(Item::kBank);
    w->modified = false;
    w->CancelAndClose();
  }
}

TEST_F(TransactionWindowTest, ATypeCommandTurnsANewTransactionIntoOneOfThatType) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  w->DoCommand(5900);  // Payment
  EXPECT_EQ(w->typeCode, kTransCP);
  EXPECT_EQ(posting_records::ShortText(w->Transaction(), TransactionFields::Type), "CP");
  EXPECT_EQ(w->GetTextString(Item::kRefLabel), "Cheque #:");
  EXPECT_TRUE(Shown(*w, Item::kBank));
  w->DoCommand(5926);  // Sales Order
  EXPECT_EQ(w->detailList->columnSet, 212);
  EXPECT_EQ(w->GetTextString(Item::kGrossLabel), "NZD Amount:") << "the currency's amount, whatever the type";
  w->CancelAndClose();
}

TEST_F(TransactionWindowTest, AJournalKindTabChangesTheColumnsAndTheKind) {
  CTrnForm* w = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  EXPECT_FALSE(Shown(*w, Item::kName));
  auto* tabs = dynamic_cast<CTabControl*>(w->GetPane(Item::kTabs));
  ASSERT_NE(tabs, nullptr);
  const std::pair<std::int16_t, std::int16_t> tabSets[] = {{2, 196}, {3, 196}, {4, 195}, {6, 194}, {7, 195}, {1, 199}};
  for (const auto& [tab, set] : tabSets) {
    tabs->SetValue(tab);
    Hit(*w, Item::kTabs);
    EXPECT_EQ(w->detailList->columnSet, set) << "tab " << tab;
    EXPECT_EQ(JournalKindOfFlags(RawField32(w->Transaction(), TransactionFields::Flags)), JournalKindOfTab(tab));
  }
  tabs->SetValue(3);  // Break shows the value of the source items
  Hit(*w, Item::kTabs);
  EXPECT_TRUE(Shown(*w, Item::kTransferLabel));
  tabs->SetValue(2);  // Make does not
  Hit(*w, Item::kTabs);
  EXPECT_FALSE(Shown(*w, Item::kTransferLabel));
  EXPECT_TRUE(Shown(*w, Item::kProdCode));
  w->CancelAndClose();
}

TEST_F(TransactionWindowTest, AnUnpostedTransactionSavedAgainKeepsOneSetOfLines) {
  CTrnForm* w = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  EXPECT_EQ(w->detailList->columnSet, 199);
  Type(*w, Item::kDesc, "Journal from the window");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "6000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "50"));
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 1, 0, "6100"));
  ASSERT_TRUE(Enter(*w, 1, 4, "50"));
  EXPECT_EQ(Footer(*w, 3, 1), "50.00");
  EXPECT_EQ(Footer(*w, 4, 1), "50.00");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const auto lineCount = [](std::int32_t sequence) {
    Owned<CSelection> lines(NewSelection(kDetailTable));
    lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    return lines->Count();
  };
  Owned<CRecord> stored =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Journal from the window");
  ASSERT_EQ(stored->Selection()->Count(), 1);
  const std::int32_t sequence = std::int32_t(stored->Selection()->CurrentSequenceNumber());
  EXPECT_EQ(lineCount(sequence), 2);

  // Opened again: both lines; a changed amount on each side saved over the old lines.
  CTrnForm* again = new CTrnForm;
  ASSERT_TRUE(recwin_test::OpenOn(*again, kTransactionForm,
                                  ByText(kTransactionTable, TransactionFields::Description, "Journal from the window")));
  ws.RunUntilIdle();
  ASSERT_EQ(again->grid->rowCount, 2);
  EXPECT_FALSE(again->posted);
  ASSERT_TRUE(Enter(*again, 0, 3, "75"));
  ASSERT_TRUE(Enter(*again, 1, 4, "75"));
  EXPECT_TRUE(again->modified);
  Hit(*again, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(lineCount(sequence), 2);
  OwnedRecord first = NewRecordOnSelection(kDetailTable);
  ASSERT_GT(posting_records::SelectText(*first, DetailFields::Account, "6000-"), 0);
  bool found = false;
  for (std::int32_t i = 0; i < first->Selection()->Count(); ++i)
    if (first->LoadAt(i) && std::int32_t(RawField32(*first, DetailFields::ParentSeq)) == sequence) {
      EXPECT_NEAR(first->GetNumber(DetailFields::Debit), 75, 0.001);
      found = true;
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(PostTransactionAlone(sequence));
  ExpectHealthy();
}

TEST_F(TransactionWindowTest, AdjustGstRoundingBringsTheLinesToTheTypedTotal) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  for (std::int32_t row = 0; row < 2; ++row) {
    Hit(*w, Item::kAdd);
    ASSERT_TRUE(Enter(*w, row, 0, "4000"));
    ASSERT_TRUE(Enter(*w, row, 3, "10.10"));  // tax 1.515: 1.52 to the even cent
  }
  EXPECT_EQ(Footer(*w, 6, 1), "23.24");
  Type(*w, Item::kGross, "23.23");
  w->DoCommand(3079);
  EXPECT_EQ(Footer(*w, 6, 1), "23.23");
  EXPECT_EQ(Footer(*w, 5, 1), "3.03");
  w->CancelAndClose();
}

TEST_F(TransactionWindowTest, AnEmptyNewTransactionClosesWithoutSaving) {
  const std::size_t before = Texts(kTransactionTable, TransactionFields::OurRef).size();
  CTrnForm* w = OpenNewTransactionWindow(kTransCP);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  EXPECT_EQ(w->GetTextString(Item::kRefLabel), "Cheque #:");
  EXPECT_TRUE(Shown(*w, Item::kNameBox));
  EXPECT_EQ(w->GetTextString(Item::kNameBox), "Supplier:");
  EXPECT_TRUE(w->Close(false));
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertTexts().empty());
  EXPECT_EQ(Texts(kTransactionTable, TransactionFields::OurRef).size(), before);
}

}  // namespace

namespace {

TEST_F(TransactionWindowTest, AClickedCellTakesTypedTextAndTabLeavesIt) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Hit(*w, Item::kAdd);
  ws.RunUntilIdle();
  ASSERT_EQ(w->grid->rowCount, 1);
  EXPECT_EQ(w->grid->currentCell, (CellRef{0, 0})) << "Add Line opens the new line's first cell";
  w->grid->CommitCell();
  const Rect cell = w->grid->CellRect({0, 0});
  host.Click(w->grid->LocalToScreen({cell.left + 5, cell.top + 5}));
  ws.RunUntilIdle();
  EXPECT_EQ(w->grid->currentCell, (CellRef{0, 0}));
  ASSERT_NE(w->grid->editor, nullptr);
  for (char c : std::string("4000")) host.Key(c, std::uint32_t(c), 0);
  ws.RunUntilIdle();
  EXPECT_EQ(w->grid->editor ? w->grid->editor->GetText() : "", "4000");
  host.Key(9, 9, 0);  // Tab
  ws.RunUntilIdle();
  EXPECT_EQ(Cell(*w, 0, 0), "4000");
  EXPECT_EQ(Cell(*w, 0, 4), "G");
  w->CancelAndClose();
}

}  // namespace
