// Bank reconciliation records over a real record book: the lines a statement can reconcile,
// finalising (the stamps, the finalised record and the next pending one), and the pending
// record kept single.
#include "accounting/bank_reconciliation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/settlement_test_util.h"

namespace {

using namespace settlement_test;

class BankReconciliationTest : public SettlementTest {
 protected:
  // A receipt of the customer's invoice, posted through bank 1000 in the period; its
  // SequenceNumber.
  std::int32_t PaidInvoice(const std::string& ref, double net, std::int16_t period) {
    const std::int32_t invoice = Invoice("DI", "I" + ref, net, true, period);
    const double gross = Number(invoice, TransactionFields::Gross);
    const std::int32_t receipt = Receipt(gross, true, period, ref);
    Pending(receipt, invoice, gross);
    EXPECT_TRUE(Post(receipt)) << ::testing::PrintToString(services.alerts);
    return receipt;
  }
  // Statement of each bank line of 1000, by its transaction.
  static std::map<std::int32_t, std::int32_t> BankStamps() {
    std::map<std::int32_t, std::int32_t> stamps;
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    posting_records::SelectText(*line, DetailFields::Account, "1000-");
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      EXPECT_TRUE(line->LoadAt(i));
      stamps[RawValue<std::int32_t>(*line, DetailFields::ParentSeq)] = RawValue<std::int32_t>(*line, DetailFields::Statement);
    }
    return stamps;
  }
  struct Rec {
    std::int16_t statement;
    double opening, closing;
    bool finalised;
  };
  static std::vector<Rec> Records() {
    std::vector<Rec> records;
    OwnedRecord rec = NewRecordOnSelection(kBankRecsTable);
    rec->Selection()->SelectAll();
    for (std::int32_t i = 0; i < rec->Selection()->Count(); ++i) {
      EXPECT_TRUE(rec->LoadAt(i));
      records.push_back({std::int16_t(RawField16(*rec, BankRecsFields::Statement)), rec->GetNumber(BankRecsFields::Opening),
                         rec->GetNumber(BankRecsFields::Closing), RawField32(*rec, BankRecsFields::ReconciledTime) != 0});
    }
    return records;
  }
};

TEST_F(BankReconciliationTest, FinalisingStampsTheMarkedLinesAndOpensTheNextStatement) {
  const std::int32_t february = PaidInvoice("R1", 100, 2502);  // 115 in
  const std::int32_t march = PaidInvoice("R2", 200, 2503);     // 230 in
  ReconciliationParams params;
  params.account = "1000";
  LoadPendingReconciliation(params);
  EXPECT_EQ(params.statement, 1);
  EXPECT_EQ(params.opening, 0);

  // The February statement sees only February's line.
  params.date = MakeDate(28, 2, 2025);
  params.closing = 115;
  std::vector<ReconciliationLine> lines = ReconciliationCandidates("1000", params.date);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].amount, 115, 0.005);
  EXPECT_EQ(lines[0].date, DateOf(2502));
  const std::int32_t first = FinaliseReconciliation(params, lines, {true});
  ASSERT_GT(first, 0);
  EXPECT_EQ(BankStamps(), (std::map<std::int32_t, std::int32_t>{{february, first}, {march, 0}}));

  // The next statement opens where this one closed; the reconciled line is not offered
  // again, and a line left unmarked stays open.
  LoadPendingReconciliation(params);
  EXPECT_EQ(params.statement, 2);
  EXPECT_NEAR(params.opening, 115, 0.005);
  EXPECT_NEAR(params.closing, 115, 0.005);
  params.date = MakeDate(31, 3, 2025);
  lines = ReconciliationCandidates("1000", params.date);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].amount, 230, 0.005);
  const std::int32_t second = FinaliseReconciliation(params, lines, {false});
  EXPECT_GT(second, first);
  EXPECT_EQ(BankStamps().at(march), 0);

  const std::vector<Rec> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_TRUE(records[0].finalised && records[1].finalised);
  EXPECT_FALSE(records[2].finalised);
  EXPECT_EQ(records[2].statement, 3);
}

TEST_F(BankReconciliationTest, UnpostedAndOtherAccountsLinesAreNotCandidates) {
  const std::int32_t invoice = Invoice("DI", "I9", 100, true, 2503);
  const std::int32_t receipt = Receipt(115, true, 2503, "R9");  // never posted: no lines
  Pending(receipt, invoice, 115);
  EXPECT_TRUE(ReconciliationCandidates("1000", MakeDate(31, 12, 2030)).empty());
  PaidInvoice("R10", 100, 2503);
  EXPECT_EQ(ReconciliationCandidates("1000", MakeDate(31, 12, 2030)).size(), 1u);
  EXPECT_TRUE(ReconciliationCandidates("1100", MakeDate(31, 12, 2030)).empty());  // not a bank account
  EXPECT_TRUE(ReconciliationCandidates("10@", MakeDate(31, 12, 2030)).empty());   // never a pattern
  EXPECT_TRUE(ReconciliationCandidates("1000", MakeDate(1, 1, 2025)).empty());    // before the line's date
}

// Saving keeps one pending record per account: the highest statement's, with the values
// saved; other accounts' records are not touched.
TEST_F(BankReconciliationTest, SavingLeavesOnePendingRecord) {
  for (const auto& [account, statement] : {std::pair{"1000", 3}, {"1000", 5}, {"2000", 1}}) {
    OwnedRecord rec = NewRecordOnSelection(kBankRecsTable);
    rec->Clear();
    SetTextField(*rec, BankRecsFields::Account, account);
    SetField16(*rec, BankRecsFields::Statement, std::uint16_t(statement));
    ASSERT_EQ(rec->Write(), noErr);
  }
  ReconciliationParams params;
  params.account = "1000";
  LoadPendingReconciliation(params);
  EXPECT_EQ(params.statement, 5);
  params.closing = 42;
  EXPECT_EQ(SaveReconciliationRecord(params, false), 0);
  const std::vector<Rec> records = Records();
  ASSERT_EQ(records.size(), 2u);
  std::map<std::int16_t, double> closings;
  for (const Rec& rec : records) closings[rec.statement] = rec.closing;
  EXPECT_EQ(closings, (std::map<std::int16_t, double>{{1, 0}, {5, 42}}));
}

}  // namespace
