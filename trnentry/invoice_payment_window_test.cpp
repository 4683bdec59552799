// Paying against invoices in the transaction window on the headless host over the sample: a
// new receipt naming the debtor ALPINE shows "Payment on Invoice" with the debtor's
// outstanding invoices; what is typed into their Pay cells is saved through the allocation
// posting (the invoices' paid amounts rise, the books stay sound) and reopening the receipt
// shows its allocations read-only. An allocation beyond the amount is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/reference_numbers.h"
#include "dialogs/entry_pane.h"
#include "dialogs/payment_accounts_window.h"
#include "dialogs/invoice_allocation.h"
#include "documents/global.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "controls/edit_text.h"
#include "dialogs/header_edit_list.h"
#include "records/field_numbers.h"
#include "trnentry/entry_tables.h"
#include "trnentry/overpayment_windows.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/machine_event.h"

namespace {

using Item = CTrnForm::Item;

// The amount as the grid shows it: two places, thousands separated.
std::string FormatNumber(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  std::string shown = text;
  for (int at = int(shown.find('.')) - 3; at > (shown[0] == '-' ? 1 : 0); at -= 3) shown.insert(std::size_t(at), ",");
  return shown;
}

class InvoicePaymentTest : public TransactionWindowTest {
 protected:
  static void LeaveName(CTrnForm& w, const std::string& code) { Leave(w, Item::kName, code); }
  static CEntryPane& Invoices(CTrnForm& w) {
    return dynamic_cast<CEntryPane&>(*dynamic_cast<CEdList&>(*w.GetPane(Item::kEntry)).list);
  }
  // A new receipt from ALPINE: the invoice grid shown at once.
  CTrnForm* NewReceipt() {
    CTrnForm* w = OpenNewTransactionWindow(kTransCR);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    LeaveName(*w, "ALPINE");
    ws.RunUntilIdle();
    return w;
  }
  // A new payment to the creditor paying its first invoice in full; null when it lists none.
  CTrnForm* NewPaymentOfFirstInvoice(const std::string& creditor) {
    CTrnForm* w = OpenNewTransactionWindow(kTransCP);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    LeaveName(*w, creditor);
    ws.RunUntilIdle();
    if (!w->payingInvoices || Invoices(*w).rowCount == 0) return nullptr;
    Invoices(*w).ClickCell({CEntryPane::kOutstanding, 0});
    return w;
  }
  static std::int32_t CountOf(std::int16_t table, std::int16_t field, const std::string& text) {
    return posting_books::FindByText(table, field, text)->Selection()->Count();
  }
  // Types the amount into the row's Pay cell and leaves it.
  static bool Pay(CEntryPane& grid, std::int32_t row, const std::string& amount) {
    if (!grid.ActivateCell({CEntryPane::kPay, row}) || !grid.editor) return false;
    grid.editor->SetText(amount);
    return grid.CommitCell();
  }
  static double Paid(std::uint32_t invoice) {
    OwnedRecord record = FindBySequence(kTransactionTable, std::int32_t(invoice));
    return record ? record->GetNumber(TransactionFields::AmtPaid) : -1;
  }
};

TEST_F(InvoicePaymentTest, AReceiptPaysOneInvoiceInFullAndOneInPartAndShowsThemWhenReopened) {
  const std::vector<AllocationRow> open = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_GE(open.size(), 2u);
  const double owed0 = open[0].money.gross - open[0].money.amtPaid;
  const double owed1 = open[1].money.gross - open[1].money.amtPaid;
  ASSERT_GT(owed1, 10);
  CTrnForm* w = NewReceipt();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->tabTitles == &kPaymentTitles);
  EXPECT_EQ(w->TabShown(), 3);
  ASSERT_TRUE(w->payingInvoices);
  EXPECT_TRUE(Shown(*w, Item::kEntry));
  EXPECT_FALSE(Shown(*w, Item::kList));
  CEntryPane& grid = Invoices(*w);
  ASSERT_EQ(grid.rowCount, std::int32_t(open.size()));
  // Oldest first, as the engine lists them.
  EXPECT_EQ(grid.GetText(0, CEntryPane::kInvoice), open[0].ourRef);
  grid.ClickCell({CEntryPane::kOutstanding, 0});  // in full
  ASSERT_TRUE(Pay(grid, 1, "10.00"));
  Type(*w, Item::kGross, FormatNumber(owed0 + 10));
  EXPECT_EQ(grid.columns[CEntryPane::kPay].footer, FormatNumber(owed0 + 10)) << "the Pay total";
  ws.RunUntilIdle();
  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "invoice_payment_grid", "trnentry");

  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertTexts().empty()) << testing::PrintToString(AlertTexts());
  EXPECT_NEAR(Paid(open[0].invoiceSeq), open[0].money.gross, 0.005);
  EXPECT_NEAR(Paid(open[1].invoiceSeq), open[1].money.amtPaid + 10, 0.005);
  const std::vector<AllocationRow> after = OutstandingInvoiceRows("ALPINE", "CR");
  EXPECT_EQ(after.size(), open.size() - 1) << "the invoice paid in full is no longer open";
  ExpectHealthy();

  // The saved receipt: a posted CRD described by the invoices it pays, whose allocations
  // show read-only.
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description,
                                                   open[0].ourRef + ", " + open[1].ourRef);
  ASSERT_EQ(saved->Selection()->Count(), 1);
  ASSERT_TRUE(saved->LoadAt(0));
  EXPECT_EQ(::TextOf(*saved, TransactionFields::Type), "CRD");
  EXPECT_EQ(::TextOf(*saved, TransactionFields::Status), "P");
  EXPECT_NEAR(saved->GetNumber(TransactionFields::Gross), owed0 + 10, 0.005);
  const std::string reference = ::TextOf(*saved, TransactionFields::OurRef);
  CTrnForm* again = OpenRef(reference);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->payingInvoices);
  EXPECT_TRUE(again->tabTitles == &kPaymentTitles);
  CEntryPane& shown = Invoices(*again);
  ASSERT_EQ(shown.rowCount, 2);
  EXPECT_TRUE(shown.readOnly);
  EXPECT_EQ(shown.GetText(0, CEntryPane::kPay), FormatNumber(owed0));
  EXPECT_EQ(shown.GetText(1, CEntryPane::kPay), "10.00");
  again->CancelAndClose();
}

