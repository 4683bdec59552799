// The marks of the sample's January reconciliation (its statement imported: every statement
// line saved for later, the bank's own lines written unposted). Ticking moves the totals and
// the statement order; Finish Later keeps that order, Start Over writes nothing; finalising
// with unposted transactions included posts the bank's own lines first (Cancel keeps the
// ticks saved); an out-of-balance reconciliation asks twice and needs privilege 119; ticks
// changed after the summary was printed ask to print it again; a line's group is the lines
// of the same analysis; a held transaction is taken off hold under its lock.
#include "banking/reconciliation_marking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/sample_books_test_util.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "platform/ui_port.h"
#include "records/raw_fields.h"
#include "records/selection.h"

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
  // Unticked candidates of distinct transactions, at most count.
  static std::vector<std::size_t> UntickedOfDistinctTransactions(const CReconciliationMarking& marking,
                                                                 std::size_t count) {
    std::vector<std::size_t> found;
    std::vector<std::int32_t> seen;
    for (std::size_t i = 0; i < marking.Count() && found.size() < count; ++i) {
      const std::int32_t trans = marking.Text(i).transaction;
      if (marking.IsMarked(i) || std::find(seen.begin(), seen.end(), trans) != seen.end()) continue;
      seen.push_back(trans);
      found.push_back(i);
    }
    return found;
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

// A group is the other lines whose transaction has the same analysis, letter case aside, and
// whose tick differs from the one asked for; an empty analysis groups with every empty one.
TEST_F(ReconciliationMarkingTest, AGroupIsTheOtherLinesOfTheSameAnalysis) {
  std::vector<std::size_t> picked = UntickedOfDistinctTransactions(CReconciliationMarking(January(true)), 3);
  ASSERT_EQ(picked.size(), 3u);
  {
    CReconciliationMarking before(January(true));
    const char* analyses[] = {"Rent", "RENT", "Rental"};
    for (std::size_t i = 0; i < 3; ++i)
      RewriteTransaction(before.Text(picked[i]).transaction,
                         [&](CRecord& t) { SetTextField(t, TransactionFields::Analysis, analyses[i]); });
  }
  CReconciliationMarking marking(January(true));
  const auto has = [](const std::vector<std::size_t>& group, std::size_t c) {
    return std::find(group.begin(), group.end(), c) != group.end();
  };
  std::vector<std::size_t> group = marking.Group(picked[0], true);
  EXPECT_TRUE(has(group, picked[1])) << "the same analysis in other letters";
  EXPECT_FALSE(has(group, picked[2])) << "another analysis";
  EXPECT_FALSE(has(group, picked[0])) << "not the line itself";
  marking.SetMark(picked[1], true);
  EXPECT_FALSE(has(marking.Group(picked[0], true), picked[1])) << "already ticked: nothing to tick";
  EXPECT_TRUE(has(marking.Group(picked[0], false), picked[1])) << "unticking takes it";

  // An empty analysis: every other unticked line of an empty analysis, none of "Rent".
  std::size_t empty = marking.Count();
  for (std::size_t i = 0; i < marking.Count() && empty == marking.Count(); ++i)
    if (marking.Text(i).analysis.empty() && !marking.IsMarked(i)) empty = i;
  ASSERT_LT(empty, marking.Count());
  for (std::size_t c : marking.Group(empty, true)) EXPECT_TRUE(marking.Text(c).analysis.empty()) << c;
  EXPECT_FALSE(has(marking.Group(empty, true), picked[0]));
}

// A held transaction is taken off hold in the document (the line can then be ticked and
// posted); every line of that transaction follows.
TEST_F(ReconciliationMarkingTest, AHeldTransactionIsTakenOffHoldInTheDocument) {
  std::size_t line = 0;
  std::int32_t trans = 0;
  {
    CReconciliationMarking before(January(true));
    for (std::size_t i = 0; i < before.Count() && trans == 0; ++i)
      if (!before.IsMarked(i) && CanBeHeld(before.Text(i).transaction)) trans = before.Text(line = i).transaction;
  }
  ASSERT_NE(trans, 0) << "a line of a transaction that can be held";
  RewriteTransaction(trans, [](CRecord& t) { SetField16(t, TransactionFields::Hold, 1); });
  CReconciliationMarking marking(January(true));
  ASSERT_TRUE(marking.IsHeld(line));
  EXPECT_FALSE(marking.IsHeld(marking.Count() + 1));
  ASSERT_TRUE(marking.TakeOffHold(line));
  EXPECT_FALSE(marking.IsHeld(line));
  OwnedRecord stored = FindBySequence(kTransactionTable, trans);
  ASSERT_TRUE(stored);
  EXPECT_EQ(RawField16(*stored, TransactionFields::Hold), 0) << "written";
  EXPECT_FALSE(CReconciliationMarking(January(true)).IsHeld(line));
  ExpectBooksBalance();
}

// Ticks changed after the summary was printed: "Print again" prints it again (and asks no
// more once it is up to date), "Don't Print" goes on; unchanged ticks ask nothing.
TEST_F(ReconciliationMarkingTest, TicksChangedSinceThePrintedSummaryAskToPrintItAgain) {
  CReconciliationMarking marking(January(true));
  ASSERT_TRUE(marking.Balances());
  int printed = 0;
  const auto print = [&] {
    ++printed;
    marking.SummaryPrinted();
    return true;
  };
  marking.SummaryPrinted();
  TheHeadlessUIPort().QueueAnswer(2);  // "Cancel" at "Finalise"
  EXPECT_FALSE(marking.ConfirmFinalise(print));
  EXPECT_EQ(printed, 0);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u) << "unchanged since printed: no question";

  const std::size_t unticked = FirstUnticked(marking);
  marking.ToggleMark(unticked);
  marking.ToggleMark(unticked);  // still balances, but changed
  EXPECT_TRUE(marking.ChangedSincePrinted());
  TheHeadlessUIPort().Reset();
  for (int answer : {1, 1}) TheHeadlessUIPort().QueueAnswer(answer);  // "Print again", "Finalise"
  EXPECT_TRUE(marking.ConfirmFinalise(print));
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(TheHeadlessUIPort().Alerts().front().message, "Changes have been made since the summary was printed");

  marking.ToggleMark(unticked);
  marking.ToggleMark(unticked);
  TheHeadlessUIPort().Reset();
  for (int answer : {2, 1}) TheHeadlessUIPort().QueueAnswer(answer);  // "Don't Print", "Finalise"
  EXPECT_TRUE(marking.ConfirmFinalise(print));
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 2u);
}

}  // namespace
