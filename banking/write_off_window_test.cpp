// The Write Off Invoices window on the headless host, opened by Write Off... over one of the
// sample's outstanding debtor invoices: the creditor side disabled, WriteOff disabled while
// the debtor account is a control account's or names no ledger, WriteOff writing the invoice
// off to the chosen account and remembering it, and Cancel writing nothing. The books balance
// and diagnose clean afterwards.
#include "banking/write_off_window.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/correction_commands.h"
#include "accounting/posting_test_util.h"
#include "accounting/write_off_invoices.h"
#include "dialogs/sample_books_test_util.h"
#include "documents/global.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { B_OK = 5, E_DATE = 8, E_ANALYSIS = 9, T_WOFFDI = 10, E_DIWOFF = 12, T_DIDESC = 13,
                      E_CIWOFF = 15 };

using Books = banking_test::SampleBooksTest;

class WriteOffWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    SetWriteOffConfirmation(RunWriteOffWindow);
    invoice = OutstandingDebtorInvoice();
    ASSERT_NE(invoice, 0) << "the sample has an outstanding posted debtor invoice";
    gGlobal->SetText("preferredDI_WO", "ACCREC");
  }
  void TearDown() override {
    SetWriteOffConfirmation(nullptr);
    SampleWindowTest::TearDown();
  }

  // The first posted debtor invoice with something owing.
  static std::int32_t OutstandingDebtorInvoice() {
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    CSelection* all = record->Selection();
    all->SelectAll();
    for (std::int32_t i = 0; i < all->Count(); ++i) {
      if (!record->LoadAt(i)) continue;
      auto& trans = static_cast<CTransaction&>(*record);
      if (TextOf(trans, TransactionFields::Type) == "DII" && trans.IsPosted() &&
          trans.GetNumber(TransactionFields::Gross) - trans.GetNumber(TransactionFields::AmtPaid) > 0.005)
        return std::int32_t(all->CurrentSequenceNumber());
    }
    return 0;
  }

  SCorrectionOutcome WriteOff(const std::function<void(CWriteOffConf&)>& act, int key) {
    SCorrectionOutcome outcome;
    Owned<CSelection> chosen = posting_books::TransactionsOf({invoice});
    RunAnswering<CWriteOffConf>(act, key, [&] {
      outcome = DoCorrectionCommand(13304, chosen.get());
      return true;
    });
    return outcome;
  }

  static void TypeAccount(CWriteOffConf& form, std::int16_t item, const std::string& code) {
    form.SetTextString(item, code);
    form.ItemHit(item);
  }

  static std::int32_t Count() {
    Owned<CSelection> all(NewSelection(kTransactionTable));
    all->SelectAll();
    return all->Count();
  }

  std::int32_t invoice = 0;
};

TEST_F(WriteOffWindowTest, WriteOffPostsTheCreditNoteOnTheChosenAccount) {
  const std::int32_t before = Count();
  const SCorrectionOutcome outcome = WriteOff(
      [&](CWriteOffConf& form) {
        EXPECT_FALSE(form.GetPane(E_CIWOFF)->active) << "no creditor invoice";
        EXPECT_TRUE(form.GetPane(E_DIWOFF)->active);
        EXPECT_NE(form.GetDate(E_DATE), 0u);
        EXPECT_FALSE(form.GetPane(B_OK)->active) << "the receivables control account";
        TypeAccount(form, E_DIWOFF, "9999");
        EXPECT_FALSE(form.GetPane(B_OK)->active) << "no such ledger";
        TypeAccount(form, E_DIWOFF, "6500-");
        EXPECT_TRUE(form.GetPane(B_OK)->active) << "a trailing '-' names the ledger itself";
        TypeAccount(form, E_DIWOFF, "6500");
        EXPECT_TRUE(form.GetPane(B_OK)->active);
        EXPECT_EQ(form.GetTextString(T_DIDESC), "Advertising");
        form.SetTextString(E_ANALYSIS, "BADDEBT");
        form.DoCommand(std::int32_t(B_OK | kItemHitBit));
      },
      VK_ESCAPE);
  EXPECT_TRUE(outcome.refusal.empty()) << outcome.refusal;
  ASSERT_NE(outcome.made, 0);
  EXPECT_EQ(Count(), before + 1);
  EXPECT_EQ(Books::Text(kTransactionTable, invoice, TransactionFields::Type), "DIC");
  EXPECT_EQ(Books::Text(kTransactionTable, outcome.made, TransactionFields::Analysis), "BADDEBT");
  EXPECT_EQ(Books::Text(kTransactionTable, outcome.made, TransactionFields::Status), "P");
  EXPECT_EQ(gGlobal->Text("preferredDI_WO"), "6500") << "remembered for next time";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

TEST_F(WriteOffWindowTest, CancelWritesNothingAndKeepsTheRememberedAccounts) {
  const std::int32_t before = Count();
  const SCorrectionOutcome outcome = WriteOff([&](CWriteOffConf& form) { TypeAccount(form, E_DIWOFF, "6500"); },
                                              VK_ESCAPE);
  EXPECT_EQ(outcome.made, 0);
  EXPECT_EQ(Count(), before);
  EXPECT_EQ(Books::Text(kTransactionTable, invoice, TransactionFields::Type), "DII");
  EXPECT_EQ(gGlobal->Text("preferredDI_WO"), "ACCREC");
}

}  // namespace
