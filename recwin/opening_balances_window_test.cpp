// The Bank Balances window on the headless host over a document just set up by the
// assistant: the chart's local bank accounts are offered (not the unbanked holding
// account), an unticked one leaves the chart, the balances become one posted journal
// against SETUP in the opening-balance period with each account's first reconciliation,
// and the books check clean with a zero trial balance.
#include "recwin/opening_balances_window.h"

#include <gtest/gtest.h>

#include "accounting/bank_reconciliation.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"
#include "admin/transaction_integrity_check.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/transaction.h"
#include "recwin/accounts_setup_window.h"
#include "recwin/financial_year_window.h"
#include "recwin/new_books_test_fixture.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "accounting/ledger_posting_records.h"

namespace {

// Four rows give three lines: BANK3 has no balance and BANK4 is not used, so neither its 99 nor a
// zero line appears. The setup line is the sum with its sign turned, -(1000 - 250) = -750.
TEST(OpeningBalanceLinesTest, BalancesAreSetAgainstTheSetupAccount) {
  const std::vector<OpeningBalanceRow> rows = {{"BANK1", "Main", true, false, 1000},
                                               {"BANK2", "Other", true, true, 250},
                                               {"BANK3", "Third", true, false, 0},
                                               {"BANK4", "Fourth", false, false, 99}};
  const std::vector<OpeningBalanceLine> lines = OpeningBalanceLines(rows, "SETUP");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].account, "BANK1");
  EXPECT_DOUBLE_EQ(lines[0].amount, 1000);
  EXPECT_EQ(lines[1].account, "BANK2");
  EXPECT_DOUBLE_EQ(lines[1].amount, -250);
  EXPECT_EQ(lines[2].account, "SETUP");
  EXPECT_EQ(lines[2].description, "To opening bank bals");
  EXPECT_DOUBLE_EQ(lines[2].amount, -750);
  // With no balance to set, even the balancing line is left out, so the caller can test for an
  // empty result.
  EXPECT_TRUE(OpeningBalanceLines({{"BANK1", "Main", true, false, 0}}, "SETUP").empty());
}

// Starts each test from a document whose chart and financial year have been set up, since the bank
// balances form reads both.
class OpeningBalancesTest : public recwin_test::NewBooksWindowTest {
 protected:
  void SetUp() override {
    NewBooksWindowTest::SetUp();
    // A fatal assertion leaves just the function it stands in, so a failure in the base SetUp has
    // to be checked for here before windows are opened.
    if (HasFatalFailure()) return;
    // The assistant's two steps, one after the other, each taken as proposed.
    Open<CAccountsSetup>(kAccountsSetupForm)->HitDefaultButton();
    ASSERT_TRUE(InnermostModalAnswer());
    Open<CPeriodsForm>(kFinancialYearForm)->HitDefaultButton();
    ASSERT_TRUE(InnermostModalAnswer());
  }
};

TEST_F(OpeningBalancesTest, TheBalancesArePostedAsOneJournalAndTheBooksBalance) {
  EXPECT_EQ(OpeningBankAccounts(), (std::vector<std::string>{"BANK1", "BANK2", "BANK3"}));
  EXPECT_EQ(SetupAccountCode(), "SETUP");
  // Items are addressed by number: the first row has code 6, name 7, balance 8 and overdrawn 9;
  // the second has balance 16 and overdrawn 17; the third starts with its tick box at 18.
  COpeningBalForm* form = Open<COpeningBalForm>(kOpeningBalancesForm);
  EXPECT_EQ(form->GetTextString(6), "BANK1");
  EXPECT_FALSE(form->GetPane(28)->shown);  // row 5: no fifth account
  form->SetTextString(7, "Cheque Account");
  form->SetFloat(8, 1000);
  form->SetFloat(16, 250);
  form->SetChecked(17, true);  // overdrawn
  form->SetChecked(18, false);  // BANK3 not used
  // The hit comes after the tick is cleared, because ItemHit reads the box to decide whether to
  // enable or disable the row. Item 20 is that row's name.
  Hit(*form, 18);
  EXPECT_FALSE(form->GetPane(20)->active);
  form->HitDefaultButton();
  ASSERT_TRUE(InnermostModalAnswer());

  EXPECT_FALSE(HasAccount("BANK3"));
  // The rename changes the description and leaves the code, so the account is still found as
  // BANK1.
  EXPECT_EQ(posting_records::ShortText(*posting_books::FindByText(kAccountTable, AccountFields::Code, "BANK1"),
                                       AccountFields::Description),
            "Cheque Account");
  Owned<CRecord> journal =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Opening Bank Balances");
  ASSERT_EQ(journal->Selection()->Count(), 1);
  ASSERT_TRUE(journal->LoadAt(0));
  EXPECT_TRUE(static_cast<CTransaction&>(*journal).IsPosted());
  // The setup line is -750, but the gross is stored without a sign.
  EXPECT_NEAR(journal->GetNumber(TransactionFields::Gross), 750, 0.001);
  const std::int16_t period = CPeriods::Installed()->FirstOpenPeriod();
  EXPECT_EQ(std::int16_t(RawField16(*journal, TransactionFields::Period)), period);
  // The three ledger balances add up to zero: 1000 - 250 - 750.
  EXPECT_NEAR(posting_books::LedgerBalance("BANK1-", period), 1000, 0.001);
  EXPECT_NEAR(posting_books::LedgerBalance("BANK2-", period), -250, 0.001);
  EXPECT_NEAR(posting_books::LedgerBalance("SETUP-", period), -750, 0.001);
  // Each balance is its account's first reconciliation.
  const std::vector<FinalisedReconciliation> first = FinalisedReconciliations("BANK2", true);
  ASSERT_EQ(first.size(), 1u);
  // The amount was typed as 250 with the overdrawn tick, and the statement closes at the signed
  // figure.
  EXPECT_NEAR(first[0].params.closing, -250, 0.001);

  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
  EXPECT_EQ(diagnostic_test::CheckLines(&CrossCheckTransactions).back(), "Transactions OK");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
}

// Covers the branch where PostOrDelete fails: the journal must be gone and no reconciliation may
// have been saved, as those are made after a successful post.
TEST_F(OpeningBalancesTest, AJournalThatDoesNotPostLeavesNoFinishedReconciliation) {
  // The opening-balance period is locked: the journal cannot post.
  PeriodBlock& block = CPeriods::Installed()->Block();
  const std::uint8_t locked = block.LockedCount;
  block.LockedCount = 1;
  // Confirms that the changed count really locks the period After will use; otherwise the journal
  // could post and the test would prove nothing.
  ASSERT_TRUE(CPeriods::Installed()->IsLockedPeriod(CPeriods::Installed()->FirstOpenPeriod()));
  COpeningBalForm* form = Open<COpeningBalForm>(kOpeningBalancesForm);
  form->SetFloat(8, 1000);
  form->SetFloat(16, 250);
  form->SetChecked(17, true);
  form->HitDefaultButton();
  // The count is put back once the form has run, so the checks below see the periods as they were
  // before.
  block.LockedCount = locked;

  EXPECT_EQ(posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Opening Bank Balances")
                ->Selection()
                ->Count(),
            0);
  // BANK3 was given no balance, so it would have no reconciliation in either case.
  for (const char* bank : {"BANK1", "BANK2"}) EXPECT_TRUE(FinalisedReconciliations(bank, true).empty()) << bank;
  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
  EXPECT_EQ(diagnostic_test::CheckLines(&CrossCheckTransactions).back(), "Transactions OK");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
}

}  // namespace
