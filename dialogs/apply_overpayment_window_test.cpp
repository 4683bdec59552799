// The Apply Overpayment window on the headless host over the sample, reached as the
// transaction window reaches it (the installed overpayment offer): EDGE's earlier surplus of
// 819.75 chosen in Prev Overpayment and spread over its oldest invoice is applied without a
// new receipt; a write-off asks the write-off account in "Confirm additional information",
// whose groups not asked for are gone. The books stay balanced and diagnose clean.
#include "dialogs/apply_overpayment_window.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/periods.h"
#include "dialogs/entry_pane.h"
#include "dialogs/prev_overpayment_test_util.h"
#include "dialogs/prev_overpayment_window.h"
#include "dialogs/payment_accounts_window.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/invoice_allocation.h"
#include "documents/global.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "recwin/name_window.h"
#include "dialogs/record_window.h"
#include "records/schema_tables.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t { B_APPLY = 9, T_WRITEOFF = 11, E_RECEIPT = 14, B_DBCRDESC = 18, T_NAME = 20, B_DISTRIB = 21, T_BANK = 23,
                      M_DISTRIBMETH = 24 };
enum : std::int16_t { S_OK = 3, S_WRITEOFF = 5, S_DESC = 6, S_DISCOUNT = 8, S_TO = 10, S_MESSAGE2 = 14 };
constexpr std::int16_t kUseSurplus = 1;

using Books = banking_test::SampleBooksTest;

class ApplyOverpaymentWindowTest : public list_test::SampleWindowTest {
 protected:
  banking_test::ScopedPrevOverpaymentsList overpaymentsList;
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    ASSERT_NO_FATAL_FAILURE(Books::EdgeOverpays());
    invoice = Books::TransactionByRef("INV1015");
    paidBefore = Books::Number(kTransactionTable, invoice, TransactionFields::AmtPaid);
    WhenFormOpens(kPrevOverpaymentForm, 7, [](CForm& form) { Hit(form, kUseSurplus); });
  }

  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
  static std::int32_t Height(CForm& form) { return form.window->contentPane->frame.Height(); }

  void ExpectBooksBalance() {
    EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
    Books::ExpectDiagnosticsClean();
  }

  std::int32_t invoice = 0;
  double paidBefore = 0;
};

TEST_F(ApplyOverpaymentWindowTest, TheTransactionWindowsOfferAppliesTheChosenSurplus) {
  std::string shown;
  WhenFormOpens(kApplyOverpaymentForm, 8, [&](CForm& form) {
    // Details... shows the debtor's record.
    WhenFormOpens(kNameForm, 10, [&](CForm& name) {
      shown = TextOf(*dynamic_cast<CRForm&>(name).record, NameFields::Code);
      host.Key(VK_ESCAPE, VK_ESCAPE, 0);
    });
    Hit(form, B_DBCRDESC);
    EXPECT_EQ(shown, "EDGE");
    EXPECT_EQ(form.GetTextString(E_RECEIPT), "R9200");
    EXPECT_EQ(form.GetTextString(T_NAME), "Edgewater Marine") << "who brought the surplus in";
    EXPECT_EQ(form.GetTextString(T_BANK).rfind("This receipt was originally entered on ", 0), 0u);
    EXPECT_FALSE(form.GetPane(B_APPLY)->active) << "nothing allocated yet";
    form.SetPopupItem(M_DISTRIBMETH, 2);
    Hit(form, B_DISTRIB);
    EXPECT_TRUE(form.GetPane(B_APPLY)->active);
    Hit(form, B_APPLY);
  });
  EXPECT_TRUE(ApplyOverpaymentFromTransaction("EDGE"));
  EXPECT_NEAR(Books::Number(kTransactionTable, invoice, TransactionFields::AmtPaid), paidBefore + 819.75, 0.005);
  EXPECT_TRUE(NameOverpayments("EDGE").empty()) << "the surplus is used up";
  ExpectBooksBalance();
}

TEST_F(ApplyOverpaymentWindowTest, CancelAppliesNothing) {
  WhenFormOpens(kApplyOverpaymentForm, 8, [this](CForm& form) {
    Hit(form, B_DISTRIB);
    host.Key(VK_ESCAPE, VK_ESCAPE, 0);
  });
  EXPECT_FALSE(ApplyOverpaymentFromTransaction("EDGE"));
  EXPECT_NEAR(Books::Number(kTransactionTable, invoice, TransactionFields::AmtPaid), paidBefore, 0.005);
  ASSERT_EQ(NameOverpayments("EDGE").size(), 1u);
  EXPECT_NEAR(NameOverpayments("EDGE")[0].amount, 819.75, 0.005);
}

// The surplus pays part of INV1015 and the rest is written off: the confirmation asks only
// for the write-off account (the discount and clearing groups gone, the window shorter),
// remembers it, and the write-off is posted with the allocation.
TEST_F(ApplyOverpaymentWindowTest, AWriteOffAsksOnlyTheWriteOffAccount) {
  gGlobal->SetText("preferredDI_WO", "");
  std::int32_t shortened = 0;
  WhenFormOpens(kSimpleConfirmationForm, 9, [&](CForm& form) {
    EXPECT_FALSE(form.GetPane(S_MESSAGE2)->shown);
    EXPECT_FALSE(form.GetPane(S_DISCOUNT)->shown);
    EXPECT_FALSE(form.GetPane(S_TO)->shown);
    EXPECT_TRUE(form.GetPane(S_WRITEOFF)->shown);
    shortened = Height(form);
    EXPECT_FALSE(form.GetPane(S_OK)->active) << "no account named yet";
    form.SetTextString(S_WRITEOFF, "6400");
    ASSERT_TRUE(form.ValidateField(S_WRITEOFF));
    form.AdjustControls();
    EXPECT_EQ(form.GetTextString(S_DESC), "Bank Fees");
    EXPECT_TRUE(form.GetPane(S_OK)->active);
    Hit(form, S_OK);
  });
  WhenFormOpens(kApplyOverpaymentForm, 8, [](CForm& form) {
    auto& grid = dynamic_cast<CEntryPane&>(*dynamic_cast<CEdList&>(*form.GetPane(8)).list);
    grid.SetText(0, CEntryPane::kPay, "819.75");
    grid.ClickCell({CEntryPane::kWriteOff, 0});
    EXPECT_TRUE(form.GetPane(T_WRITEOFF)->shown);
    Hit(form, B_APPLY);
  });
  EXPECT_TRUE(ApplyOverpaymentFromTransaction("EDGE"));
  EXPECT_GT(shortened, 0);
  EXPECT_LT(shortened, 200) << "the two groups not asked for are closed up (the whole window is 312 high)";
  EXPECT_EQ(gGlobal->Text("preferredDI_WO"), "6400");
  EXPECT_EQ(Books::Text(kTransactionTable, invoice, TransactionFields::Type), "DIC") << "paid and written off";
  ExpectBooksBalance();
}

}  // namespace
