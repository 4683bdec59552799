// The marks of the sample's January reconciliation (its statement imported: every statement
// line saved for later, the bank's own lines written unposted). Ticking moves the totals and
// the statement order; Finish Later keeps that order, Start Over writes nothing; finalising
// with unposted transactions included posts the bank's own lines first (Cancel keeps the
// ticks saved); an out-of-balance reconciliation asks twice and needs privilege 119.
#include "banking/reconciliation_marking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banking/sample_books_test_util.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "platform/ui_port.h"
#include "records/raw_fields.h"

namespace {

using banking_test::SampleBooksTest;

class ReconciliationMarkingTest : public SampleBooksTest {
 protected:
  void SetUp() override {
    SampleBooksTest::SetUp();
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    ResetPrivilegeState();
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
    TheHeadlessUIPort().Reset();
    SampleBooksTest::TearDown();
  }
  static ReconciliationParams January(bool includeUnposted) {
    ReconciliationParams params;
    params.account = "BANK1";
    LoadPendingReconciliation(params);
    params.includeUnposted = includeUnposted;
    return params;
  }
  // The ticked lines' SequenceNumbers in statement order.
  static std::vector<std::int32_t> Ticked(const CReconciliationMarking& marking) {
    std::vector<std::int32_t> lines;
    for (std::size_t candidate : marking.Statement()) lines.push_back(marking.Line(candidate).sequence);
    return lines;
  }
  static std::int32_t StatementOf(std::int32_t line) {
    OwnedRecord stored = FindBySequence(kDetailTable, line);
    return stored ? std::int32_t(RawField32(*stored, DetailFields::Statement)) : 0;
  }
  static std::size_t FirstUnticked(const CReconciliationMarking& marking) {
    for (std::size_t i = 0; i < marking.Count(); ++i)
      if (!marking.IsMarked(i)) return i;
    return marking.Count();
  }
};

TEST_F(ReconciliationMarkingTest, TicksMoveTheTotalsAndFinishLaterKeepsTheirOrder) {
  CReconciliationMarking marking(January(false));
  ASSERT_GE(marking.Statement().size(), 2u) << "the imported statement's lines come back ticked";
  const std::size_t unticked = FirstUnticked(marking);
  ASSERT_LT(unticked, marking.Count()) << "lines the bank has not shown yet";
  const double before = marking.Processed();

  EXPECT_TRUE(marking.SetMark(unticked, true));
  EXPECT_FALSE(marking.SetMark(unticked, true)) << "already ticked";
  EXPECT_EQ(marking.Statement().back(), unticked);
  EXPECT_NEAR(marking.Processed(), before + marking.Line(unticked).amount, 0.0001);
  EXPECT_NEAR(marking.StatementBalance(marking.Statement().size() - 1), marking.CalculatedClosing(), 0.0001)
      << "the last running balance is opening + processed";
  EXPECT_NEAR(marking.Difference(), marking.Params().closing - marking.CalculatedClosing(), 0.0001);

  // Unticked and ticked again: to the end of the statement.
  const std::size_t first = marking.Statement().front();
  EXPECT_TRUE(marking.ToggleMark(first));
  EXPECT_FALSE(marking.IsMarked(first));
  EXPECT_TRUE(marking.ToggleMark(first));
  EXPECT_EQ(marking.Statement().back(), first);
  EXPECT_EQ(marking.Changes(), 3u);
  EXPECT_FALSE(marking.IsMarked(marking.Count() + 5)) << "beyond the lines: not ticked";

  marking.FinishLater();
  CReconciliationMarking reopened(January(false));
  EXPECT_EQ(Ticked(reopened), Ticked(marking)) << "saved as -1, -2 ... in ticking order";
  EXPECT_NEAR(reopened.Processed(), marking.Processed(), 0.0001);

  reopened.StartOver();
  EXPECT_TRUE(reopened.Statement().empty());
  EXPECT_EQ(reopened.Processed(), 0);
  EXPECT_EQ(Ticked(CReconciliationMarking(January(false))), Ticked(marking)) << "Start Over writes nothing";
  ExpectBooksBalance();
}

TEST_F(ReconciliationMarkingTest, FinalisingPostsTheBanksOwnLinesAndStampsTheTickedLines) {
  CReconciliationMarking marking(January(true));
  EXPECT_TRUE(marking.Balances()) << marking.Difference();
  const std::int16_t statement = marking.Params().statement;
  const double closing = marking.Params().closing;
  TheHeadlessUIPort().QueueAnswer(1);  // "Finalise"
  ASSERT_TRUE(marking.ConfirmFinalise());
  TheHeadlessUIPort().QueueAnswer(1);  // "Proceed"
  ASSERT_TRUE(marking.PostTickedUnposted());
  for (const char* ref : {"INT1224", "MTF0125", "INT0125"})
    EXPECT_EQ(Text(kTransactionTable, TransactionByRef(ref), TransactionFields::Status), "P") << ref;
  EXPECT_TRUE(marking.Balances()) << "the lines reloaded after posting";
  const std::vector<std::int32_t> ticked = Ticked(marking);
  ASSERT_FALSE(ticked.empty());

  const std::int32_t finalised = marking.Finalise();
  ASSERT_GT(finalised, 0);
  for (std::int32_t line : ticked)
    EXPECT_EQ(StatementOf(line), finalised) << line;
  EXPECT_NEAR(Number(kBankRecsTable, finalised, BankRecsFields::Discrepancy), 0, 0.005);
  ReconciliationParams next;
  next.account = "BANK1";
  LoadPendingReconciliation(next);
  EXPECT_EQ(next.statement, statement + 1);
  EXPECT_NEAR(next.opening, closing, 0.005);
  EXPECT_TRUE(CReconciliationMarking(next).Statement().empty()) << "nothing left saved";
  ExpectBooksBalance();
}

TEST_F(ReconciliationMarkingTest, CancellingThePostingKeepsTheTicksSavedAndPostsNothing) {
  CReconciliationMarking marking(January(true));
  const std::size_t unticked = FirstUnticked(marking);
  ASSERT_LT(unticked, marking.Count());
  marking.SetMark(unticked, true);
  TheHeadlessUIPort().QueueAnswer(2);  // "Cancel"
  EXPECT_FALSE(marking.PostTickedUnposted());
  EXPECT_NE(Text(kTransactionTable, TransactionByRef("INT0125"), TransactionFields::Status), "P");
  EXPECT_EQ(Ticked(CReconciliationMarking(January(true))), Ticked(marking)) << "the ticks were saved for later";
  ExpectBooksBalance();
}

TEST_F(ReconciliationMarkingTest, AnOutOfBalanceReconciliationAsksAndNeedsPrivilege119) {
  // Without the bank's own (unposted) lines the statement does not balance.
  CReconciliationMarking marking(January(false));
  ASSERT_FALSE(marking.Balances());
  TheHeadlessUIPort().QueueAnswer(1);  // "Go Back"
  EXPECT_FALSE(marking.ConfirmFinalise());

  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  GrantAllPrivileges();
  CurrentPrivileges->Clear(119 - 32);
  TheHeadlessUIPort().QueueAnswer(2);  // "Continue" (the ledger agrees: no second question)
  EXPECT_FALSE(marking.ConfirmFinalise()) << "refused without privilege 119";
  EXPECT_NE(TheHeadlessUIPort().Alerts().back().message.find("Not allowed"), std::string::npos);

  GrantAllPrivileges();
  TheHeadlessUIPort().Reset();
  for (int answer : {2, 1}) TheHeadlessUIPort().QueueAnswer(answer);  // Continue, Finalise
  EXPECT_TRUE(marking.ConfirmFinalise());
  const std::string detail = TheHeadlessUIPort().Alerts().back().detail;
  EXPECT_NE(detail.find("does not balance"), std::string::npos) << detail;
}

}  // namespace
