// The Debtor Receipts window on the headless host over the sample: a receipt from ALPINE
// spread over its two oldest invoices, entered, refused a second time for the same debtor,
// and accepted through the confirmation: one posted "CRD" into the chosen bank account with
// both invoices paid, the books balanced and diagnose clean. The grid keeps a typed amount
// within what the invoice owes; Enter refuses more than the receipt; Cancel with a batch asks
// first and leaves the receipt-number sequence as it was.
#include "banking/receipts_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "dialogs/entry_pane.h"
#include "dialogs/prev_overpayment_test_util.h"
#include "dialogs/prev_overpayment_window.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/invoice_allocation.h"
#include "dialogs/overpayment_dialogs.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "recwin/name_window.h"
#include "dialogs/record_window.h"
#include "server/distributed_lock.h"
#include "ui/framework/form.h"
#include "ui/framework/item_help.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { E_CODE = 2, E_AMOUNT = 5, B_ENTER = 9, B_ACCEPT = 10, B_DISTRIB = 13, T_TOTAL = 18,
                      E_DATE = 19, E_RECEIPT = 20, B_DBCRDESC = 24, T_INCLPRIOR = 26, M_DISTRIBMETH = 30 };

using Books = banking_test::SampleBooksTest;

class ReceiptsWindowTest : public list_test::SampleWindowTest {
 protected:
  banking_test::ScopedPrevOverpaymentsList overpaymentsList;
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
  }

  // Runs the window; act gets it once open, then key answers it.
  std::size_t Run(const std::function<void(CReceive&)>& act, int key = VK_ESCAPE,
                  const std::vector<std::string>& names = {}) {
    std::size_t made = 0;
    RunAnswering<CReceive>(act, key, [&] {
      made = RunDebtorReceiptsWindow(names);
      return true;
    });
    return made;
  }

  static void Type(CReceive& form, std::int16_t item, const std::string& text) {
    form.SetTextString(item, text);
    ASSERT_TRUE(form.ValidateField(item)) << item;
  }
  static void Hit(CReceive& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }

  // Answers the next window that opens (the receipt confirmation, Prev Overpayment) with its
  // default button.
  void ConfirmWhenAsked() {
    ws.SetTimer(frame, 4, 20, [this](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(frame, 4);
      host.Key(VK_RETURN, '\r', 0);
    });
  }

  // Clicks item of Prev Overpayment once it opens.
  void AnswerPrevOverpayment(std::int16_t item) {
    WhenFormOpens(kPrevOverpaymentForm, 7, [item](CForm& form) { form.DoCommand(std::int32_t(item | kItemHitBit)); });
  }
  static void EdgeOverpays() { Books::EdgeOverpays(); }

  static std::string RTSequence() {
    std::string value;
    ReadReferenceSequence(RefCode("RT"), value);
    return value;
  }
};