// The amount of a new receipt fills the invoices oldest first (credits aside) as it is left;
// Distribute (Edit > Budgets, or Ctrl+Down) spreads a changed amount again; amounts the user typed are not overwritten by
// a later amount; the receipt saves what the grid shows.
TEST_F(InvoicePaymentTest, TheAmountFillsTheInvoicesAndDistributeSpreadsItAgain) {
  const std::vector<AllocationRow> open = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_GE(open.size(), 2u);
  const double owed0 = open[0].money.gross - open[0].money.amtPaid;
  ASSERT_GT(open[1].money.gross - open[1].money.amtPaid, 10);
  CTrnForm* w = NewReceipt();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->payingInvoices);
  CEntryPane& grid = Invoices(*w);
  Leave(*w, Item::kGross, FormatNumber(owed0 + 10));
  EXPECT_EQ(grid.GetText(0, CEntryPane::kPay), FormatNumber(owed0));
  EXPECT_EQ(grid.GetText(1, CEntryPane::kPay), "10.00");
  EXPECT_EQ(grid.columns[CEntryPane::kPay].footer, FormatNumber(owed0 + 10));

  // A smaller amount through Edit > Budgets > Distribute: the oldest takes it all.
  Type(*w, Item::kGross, FormatNumber(owed0 - 1));
  w->UpdateMenus();
  w->DoCommand(30603);
  EXPECT_EQ(grid.GetText(0, CEntryPane::kPay), FormatNumber(owed0 - 1));
  EXPECT_EQ(grid.GetText(1, CEntryPane::kPay), "0.00");
  EXPECT_EQ(grid.columns[CEntryPane::kPay].footer, FormatNumber(owed0 - 1));

  // Rows above the grid's current row keep what the user typed.
  ASSERT_TRUE(Pay(grid, 0, "5.00"));
  Leave(*w, Item::kGross, "25.00");
  EXPECT_NE(grid.GetText(1, CEntryPane::kPay), "25.00") << "the user's amounts stay as they are";
  // Ctrl+Down in the amount distributes from the grid's current row.
  grid.currentCell = {CEntryPane::kPay, 1};
  w->SelectItem(Item::kGross);
  CMachineEvent control;
  control.synthesised = true;
  control.modifiers = 8;
  w->DoKeyDown(31, control);
  EXPECT_EQ(grid.GetText(0, CEntryPane::kPay), "5.00");
  EXPECT_EQ(grid.GetText(1, CEntryPane::kPay), "20.00");

  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertTexts().empty()) << testing::PrintToString(AlertTexts());
  EXPECT_NEAR(Paid(open[0].invoiceSeq), open[0].money.amtPaid + 5, 0.005);
  EXPECT_NEAR(Paid(open[1].invoiceSeq), open[1].money.amtPaid + 20, 0.005);
  ExpectHealthy();
}

