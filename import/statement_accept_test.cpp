// Accepting a statement over a real record book: a line that repeats a posted payment marks
// its bank line, a bank-only line becomes an uncoded unposted transaction, and a line that
// fails its check leaves nothing created.
#include "import/statement_accept.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/bank_reconciliation.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/settlement_test_util.h"

namespace {

using namespace settlement_test;

class StatementAcceptTest : public SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    Account("6200", "EX", "  ", "3900", "G");  // bank fees, taxed
  }
  static StatementLine Line(const std::string& ref, double amount) {
    return MakeStatementLine(ref, DateOf(2503), "Bank", "Statement " + ref, amount);
  }
  static StatementAcceptOptions Options(bool autoReconcile = true) {
    StatementAcceptOptions options;
    options.bankAccount = "1000";
    options.incomeAccount = "4000";
    options.expenseAccount = "6200";
    options.autoReconcile = autoReconcile;
    return options;
  }
  // Statement of the bank line of the transaction with that reference (the last found).
  static std::int32_t BankStamp(const std::string& ref) {
    Owned<CRecord> trans = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ref);
    if (!trans) return 99;
    const std::int32_t parent = std::int32_t(trans->Selection()->CurrentSequenceNumber());
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    posting_records::SelectText(*line, DetailFields::Account, "1000-");
    std::int32_t stamp = 99;
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      if (line->LoadAt(i) && RawValue<std::int32_t>(*line, DetailFields::ParentSeq) == parent)
        stamp = RawValue<std::int32_t>(*line, DetailFields::Statement);
    }
    return stamp;
  }
};

TEST_F(StatementAcceptTest, RepeatsAreMarkedAndTheBanksOwnLinesBecomeUncodedTransactions) {
  const std::int32_t bill = Invoice("CI", "B1", 100);
  const std::int32_t payment = Receipt(115, false, 2503, "P1");
  Pending(payment, bill, 115);
  ASSERT_TRUE(Post(payment));
  const std::int32_t before = posting_books::AllTransactions()->Count();

  const StatementAcceptResult result = AcceptStatement({Line("P1", -115), Line("FEE1", -23)}, Options());
  ASSERT_EQ(result.failedLine, 0) << result.message;
  EXPECT_EQ(result.matched, 1);
  EXPECT_EQ(result.created, 1);
  EXPECT_EQ(result.marked, 2);
  EXPECT_EQ(posting_books::AllTransactions()->Count(), before + 1);
  EXPECT_EQ(BankStamp("P1"), kStatementMarkedForLater);

  Owned<CRecord> fee = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "FEE1");
  ASSERT_TRUE(fee);
  const std::int32_t sequence = std::int32_t(fee->Selection()->CurrentSequenceNumber());
  EXPECT_EQ(TypeOf(sequence), "CP");
  EXPECT_FALSE(posting_books::IsPosted(sequence));
  EXPECT_NE(FlagsOf(sequence) & kTransactionFromStatement, 0u);
  EXPECT_EQ(posting_books::TransactionText(sequence, TransactionFields::Flag), "?");
  EXPECT_EQ(posting_books::TransactionText(sequence, TransactionFields::Contra), "1000");
  EXPECT_NEAR(Number(sequence, TransactionFields::Gross), 23, 0.005);
  EXPECT_NEAR(Number(sequence, TransactionFields::TaxAmount), 3, 0.005);  // 15% inside 23
  EXPECT_EQ(BankStamp("FEE1"), kStatementMarkedForLater);
  // Posting it balances: the fee's net and tax against the bank.
  ASSERT_TRUE(Post(sequence)) << ::testing::PrintToString(services.alerts);
  EXPECT_NEAR(posting_books::LedgerBalance("6200-", 2503), 20, 0.005);
  ExpectInvariants("after the statement");
}

// Without auto-reconcile nothing is matched: every line is created and none is marked.
TEST_F(StatementAcceptTest, WithoutAutoReconcileEveryLineIsCreatedUnmarked) {
  const StatementAcceptResult result = AcceptStatement({Line("D1", 50)}, Options(false));
  ASSERT_EQ(result.failedLine, 0) << result.message;
  EXPECT_EQ(result.created, 1);
  EXPECT_EQ(result.marked, 0);
  EXPECT_EQ(TypeOf(std::int32_t(posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "D1")
                                    ->Selection()
                                    ->CurrentSequenceNumber())),
            "CR");
  EXPECT_EQ(BankStamp("D1"), 0);
}

TEST_F(StatementAcceptTest, ALineThatFailsItsCheckLeavesNothingCreated) {
  const struct {
    const char* account;
    const char* message;
  } cases[] = {
      {"9999", "Bad account."},
      {"1100", "Control account not allowed."},
      {"1000", "Can't code a transaction to the same bank account the statement is for!"},
  };
  for (const auto& c : cases) {
    StatementAcceptOptions options = Options();
    options.expenseAccount = c.account;
    const std::int32_t before = posting_books::AllTransactions()->Count();
    const StatementAcceptResult result = AcceptStatement({Line("D2", 10), Line("F2", -10)}, options);
    EXPECT_EQ(result.failedLine, 2) << c.account;
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(posting_books::AllTransactions()->Count(), before) << c.account;
  }
  StatementAcceptOptions gone = Options();
  gone.bankAccount = "1999";
  EXPECT_EQ(AcceptStatement({Line("D3", 10)}, gone).failedLine, -1);
}

}  // namespace