TEST_F(ReceiptsWindowTest, AReceiptAgainstTwoInvoicesIsCreatedPostedAndPaysThem) {
  std::string inv1, inv2, number;
  double amount = 0;
  const std::size_t made = Run([&](CReceive& form) {
    Type(form, E_CODE, "ALPINE");
    ASSERT_GE(form.Batch().Rows().size(), 2u) << "ALPINE's open invoices";
    inv1 = form.Batch().Rows()[0].ourRef;
    inv2 = form.Batch().Rows()[1].ourRef;
    // The first two invoices in full: strict top-down stops where the amount ends.
    const Date1904 date = form.GetDate(19);
    amount = DistributionOutstanding(form.Batch().Rows()[0].money, date) +
             DistributionOutstanding(form.Batch().Rows()[1].money, date);
    form.SetFloat(E_AMOUNT, amount);
    form.SetPopupItem(M_DISTRIBMETH, 2);
    Hit(form, B_DISTRIB);
    EXPECT_NEAR(form.Batch().Rows()[0].money.payAmount + form.Batch().Rows()[1].money.payAmount, amount, 0.005);
    for (std::size_t i = 2; i < form.Batch().Rows().size(); ++i)
      EXPECT_EQ(form.Batch().Rows()[i].money.payAmount, 0) << "nothing beyond the amount";
    number = form.GetTextString(E_RECEIPT);
    EXPECT_TRUE(form.GetPane(B_ENTER)->active);
    Hit(form, B_ENTER);
    ASSERT_EQ(form.Batch().Receipts().size(), 1u);
    EXPECT_TRUE(form.GetTextString(E_CODE).empty()) << "the entry cleared for the next receipt";
    EXPECT_NE(form.GetTextString(E_RECEIPT), number) << "the next number";
    EXPECT_TRUE(form.GetPane(B_ACCEPT)->active);

    TheHeadlessUIPort().QueueAnswer(1);
    form.SetTextString(E_CODE, "ALPINE");
    EXPECT_FALSE(form.ValidateField(E_CODE)) << "a second receipt from the same debtor";
    form.SetTextString(E_CODE, "");
    ConfirmWhenAsked();
    Hit(form, B_ACCEPT);
  });
  ASSERT_EQ(made, 1u) << "Accept made the receipt";
  const std::int32_t receipt = Books::TransactionByRef(number);
  ASSERT_GT(receipt, 0);
  EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::Type), "CRD");
  EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::Status), "P");
  EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::NameCode), "ALPINE");
  EXPECT_NEAR(Books::Number(kTransactionTable, receipt, TransactionFields::Gross), amount, 0.005);
  for (const std::string& invoice : {inv1, inv2})
    EXPECT_EQ(Books::Text(kTransactionTable, Books::TransactionByRef(invoice), TransactionFields::Type), "DIC")
        << invoice << " paid in full";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

TEST_F(ReceiptsWindowTest, DistributeStartsAtTheGridsRowAndPassesOverAnInvoiceAnotherWindowHolds) {
  MDistributedLock otherWindow;
  std::uint32_t claimed = 0;
  Run([&](CReceive& form) {
    Type(form, E_CODE, "ALPINE");
    ASSERT_GE(form.Batch().Rows().size(), 2u);
    const Date1904 date = form.GetDate(E_DATE);
    const double second = DistributionOutstanding(form.Batch().Rows()[1].money, date);
    ASSERT_TRUE(otherWindow.LockTransaction(form.Batch().Rows()[0].invoiceSeq));
    form.SetFloat(E_AMOUNT, second);
    form.SetPopupItem(M_DISTRIBMETH, 1);  // Smart
    Hit(form, B_DISTRIB);
    EXPECT_EQ(form.Batch().Rows()[0].money.payAmount, 0) << "held by the other window";
    EXPECT_NEAR(form.Batch().Rows()[1].money.payAmount, second, 0.005);
    claimed = form.Batch().Rows()[1].invoiceSeq;
    EXPECT_FALSE(otherWindow.LockTransaction(claimed)) << "the receipt window's now";
    gApplication->RunChores();
    EXPECT_EQ(gTipBuffer, kInvoiceClaimedTip);
    otherWindow.ReleaseAll();

    // From the grid's second row: the first row keeps what was typed into it.
    form.Batch().SetPay(0, 5, date);
    form.Grid()->currentCell.row = 1;
    form.SetFloat(E_AMOUNT, 5 + second);
    form.SetPopupItem(M_DISTRIBMETH, 2);
    Hit(form, B_DISTRIB);
    EXPECT_NEAR(form.Batch().Rows()[0].money.payAmount, 5, 0.005);
    EXPECT_NEAR(form.Batch().Rows()[1].money.payAmount, second, 0.005);
  });
  EXPECT_TRUE(otherWindow.LockTransaction(claimed)) << "the window's claims end with it";
  otherWindow.ReleaseAll();
  DisposeCoachTip();
}