TEST_F(InvoicePaymentTest, TabsSwitchGridsAndMoreThanTheAmountIsRefused) {
  CTrnForm* w = NewReceipt();
  ASSERT_NE(w, nullptr);
  ChooseTab(*w, 1);
  EXPECT_FALSE(w->payingInvoices);
  EXPECT_TRUE(Shown(*w, Item::kList));
  EXPECT_FALSE(Shown(*w, Item::kEntry));
  ChooseTab(*w, 3);
  ASSERT_TRUE(w->payingInvoices);
  const std::int32_t receipts = CountOf(kTransactionTable, TransactionFields::Type, "CRD");
  ASSERT_TRUE(Pay(Invoices(*w), 0, "20.00"));
  Type(*w, Item::kGross, "5.00");
  Hit(*w, Item::kOK);
  EXPECT_TRUE(AlertShown("more than the cheque amount"));
  EXPECT_EQ(CountOf(kTransactionTable, TransactionFields::Type, "CRD"), receipts) << "nothing saved";
  EXPECT_TRUE(w->payingInvoices) << "the window stays open";
  ExpectHealthy();
}

TEST_F(InvoicePaymentTest, ANameThatIsNotADebtorKeepsTheLines) {
  CTrnForm* w = OpenNewTransactionWindow(kTransCR);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  LeaveName(*w, "POWERCO");
  EXPECT_FALSE(w->payingInvoices);
  EXPECT_TRUE(w->tabTitles == &kAccountItemTitles);
}

// The Pay total answers a click while invoices are paid: the amount takes it.
TEST_F(InvoicePaymentTest, ThePayTotalClickedBecomesTheAmount) {
  const std::vector<AllocationRow> open = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_GE(open.size(), 1u);
  CTrnForm* w = NewReceipt();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Pay(Invoices(*w), 0, "25"));
  auto& frame = dynamic_cast<CEdList&>(*w->GetPane(Item::kEntry));
  ASSERT_EQ(frame.hotCells, (std::vector<FooterCellRef>{{CEntryPane::kPay, 1}}));
  EXPECT_FALSE(frame.ClickFooter({CEntryPane::kGross, 1})) << "only the Pay total";
  EXPECT_TRUE(frame.ClickFooter({CEntryPane::kPay, 1}));
  EXPECT_EQ(w->GetTextString(Item::kGross), "25.00");
  w->modified = false;
  w->CancelAndClose();
}

// A receipt of 25.00 more than the invoice it pays asks how the excess is recorded: Go Back
// returns to the amount with nothing written; "Record as a credit with a debit/credit note
// pair" saves the receipt paying the invoice and a debit note of the excess, whose credit
// note stays open as the debtor's credit.
TEST_F(InvoicePaymentTest, AReceiptAboveTheInvoicesItPaysRecordsItsExcessAsTheUserSays) {
  gGlobal->SetText("contraSuspense", "6400");
  const std::vector<AllocationRow> open = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_FALSE(open.empty());
  const double owed = open[0].money.gross - open[0].money.amtPaid;
  CTrnForm* w = NewReceipt();
  ASSERT_NE(w, nullptr);
  Invoices(*w).ClickCell({CEntryPane::kOutstanding, 0});  // in full
  Type(*w, Item::kGross, FormatNumber(owed + 25));
  const std::int32_t before = CountOf(kTransactionTable, TransactionFields::NameCode, "ALPINE");

  std::string message;
  WhenFormOpens(kDebtorOverpaymentForm, 9, [&](CForm& form) {
    message = form.GetTextString(2);
    form.CancelAndClose();  // Go Back
  });
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(message, "There is 25.00 of the receipt amount not allocated to invoices. You can record this as an "
                     "overpayment or as a debit/credit note pair.");
  EXPECT_EQ(CountOf(kTransactionTable, TransactionFields::NameCode, "ALPINE"), before) << "nothing written";
  ASSERT_NE(w->window, nullptr) << "the receipt stays open";

  std::string okTitle;
  WhenFormOpens(kDebtorOverpaymentForm, 9, [&](CForm& form) {
    form.SelectRadio(3);  // R_NOTE
    form.ItemHit(3);
    form.AdjustControls();
    okTitle = form.GetTextString(10);
    form.HitDefaultButton();
  });
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(okTitle, "Record Credit");
  EXPECT_NEAR(Paid(open[0].invoiceSeq), open[0].money.gross, 0.005);
  Owned<CRecord> receipt = posting_books::FindByText(kTransactionTable, TransactionFields::Description, open[0].ourRef);
  ASSERT_EQ(receipt->Selection()->Count(), 1);
  ASSERT_TRUE(receipt->LoadAt(0));
  EXPECT_NEAR(receipt->GetNumber(TransactionFields::Gross), owed + 25, 0.005);
  const std::string notes = "Overpayment " + ::TextOf(*receipt, TransactionFields::OurRef) + "; " + open[0].ourRef;
  Owned<CRecord> pair = posting_books::FindByText(kTransactionTable, TransactionFields::Description, notes);
  ASSERT_EQ(pair->Selection()->Count(), 2) << "the debit and the credit note";
  double paid = 0, gross = 0;
  for (std::int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(pair->LoadAt(i));
    gross += pair->GetNumber(TransactionFields::Gross);
    paid += pair->GetNumber(TransactionFields::AmtPaid);
  }
  EXPECT_NEAR(gross, 0, 0.005) << "+25.00 and -25.00";
  EXPECT_NEAR(paid, 25, 0.005) << "the receipt pays the debit note";
  receipt.reset();
  pair.reset();
  ExpectHealthy();
}

