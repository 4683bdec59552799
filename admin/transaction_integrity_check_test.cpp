// The transaction integrity check over a settled book: clean books check clean, and each
// planted fault (a detail line of another type, an orphaned detail line, a ledger movement a
// cent out, a detail amount changed) gives its lines.
#include "admin/transaction_integrity_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include "accounting/settlement_test_util.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"

namespace {

using settlement_test::SettlementTest;

class TransactionCheckTest : public SettlementTest {
 public:
  void SetUp() override {
    // The base set-up has to run first, because the invoice is added to the book it prepares.
    SettlementTest::SetUp();
    invoice = Invoice("DI", "INV1", 100);
  }

  // Returns the complete list of logged lines, so the tests compare wording, number and order at
  // once.
  static std::vector<std::string> Check() { return diagnostic_test::CheckLines(&CrossCheckTransactions); }

  // Rewrites the first detail line of the invoice, its posted fields included.
  void ChangeFirstLine(const std::function<void(CRecord&)>& change) {
    Owned<CRecord> line = posting_books::Find(kDetailTable, DetailFields::ParentSeq, invoice);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_GE(line->Selection()->Count(), 1);
    line->ReadLocked();
    change(*line);
    ASSERT_EQ(line->Write(), noErr);
    line->Unlock();
    // Kept because the expected lines name the changed detail by its sequence number.
    detail = line->Selection()->CurrentSequenceNumber();
  }

  std::int32_t invoice = 0;
  std::uint32_t detail = 0;
};

TEST_F(TransactionCheckTest, SettledBooksCheckClean) {
  EXPECT_EQ(Check(), std::vector<std::string>{"Transactions OK"});
}

// A feedback whose user stops at once, or that fails at its first progress.
class StoppingFeedback : public MDiagnosticFeedback {
 public:
  void Log(std::string_view line) override { lines.emplace_back(line); }
  void LogDetail(std::string_view) override {}
  void SetProgressMax(std::uint32_t) override {}
  void SetProgress(std::uint32_t) override {
    // Stands for a failure in the middle of a run, thrown from the progress call that the check
    // makes itself.
    if (fail) throw std::runtime_error("disk gone");
  }
  // The check asks this before it reports progress, so the failing variant must answer no;
  // otherwise the cancel would come first and the throw would never be reached.
  bool IsCancelled() override { return !fail; }

  std::vector<std::string> lines;
  bool fail = false;
};

// The user's stop ends both checks with their cancelled line; any other failure is not
// taken for one and reaches the caller.
TEST_F(TransactionCheckTest, OnlyTheUsersStopIsTakenForACancel) {
  for (void (*check)(MDiagnosticFeedback&) : {&CrossCheckTransactions, &CheckChartStructure}) {
    StoppingFeedback stopped;
    check(stopped);
    // Ends the test here if nothing was logged, since back() on an empty vector is undefined.
    ASSERT_FALSE(stopped.lines.empty());
    EXPECT_EQ(stopped.lines.back(), "### Diagnostic cancelled ###");

    StoppingFeedback failing;
    failing.fail = true;
    EXPECT_THROW(check(failing), std::runtime_error);
  }
}

TEST_F(TransactionCheckTest, EachPlantedFaultGivesItsLines) {
  struct Case {
    const char* name;
    std::function<void(TransactionCheckTest&)> plant;
    // A function rather than a fixed list, because the sequence numbers are known only after the
    // fault is planted.
    std::function<std::vector<std::string>(const TransactionCheckTest&)> lines;
  };
  const std::vector<Case> cases = {
      {"a detail line of another type",
       [](TransactionCheckTest& t) {
         // Changes the type alone. Amounts still balance, so the expected lines are one counted
         // problem, its plain mismatch line and the closing line.
         t.ChangeFirstLine([](CRecord& r) { SetField16(r, DetailFields::TransactionType, TwoCharCode('J', 'N')); });
       },
       [](const TransactionCheckTest& t) {
         return std::vector<std::string>{
             "Bad detail type seq = " + std::to_string(t.detail) + " for trn seq = " + std::to_string(t.invoice),
             "Detail type mismatch: transaction type=" + std::to_string(TwoCharCode('D', 'I')) +
                 " detail type = " + std::to_string(TwoCharCode('J', 'N')),
             "Problems found in transactions"};
       }},
      {"a detail amount changed",
       [](TransactionCheckTest& t) {
         // One cent trips two checks: the ledger movement (0.01 is over 0.005) and the
         // transaction's own balance (0.01 is over 0.0001). The gross comparison is skipped once
         // the balance fails.
         t.ChangeFirstLine([](CRecord& r) { SetMoneyField(r, DetailFields::Credit, r.GetNumber(DetailFields::Credit) + 0.01); });
       },
       [](const TransactionCheckTest& t) {
         return std::vector<std::string>{"Bad balance for acct: 4000-, diff = -0.01, period 2503 = M3:",
                                         "Transaction seq=" + std::to_string(t.invoice) + ", debit = 115.00, credit = 115.01",
                                         "Problems found in transactions"};
       }},
      {"an orphaned detail line",
       [](TransactionCheckTest& t) {
         posting_books::STransaction spec;
         spec.lines = {{"1000", 5, 0}};
         const std::int32_t unposted = posting_books::AddTransaction(spec);
         Owned<CRecord> line = posting_books::Find(kDetailTable, DetailFields::ParentSeq, unposted);
         // Makes sure the line moved away is the transaction's only one. With no details left its
         // sums are 0 and 0, so just the orphan is reported.
         ASSERT_EQ(line->Selection()->Count(), 1);
         SetField32(*line, DetailFields::ParentSeq, 999999);
         ASSERT_EQ(line->Write(), noErr);
         t.detail = line->Selection()->CurrentSequenceNumber();
       },
       [](const TransactionCheckTest& t) {
         return std::vector<std::string>{
             "Orphaned detail line seq = " + std::to_string(t.detail) + " for trn seq = 999999",
             "Problems found in transactions"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the book for each case so that one fault cannot show up in the next. The
    // framework's own TearDown then closes the last round.
    TearDown();
    SetUp();
    c.plant(*this);
    EXPECT_EQ(Check(), c.lines(*this));
  }
}

}  // namespace
