// The overpayment dialogs on the sample's chart: the suspense account's validity, the two
// dialogs' choices and what they remember, and the texts of the refund windows' credit
// rows.
#include "dialogs/overpayment_dialogs.h"

#include <gtest/gtest.h>

#include "dialogs/sample_books_test_util.h"
#include "documents/global.h"

namespace {

using banking_test::SampleBooksTest;

class OverpaymentDialogsTest : public SampleBooksTest {};

TEST_F(OverpaymentDialogsTest, ASuspenseAccountMustBeOneLedgerOfNoControlAccount) {
  for (const auto& [code, valid] : std::vector<std::pair<std::string, bool>>{
           {"6400", true}, {"6400-", true}, {"ACCREC", false}, {"BANK1", false}, {"9999", false}, {"", false},
           {"4200", false} /* only departments' ledgers */, {"4200-WHOL", true}}) {
    EXPECT_EQ(SuspenseAccountValid(code), valid) << code;
  }
  EXPECT_EQ(SuspenseCodeTyped("64@"), "64");
}

TEST_F(OverpaymentDialogsTest, TheDialogsRememberTheSuspenseAccountAndTheChoice) {
  gGlobal->SetText("contraSuspense", "6400");
  CGetCreditorOPSuspense creditor;
  EXPECT_EQ(creditor.Code(), "6400");
  EXPECT_FALSE(creditor.OKEnabled()) << "the check box is off";
  creditor.OverpaySwitched(true);
  EXPECT_TRUE(creditor.OKEnabled());
  creditor.CodeTyped("6500");
  creditor.After();
  EXPECT_EQ(gGlobal->Text("contraSuspense"), "6500");

  CGetDebtorOPSuspense debtor;
  EXPECT_FALSE(debtor.NoteChosen());
  EXPECT_EQ(debtor.OKTitle(), "Record Overpayment");
  EXPECT_TRUE(debtor.OKEnabled());
  debtor.ChooseNote(true);
  EXPECT_EQ(debtor.OKTitle(), "Record Credit");
  debtor.After();
  EXPECT_TRUE(CGetDebtorOPSuspense().NoteChosen()) << "remembered";
  // A foreign-currency receipt can only be recorded as a credit note pair.
  CGetDebtorOPSuspense foreign(true);
  EXPECT_FALSE(foreign.OverpaymentAvailable());
  foreign.ChooseNote(false);
  EXPECT_TRUE(foreign.NoteChosen());
}

TEST(CreditRecTextTest, ColumnsOfACreditRow) {
  CCreditRec note{CCreditRec::kCreditNote, 1, MakeDate(3, 2, 2025), 0, 12.5, "CN7"};
  EXPECT_EQ(CreditRecText(note, 0), "Credit Note");
  EXPECT_EQ(CreditRecText(note, 3), "12.50");
  EXPECT_EQ(CreditRecText(note, 4), "CN7");
  EXPECT_EQ(CreditRecText(note, 1), "");
  note.kind = CCreditRec::kOverpayment;
  EXPECT_EQ(CreditRecText(note, 0), "Overpayment");
}

}  // namespace