// A receipt paying 5.00 less than ALPINE's oldest invoice, or a payment 5.00 less than
// KIWIMET's, writing off the rest asks the write-off account in Payment/Write Off: Cancel
// keeps the window open with nothing written; OK saves it, the invoice paid and written
// off, the account remembered for receipts or for payments.
TEST_F(InvoicePaymentTest, AWriteOffAsksItsAccountBeforeTheReceiptOrPaymentIsSaved) {
  enum : std::int16_t { S_OK = 3, S_WRITEOFF = 5 };
  struct Side {
    bool receipt;
    const char* name;
  };
  for (const Side& side : {Side{true, "ALPINE"}, Side{false, "KIWIMET"}}) {
    SCOPED_TRACE(side.name);
    const char* slot = CReceiveConfSimple::WriteOffSlot(!side.receipt);
    gGlobal->SetText(slot, "");
    const std::vector<AllocationRow> open = OutstandingInvoiceRows(side.name, side.receipt ? "CR" : "CP");
    ASSERT_FALSE(open.empty());
    const double owed = open[0].money.gross - open[0].money.amtPaid;
    ASSERT_GT(owed, 5);
    CTrnForm* w = side.receipt ? NewReceipt() : NewPaymentOfFirstInvoice(side.name);
    ASSERT_NE(w, nullptr);
    CEntryPane& grid = Invoices(*w);
    ASSERT_TRUE(Pay(grid, 0, FormatNumber(owed - 5)));
    ASSERT_TRUE(grid.ClickCell({CEntryPane::kWriteOff, 0}));
    ASSERT_EQ(grid.GetText(0, CEntryPane::kWriteOff), "1");
    Type(*w, Item::kGross, FormatNumber(owed - 5));
    const std::int32_t before = CountOf(kTransactionTable, TransactionFields::NameCode, side.name);
    struct Case {
      bool accept;
      std::int32_t written;  // transactions of the name added: the receipt and the write-off
      double paid;           // the invoice's AmtPaid then
    };
    const Case cases[] = {{false, 0, open[0].money.amtPaid}, {true, 2, open[0].money.gross}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.accept ? "OK" : "Cancel");
      bool asked = false, okBeforeAccount = true;
      WhenFormOpens(kSimpleConfirmationForm, 7, [&](CForm& form) {
        asked = true;
        form.AdjustControls();
        okBeforeAccount = form.GetPane(S_OK)->active;
        if (!c.accept) return form.CancelAndClose();
        form.SetTextString(S_WRITEOFF, "6400");
        form.ItemHit(S_WRITEOFF);
        form.AdjustControls();
        form.HitDefaultButton();
      });
      Hit(*w, Item::kOK);
      ws.RunUntilIdle();
      EXPECT_TRUE(asked);
      EXPECT_FALSE(okBeforeAccount) << "OK waits for an account";
      EXPECT_EQ(CountOf(kTransactionTable, TransactionFields::NameCode, side.name), before + c.written)
          << testing::PrintToString(AlertTexts());
      EXPECT_NEAR(Paid(open[0].invoiceSeq), c.paid, 0.005);
      if (!c.accept) ASSERT_NE(w->window, nullptr) << "the window stays open";
    }
    EXPECT_EQ(gGlobal->Text(slot), "6400") << "remembered";
  }
  ExpectHealthy();
}