// Opened with names (the Names window's highlighted ones), the window offers each in turn:
// a debtor's code filled in with its invoices, a name that is no debtor an empty code.
TEST_F(ReceiptsWindowTest, NamesGivenAreOfferedInTurn) {
  const auto enterOne = [](CReceive& form) {
    ASSERT_FALSE(form.Batch().Rows().empty()) << form.GetTextString(E_CODE);
    form.SetFloat(E_AMOUNT, 10);
    Hit(form, B_DISTRIB);
    Hit(form, B_ENTER);
  };
  std::vector<std::string> offered;
  const std::size_t made = Run(
      [&](CReceive& form) {
        offered.push_back(form.GetTextString(E_CODE));
        enterOne(form);
        offered.push_back(form.GetTextString(E_CODE));  // WIDGETUS supplies, owes nothing
        Type(form, E_CODE, "EDGE");
        enterOne(form);
        offered.push_back(form.GetTextString(E_CODE));
        enterOne(form);
        offered.push_back(form.GetTextString(E_CODE));  // the names are done
        ConfirmWhenAsked();
        Hit(form, B_ACCEPT);
      },
      VK_ESCAPE, {"ALPINE", "WIDGETUS", "BAYSIDE"});
  EXPECT_EQ(offered, (std::vector<std::string>{"ALPINE", "", "BAYSIDE", ""}));
  EXPECT_EQ(made, 3u);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

TEST_F(ReceiptsWindowTest, TheGridAndEnterKeepTheAllocationWithinTheMoney) {
  const std::string before = RTSequence();
  std::string number;
  Run([&](CReceive& form) {
    number = form.GetTextString(E_RECEIPT);
    Type(form, E_CODE, "ALPINE");
    ASSERT_GE(form.Batch().Rows().size(), 2u);
    CEntryPane& grid = *form.Grid();
    const Date1904 date = form.GetDate(19);
    const double owed = DistributionOutstanding(form.Batch().Rows()[0].money, date);
    grid.SetText(0, CEntryPane::kPay, "99999");
    EXPECT_NEAR(form.Batch().Rows()[0].money.payAmount, owed, 0.005) << "cut back to what the invoice owes";
    grid.ClickCell({CEntryPane::kOutstanding, 0});
    EXPECT_EQ(form.Batch().Rows()[0].money.payAmount, 0) << "a click on the paid outstanding: nothing";
    grid.ClickCell({CEntryPane::kOutstanding, 0});
    EXPECT_NEAR(form.Batch().Rows()[0].money.payAmount, owed, 0.005) << "again: in full";

    form.SetFloat(E_AMOUNT, owed - 10);
    TheHeadlessUIPort().QueueAnswer(1);
    EXPECT_FALSE(form.CheckAllocation()) << "more allocated than received";
    EXPECT_TRUE(form.Batch().Receipts().empty());

    form.SetFloat(E_AMOUNT, owed + 5);
    TheHeadlessUIPort().QueueAnswer(2);  // "Go Back" to crediting the 5.00
    EXPECT_FALSE(form.CheckAllocation());
    TheHeadlessUIPort().QueueAnswer(1);  // "Credit Account"
    EXPECT_TRUE(form.CheckAllocation());
    EXPECT_FALSE(form.GetTextString(T_TOTAL).empty());
    TheHeadlessUIPort().QueueAnswer(1);  // "Discard"
  });
  EXPECT_EQ(RTSequence(), before) << "the numbers handed out went back";
  EXPECT_EQ(Books::TransactionByRef(number), 0) << "nothing was created";
}

// A head office is a name of its own, "HQ.", with a branch "HQ.NTH" that owes one of ALPINE's
// invoices. The head office's code lists its branches' invoices with the Code and Disc
// columns (a plain code goes back without them); the receipt is the head office's, numbered
// with its code where the document has no receipt sequence, and pays the branch's invoice.
TEST_F(ReceiptsWindowTest, AHeadOfficeReceiptPaysItsBranchesInvoices) {
  for (const char* code : {"HQ.", "HQ.NTH"}) {
    Owned<CRecord> name = posting_books::NewRecord(kNameTable);
    name->Clear();
    SetTextField(*name, NameFields::Code, code);
    SetTextField(*name, NameFields::Name, std::string("Head office ") + code);
    SetField16(*name, NameFields::CustomerType, 2);
    ASSERT_EQ(name->Write(), noErr);
  }
  const std::vector<AllocationRow> alpine = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_FALSE(alpine.empty());
  const std::int32_t invoice = std::int32_t(alpine[0].invoiceSeq);
  Books::RewriteTransaction(invoice, [](CRecord& trans) { SetTextField(trans, TransactionFields::NameCode, "HQ.NTH"); });
  // The debt moves with the invoice.
  const double owed = alpine[0].money.gross - alpine[0].money.amtPaid;
  for (const auto& [code, by] : {std::pair{"ALPINE", -owed}, std::pair{"HQ.NTH", owed}}) {
    StSessionTransaction write(kTransModifyRecord);
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    ASSERT_EQ(posting_records::SelectText(*name, NameFields::Code, code), 1) << code;
    name->Selection()->GoToFirst();
    name->ReadLocked();
    static_cast<CName&>(*name).AddToAgingBalance(by, NameServices().AgingCycle());
    name->WriteUnlockAndEnd();
  }
  // A document without a receipt sequence (the sample's continues its receipts' numbers).
  StoreReferenceSequence(RefCode("RT"), "");
  ASSERT_TRUE(RTSequence().empty());
  const std::size_t made = Run([&](CReceive& form) {
    CEntryPane& grid = *form.Grid();
    EXPECT_TRUE(form.GetTextString(E_RECEIPT).empty());
    Type(form, E_CODE, "ALPINE");
    const std::size_t plain = grid.columns.size();
    EXPECT_EQ(grid.columns[CEntryPane::kCode].width, 0) << "one debtor: no Code column";
    Type(form, E_CODE, "");
    // The branch's invoice number names the head office.
    form.SetTextString(E_CODE, alpine[0].ourRef);
    ASSERT_TRUE(form.ValidateField(E_CODE));
    EXPECT_EQ(form.GetTextString(E_CODE), "HQ.");
    ASSERT_EQ(form.Batch().Rows().size(), 1u);
    EXPECT_EQ(form.Batch().Rows()[0].nameCode, "HQ.NTH");
    EXPECT_EQ(grid.columns.size(), plain + 1);
    ASSERT_GT(grid.columns.size(), std::size_t(CEntryPane::kDiscount));
    EXPECT_EQ(grid.columns[CEntryPane::kDiscount].title, "Disc");
    EXPECT_GT(grid.columns[CEntryPane::kCode].width, 0);
    EXPECT_EQ(form.GetTextString(E_RECEIPT), "ALPINE") << "the first code left names the receipt";
    // Details... shows the head office's own record.
    std::string shown;
    WhenFormOpens(kNameForm, 10, [&](CForm& name) {
      shown = TextOf(*dynamic_cast<CRForm&>(name).record, NameFields::Code);
      host.Key(VK_ESCAPE, VK_ESCAPE, 0);
    });
    Hit(form, B_DBCRDESC);
    EXPECT_EQ(shown, "HQ.");
    form.SetTextString(E_RECEIPT, "");
    form.SetFloat(E_AMOUNT, DistributionOutstanding(form.Batch().Rows()[0].money, form.GetDate(E_DATE)));
    Hit(form, B_DISTRIB);
    ASSERT_TRUE(form.CheckAllocation());
    ConfirmWhenAsked();
    Hit(form, B_ACCEPT);
  });
  ASSERT_EQ(made, 1u);
  const std::int32_t receipt = Books::TransactionByRef("HQ.");
  ASSERT_GT(receipt, 0) << "an empty receipt number takes the code";
  EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::NameCode), "HQ.");
  EXPECT_EQ(Books::Text(kTransactionTable, invoice, TransactionFields::Type), "DIC");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// A debtor who has overpaid before: Prev Overpayment offers the surplus, Use Previous Surplus
