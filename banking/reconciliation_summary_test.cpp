// The sample's January reconciliation: its statement was imported into the next reconciliation
// (every statement line marked for later, the bank's own lines written unposted). The summary
// with unposted transactions included shows a calculated closing balance equal to the
// statement's and a ledger that agrees; once the bank's own lines are posted, the
// reconciliation is finalised and the books balance.
#include "banking/reconciliation_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/posting_command.h"
#include "dialogs/sample_books_test_util.h"
#include "records/selection.h"

namespace {

using banking_test::SampleBooksTest;

class ReconciliationSummaryTest : public SampleBooksTest {
 protected:
  static ReconciliationParams January(bool includeUnposted) {
    ReconciliationParams params;
    params.account = "BANK1";
    LoadPendingReconciliation(params);
    params.includeUnposted = includeUnposted;
    return params;
  }
  static void PostTheBanksOwnLines() {
    for (const char* ref : {"INT1224", "MTF0125", "INT0125"}) {
      Owned<CSelection> one = TransactionSelectionOf(TransactionByRef(ref));
      ASSERT_TRUE(PostSelectedTransactions(*one, kPostSilently, -1)) << ref;
    }
  }
};

TEST_F(ReconciliationSummaryTest, TheJanuaryStatementReconcilesAndFinalises) {
  const ReconciliationParams params = January(true);
  EXPECT_EQ(params.statement, 11);
  EXPECT_EQ(params.date, MakeDate(31, 1, 2025));
  const ReconciliationMarks marks = SavedReconciliationMarks(params);
  ASSERT_FALSE(marks.marked.empty());
  EXPECT_EQ(marks.candidates.size(), marks.marked.size() + 6) << "six posted lines the bank has not shown yet";

  std::string text;
  ReconciliationFigures figures;
  ASSERT_TRUE(PrintReconciliationSummary(marks, false, {kReportTextInMemory, "", &text}, &figures));
  EXPECT_NEAR(figures.calculatedClosing, params.closing, 0.005) << text;
  EXPECT_NEAR(figures.difference, 0, 0.005);
  EXPECT_NEAR(figures.ledgerDifference, 0, 0.005) << text;
  EXPECT_NE(figures.unpostedReconciled, 0) << "the bank's own lines are not posted yet";
  EXPECT_EQ(figures.unpresentedCount, 6);
  EXPECT_NE(text.find("BANK1: Main Bank Acct - Statement Date: "), std::string::npos) << text;
  EXPECT_NE(text.find("Statement Page: 11"), std::string::npos);
  EXPECT_NE(text.find(std::to_string(marks.marked.size()) + " items reconciled with a value of:"), std::string::npos);
  EXPECT_NE(text.find(" (incl. unposted reconciled items)"), std::string::npos);
  EXPECT_NE(text.find("6 (posted) items not reconciled"), std::string::npos);
  EXPECT_NE(text.find("Difference from calculated ledger balance:\t0.00"), std::string::npos) << text;
  // The summary and the silent check agree; the statement order and the list order give the
  // same totals.
  const ReconciliationFigures silent = ComputeLedgerDifference(marks);
  EXPECT_NEAR(silent.ledgerDifference, figures.ledgerDifference, 0.0001);
  ReconciliationFigures inListOrder;
  std::string listOrder;
  ASSERT_TRUE(PrintReconciliationSummary(marks, true, {kReportTextInMemory, "", &listOrder}, &inListOrder));
  EXPECT_NEAR(inListOrder.reconciled, figures.reconciled, 0.0001);

  // The user codes and posts the bank's own lines; the reconciliation finishes.
  PostTheBanksOwnLines();
  ReconciliationParams finishing = January(false);
  ReconciliationMarks posted = SavedReconciliationMarks(finishing);
  const ReconciliationFigures check = ComputeLedgerDifference(posted);
  EXPECT_NEAR(check.difference, 0, 0.005);
  EXPECT_NEAR(check.ledgerDifference, 0, 0.005);
  EXPECT_EQ(check.unpostedReconciled, 0);
  finishing.discrepancy = check.difference;
  std::vector<bool> marked(posted.candidates.size(), false);
  for (std::size_t index : posted.marked) marked[index] = true;
  const std::int32_t finalised = FinaliseReconciliation(finishing, posted.candidates, marked);
  ASSERT_NE(finalised, 0);
  ReconciliationParams next;
  next.account = "BANK1";
  LoadPendingReconciliation(next);
  EXPECT_EQ(next.statement, 12);
  EXPECT_NEAR(next.opening, params.closing, 0.005);
  EXPECT_TRUE(SavedReconciliationMarks(next).marked.empty());
  ExpectBooksBalance();
}

TEST_F(ReconciliationSummaryTest, NothingMarkedShowsTheWholeMovementAsDifference) {
  ReconciliationMarks marks = SavedReconciliationMarks(January(false));
  marks.marked.clear();
  std::string text;
  ReconciliationFigures figures;
  ASSERT_TRUE(PrintReconciliationSummary(marks, false, {kReportTextInMemory, "", &text}, &figures));
  EXPECT_NE(text.find("0 items reconciled with a value of:"), std::string::npos) << text;
  EXPECT_NEAR(figures.difference, marks.params.closing - marks.params.opening, 0.005);
  EXPECT_NEAR(figures.ledgerDifference, 0, 0.005) << "every posted line is unpresented: the ledger still agrees";
}

TEST_F(ReconciliationSummaryTest, ALinePostedAfterTheStatementDateInItsPeriodIsAnExtra) {
  // The statement is dated a week earlier, in the same period: lines after it are extras.
  ReconciliationParams params = January(false);
  params.date = MakeDate(24, 1, 2025);
  ReconciliationMarks marks = SavedReconciliationMarks(params);
  std::string text;
  ReconciliationFigures figures;
  ASSERT_TRUE(PrintReconciliationSummary(marks, false, {kReportTextInMemory, "", &text}, &figures));
  EXPECT_GT(figures.extrasCount, 0) << text;
  EXPECT_NE(text.find("posted item(s) in the period"), std::string::npos);
  EXPECT_NE(text.find("Effective Balance as at"), std::string::npos);
  EXPECT_NEAR(figures.ledgerDifference, 0, 0.005) << text;
}

}  // namespace