// A payment to WIDGETUS, whose invoices are in US dollars, is offered from the dollar bank
// account; from the home bank chosen instead it goes through a dollar clearing account: the
// save asks for it; Cancel writes nothing and keeps the payment open, OK writes the payment
// and the transfer from the bank into the clearing account.
TEST_F(InvoicePaymentTest, APaymentFromABankOfAnotherCurrencyGoesThroughAClearingAccount) {
  CTrnForm* w = NewPaymentOfFirstInvoice("WIDGETUS");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ChosenBank(), "1020") << "the supplier's currency's bank";
  const auto home = std::find(w->bankAccounts.begin(), w->bankAccounts.end(), "BANK1");
  ASSERT_NE(home, w->bankAccounts.end()) << "paying invoices, every bank is offered";
  w->SetPopupItem(Item::kBank, std::int16_t(home - w->bankAccounts.begin() + 1));
  Hit(*w, Item::kBank);
  ASSERT_EQ(w->ChosenBank(), "BANK1");
  CEntryPane& grid = Invoices(*w);
  Type(*w, Item::kGross, grid.columns[CEntryPane::kPay].footer);
  const std::int32_t before = CountOf(kTransactionTable, TransactionFields::NameCode, "WIDGETUS");
  const auto nextCheque = [](const std::string& bank) {
    std::string next;
    ReadReferenceSequence(kTransCP, next, bank);
    return next;
  };
  const std::string cheque = nextCheque("BANK1");
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "OK" : "Cancel");
    bool asked = false;
    WhenFormOpens(kSimpleConfirmationForm, 7, [&](CForm& form) {
      asked = true;
      accept ? form.HitDefaultButton() : form.CancelAndClose();
    });
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    EXPECT_TRUE(asked);
    EXPECT_EQ(CountOf(kTransactionTable, TransactionFields::NameCode, "WIDGETUS"), before + (accept ? 1 : 0));
    EXPECT_EQ(CountOf(kTransactionTable, TransactionFields::Description, "Cleared invoice payment"), accept ? 1 : 0);
    if (!accept) ASSERT_NE(w->window, nullptr) << "the payment stays open";
  }
  // The payment is numbered from the bank's cheques, which go on; not from the clearing
  // account it is written on.
  Owned<CRecord> paid = posting_books::FindByText(kTransactionTable, TransactionFields::Type, "CPC");
  bool found = false;
  for (std::int32_t i = 0; i < paid->Selection()->Count(); ++i)
    if (paid->LoadAt(i) && ::TextOf(*paid, TransactionFields::NameCode) == "WIDGETUS") {
      found = ::TextOf(*paid, TransactionFields::OurRef) == cheque;
      if (found) break;
    }
  EXPECT_TRUE(found) << "no payment numbered " << cheque;
  EXPECT_NE(nextCheque("BANK1"), cheque);
  ExpectHealthy();
}

// A payment of 25.00 more than the creditor's invoice it pays: Overpay Creditor, its box
// ticked and Overpay, overpays KIWIMET through a note pair that the payment pays in part.
TEST_F(InvoicePaymentTest, APaymentAboveTheInvoicesItPaysOverpaysTheCreditorThroughANotePair) {
  gGlobal->SetText("contraSuspense", "6400");
  CTrnForm* w = NewPaymentOfFirstInvoice("KIWIMET");
  ASSERT_NE(w, nullptr);
  CEntryPane& grid = Invoices(*w);
  Str255 pay = {0};
  StringToPStr(grid.columns[CEntryPane::kPay].footer, pay);
  const double paid = CNumFormatter::ParseNumber(1, pay);
  Type(*w, Item::kGross, FormatNumber(paid + 25));
  bool okBeforeTick = true;
  WhenFormOpens(kCreditorOverpaymentForm, 9, [&](CForm& form) {
    form.AdjustControls();
    okBeforeTick = form.GetPane(10)->active;
    form.SetChecked(3, true);  // I want to overpay this creditor
    form.ItemHit(3);
    form.AdjustControls();
    form.HitDefaultButton();  // Overpay
  });
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_FALSE(okBeforeTick) << "Overpay waits for the box";
  Owned<CRecord> notes = posting_books::FindByText(kTransactionTable, TransactionFields::NameCode, "KIWIMET");
  double gross = 0, notePaid = 0;
  int found = 0;
  for (std::int32_t i = 0; i < notes->Selection()->Count(); ++i)
    if (notes->LoadAt(i) && ::TextOf(*notes, TransactionFields::Description).rfind("Overpayment ", 0) == 0) {
      ++found;
      gross += notes->GetNumber(TransactionFields::Gross);
      notePaid += notes->GetNumber(TransactionFields::AmtPaid);
    }
  EXPECT_EQ(found, 2) << testing::PrintToString(AlertTexts());
  EXPECT_NEAR(gross, 0, 0.005);
  EXPECT_NEAR(notePaid, 25, 0.005);
  notes.reset();
  ExpectHealthy();
}

}  // namespace
