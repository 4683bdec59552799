// The reconciliation set-up on the sample: the account reconciled last is offered with its
// pending statement; Reconcile writes the pending record and holds its lock; an old
// reconciliation is viewed without changes; clearing from one statement opens its lines and
// those of every later one again and drops the later records.
#include "banking/reconciliation_setup.h"

#include <gtest/gtest.h>

#include "dialogs/sample_books_test_util.h"
#include "records/selection.h"

namespace {

using banking_test::SampleBooksTest;

class ReconciliationSetupTest : public SampleBooksTest {
 protected:
  // Lines of BANK1 with Statement in the range (first..last inclusive).
  static std::int32_t LinesReconciledIn(std::int32_t sequence) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::Statement, kRelationEqual, std::intptr_t(sequence));
    return line->Selection()->Count();
  }
};

TEST_F(ReconciliationSetupTest, TheLastReconciledAccountIsOfferedWithItsPendingStatement) {
  ReconciliationParams params;
  CBankPreRec setup(params);
  ASSERT_TRUE(setup.Setup());
  for (const BankAccountEntry& bank : setup.Banks()) EXPECT_NE(bank.code, "UNBANK") << "need not be reconciled";
  EXPECT_EQ(params.account, "BANK1") << "the account of the newest reconciliation record";
  EXPECT_EQ(params.statement, 11);
  EXPECT_EQ(params.date, MakeDate(31, 1, 2025));
  EXPECT_EQ(setup.OKTitle(), "Reconcile...");
  const double closing = params.closing;
  ASSERT_TRUE(setup.After(params.date, closing, 0));
  EXPECT_EQ(params.statement, 1000) << "a statement number of 0 is stored as 1000";
  ReconciliationParams stored;
  stored.account = "BANK1";
  LoadPendingReconciliation(stored);
  EXPECT_EQ(stored.statement, 1000);
  setup.ReleaseLock();
  EXPECT_EQ(CBankPreRec::LastReconciledAccount(), "BANK1");
  ExpectBooksBalance();
}

TEST_F(ReconciliationSetupTest, ClearingFromAStatementReopensItAndEveryLaterOne) {
  ReconciliationParams params;
  CBankPreRec setup(params);
  ASSERT_TRUE(setup.Setup());
  const std::vector<FinalisedReconciliation> old = setup.OldReconciliations(false);
  ASSERT_EQ(old.size(), 10u);
  const FinalisedReconciliation& eighth = old[7];
  const std::int32_t reopened = LinesReconciledIn(eighth.sequence) + LinesReconciledIn(old[8].sequence) +
                                LinesReconciledIn(old[9].sequence);
  ASSERT_GT(reopened, 0);
  setup.LoadOld(eighth);
  EXPECT_TRUE(setup.ShowingOld());
  EXPECT_EQ(setup.OKTitle(), "View...");
  EXPECT_EQ(params.statement, 8);
  ASSERT_TRUE(setup.ClearFromThisOne());
  EXPECT_FALSE(setup.ShowingOld());
  // Statement 8 is the pending one again, with its old balances; 9 and 10 are gone.
  EXPECT_EQ(params.statement, 8);
  EXPECT_NEAR(params.closing, eighth.params.closing, 0.005);
  EXPECT_EQ(FinalisedReconciliations("BANK1", true).size(), 7u);
  EXPECT_EQ(LinesReconciledIn(eighth.sequence), 0);
  EXPECT_EQ(LinesReconciledIn(old[9].sequence), 0);
  ExpectBooksBalance();
}

TEST_F(ReconciliationSetupTest, AnotherAccountCanBeTypedAndTheOpeningChanged) {
  ReconciliationParams params;
  CBankPreRec setup(params);
  ASSERT_TRUE(setup.Setup());
  EXPECT_FALSE(setup.OtherAccountChosen("6400")) << "not a bank account";
  EXPECT_EQ(params.account, "BANK1");
  ASSERT_TRUE(setup.OtherAccountChosen("BANK2"));
  EXPECT_EQ(params.statement, 1) << "never reconciled";
  EXPECT_EQ(params.opening, 0);
  EXPECT_TRUE(setup.ChangeOpening(125.50));
  EXPECT_EQ(params.opening, 125.50);
}

}  // namespace