// makes it the receipt (amount, number and date fixed), and Accept applies it to the oldest
// invoice without a new receipt; the books stay balanced and diagnose clean.
TEST_F(ReceiptsWindowTest, AnEarlierOverpaymentChosenIsAppliedByAccept) {
  ASSERT_NO_FATAL_FAILURE(EdgeOverpays());
  const std::int32_t invoice = Books::TransactionByRef("INV1015");
  const double before = Books::Number(kTransactionTable, invoice, TransactionFields::AmtPaid);
  std::string next;
  const std::size_t made = Run([&](CReceive& form) {
    next = form.GetTextString(E_RECEIPT);
    ConfirmWhenAsked();  // Use Previous Surplus
    Type(form, E_CODE, "EDGE");
    EXPECT_NEAR(form.GetFloat(E_AMOUNT), 819.75, 0.005);
    EXPECT_EQ(form.GetTextString(E_RECEIPT), "R9200");
    EXPECT_EQ(form.GetDate(E_DATE), MakeDate(29, 1, 2025));
    EXPECT_FALSE(form.GetPane(E_AMOUNT)->active) << "the surplus's amount cannot change";
    ASSERT_NE(form.Batch().Overpayment(), nullptr);
    EXPECT_TRUE(form.Batch().Claims(form.Batch().Overpayment()->sequence))
        << "the surplus stays locked after Prev Overpayment closed, until Accept writes it";
    form.SetPopupItem(M_DISTRIBMETH, 2);
    Hit(form, B_DISTRIB);
    ASSERT_TRUE(form.CheckAllocation());
    EXPECT_EQ(form.GetTextString(E_RECEIPT), next) << "the next new number comes back";
    EXPECT_TRUE(form.GetPane(E_AMOUNT)->active);
    EXPECT_TRUE(form.GetPane(T_INCLPRIOR)->shown);
    ConfirmWhenAsked();
    Hit(form, B_ACCEPT);
  });
  EXPECT_EQ(made, 0u) << "no new receipt";
  EXPECT_NEAR(Books::Number(kTransactionTable, invoice, TransactionFields::AmtPaid), before + 819.75, 0.005);
  EXPECT_TRUE(NameOverpayments("EDGE").empty());
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// A click on a footer total makes the amount the pay total; while an earlier overpayment is
// being allocated its amount stays.
TEST_F(ReceiptsWindowTest, AFooterTotalClickedMakesTheAmountThePayTotal) {
  Run([&](CReceive& form) {
    Type(form, E_CODE, "ALPINE");
    form.SetFloat(E_AMOUNT, 60);
    form.SetPopupItem(M_DISTRIBMETH, 2);
    Hit(form, B_DISTRIB);
    form.SetFloat(E_AMOUNT, 250);
    form.DoCommand(kFooterCellClicked);
    EXPECT_NEAR(form.GetFloat(E_AMOUNT), 60, 0.005);
  });
  ASSERT_NO_FATAL_FAILURE(EdgeOverpays());
  Run([&](CReceive& form) {
    ConfirmWhenAsked();  // Use Previous Surplus
    Type(form, E_CODE, "EDGE");
    ASSERT_NE(form.Batch().Overpayment(), nullptr);
    form.DoCommand(kFooterCellClicked);
    EXPECT_NEAR(form.GetFloat(E_AMOUNT), 819.75, 0.005) << "the surplus's amount cannot change";
  });
}

// Prev Overpayment answered "Enter New Receipt": the debtor's invoices load for new money (the
// amount typed as usual); answered Cancel: the code is refused and nothing loads.
TEST_F(ReceiptsWindowTest, PrevOverpaymentsOtherAnswersTakeNewMoneyOrNothing) {
  ASSERT_NO_FATAL_FAILURE(EdgeOverpays());
  Run([&](CReceive& form) {
    AnswerPrevOverpayment(2);  // Enter New Receipt
    Type(form, E_CODE, "EDGE");
    EXPECT_EQ(form.Batch().Overpayment(), nullptr);
    EXPECT_FALSE(form.Batch().Rows().empty());
    EXPECT_TRUE(form.GetPane(E_AMOUNT)->active);

    form.SetTextString(E_CODE, "");
    ASSERT_TRUE(form.ValidateField(E_CODE));
    AnswerPrevOverpayment(3);  // Cancel
    form.SetTextString(E_CODE, "EDGE");
    form.Batch().ClearEntry();
    EXPECT_FALSE(form.ValidateField(E_CODE));
    EXPECT_TRUE(form.Batch().Rows().empty());
  });
}

}  // namespace
