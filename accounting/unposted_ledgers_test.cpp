// Unposted and cash-basis ledgers over a small settled book: the balances reports read
// through the temporary ledgers equal figures computed by hand, the real ledgers never
// change, fractions leave their cent differences in the control account, and a book that
// cannot be put on the cash basis stops the report, not the program.
#include "accounting/unposted_ledgers.h"

#include <gtest/gtest.h>

#include "accounting/allocation_posting.h"
#include "accounting/settlement_test_util.h"
#include "script/name_table.h"
#include "script/temp_ledger.h"

namespace {

using namespace settlement_test;
using posting_books::LedgerBalance;

class ReportLedgersTest : public SettlementTest {
 protected:
  void TearDown() override {
    DisposeReportLedgers();
    SettlementTest::TearDown();
  }
  void Settle(std::int32_t receipt, double amount, std::vector<SAllocationEntry> entries, std::int16_t period) {
    SAllocationRequest request;
    request.amount = amount;
    request.entries = std::move(entries);
    request.nameCode = "C1";
    request.date = DateOf(period);
    SAllocationOptions options;
    options.bankAccount = "1000";
    options.period = period;
    ASSERT_EQ(CreateInvoicePaymentDetails(receipt, request, options, true), "");
  }
  // Balances at 2501, 2502 and 2503 of each code.
  static std::map<std::string, std::vector<double>> Figures(const std::vector<std::string>& codes) {
    std::map<std::string, std::vector<double>> out;
    for (const std::string& code : codes) {
      for (std::int16_t p : {2501, 2502, 2503}) out[code].push_back(std::round(LedgerBalance(code, p) * 100) / 100);
    }
    return out;
  }
};

TEST_F(ReportLedgersTest, IncludingUnpostedAddsTheirLinesWithoutTouchingTheLedgers) {
  Invoice("DI", "INV1", 100, false, 2502);
  Invoice("DI", "INV2", 100, false, 2503, false);
  posting_books::STransaction order;
  order.type = "SO";
  order.ourRef = "SO1";
  order.period = 2503;
  order.lines = {{"4000", 0, 70}, {"1100", 70, 0}};
  posting_books::AddTransaction(order);
  const auto real = Figures({"4000-", "1100-"});

  ASSERT_TRUE(BuildReportLedgers(kLedgersIncludeUnposted, 2501));
  EXPECT_EQ(Figures({"4000-", "1100-"}),
            (std::map<std::string, std::vector<double>>{{"1100-", {0, 100, 200}}, {"4000-", {0, -100, -200}}}));
  DisposeReportLedgers();
  EXPECT_EQ(Figures({"4000-", "1100-"}), real);
}

// An invoice of 300 in the range paid 100 later in the range; one of 200 before the range
// paid 50 in it. On the cash basis each counts only as paid, in the period of its payment.
TEST_F(ReportLedgersTest, TheCashBasisCountsInvoicesAsTheyArePaid) {
  const std::int32_t early = Invoice("DI", "INV1", 200, false, 2501);
  const std::int32_t inRange = Invoice("DI", "INV2", 300, false, 2502);
  Settle(Receipt(150, true, 2503), 150, {{inRange, 100}, {early, 50}}, 2503);
  const auto real = Figures({"4000-", "1100-", "1000-"});
  EXPECT_EQ(real.at("4000-"), (std::vector<double>{-200, -500, -500}));

  ASSERT_TRUE(BuildReportLedgers(kLedgersCashBasis, 2502));
  EXPECT_EQ(Figures({"4000-", "1100-", "1000-"}),
            (std::map<std::string, std::vector<double>>{
                {"4000-", {0, 0, -150}}, {"1100-", {0, 0, 0}}, {"1000-", {0, 0, 150}}}));
  for (std::int16_t p : {2501, 2502, 2503}) EXPECT_NEAR(posting_books::TrialBalance(p), 0, 0.005);
  DisposeReportLedgers();
  EXPECT_EQ(Figures({"4000-", "1100-", "1000-"}), real);
}

// Two income lines of 10.00 and a receivable of 20.00 at a third: 3.33 and 3.33 against
// 6.67, and the cent left over goes to the receivable control.
TEST_F(ReportLedgersTest, FractionsLeaveTheirCentDifferenceInTheControlAccount) {
  Account("4100", "IN", "  ", "3900");
  posting_books::STransaction spec;
  spec.type = "DI";
  spec.period = 2503;
  spec.lines = {{"4000", 0, 10}, {"4100", 0, 10}, {"1100", 20, 0}};
  const std::int32_t sequence = posting_books::AddTransaction(spec);
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));

  SetTempLedgerTable(new CNameTable(nullptr, "temp"));
  CPseudoPoster poster;
  ASSERT_TRUE(poster.Post(*lines, 2503, 1.0 / 3)) << poster.Error();
  EXPECT_NEAR(LedgerBalance("4000-", 2503), -3.33, 0.001);
  EXPECT_NEAR(LedgerBalance("4100-", 2503), -3.33, 0.001);
  EXPECT_NEAR(LedgerBalance("1100-", 2503), 6.66, 0.001);

  // A period 92 or more periods back posts into the oldest period of the window.
  ASSERT_TRUE(poster.Post(*lines, 1501, 1));
  Str255 code;
  StringToPStr("4000-", code);
  EXPECT_NEAR(MoneyToDouble(FindTempLedger(code)->balance[0]), -10, 0.001);
  // Income stops at the next year and carries into the P&L account; receivables run on.
  EXPECT_NEAR(LedgerBalance("4000-", 2503), -3.33, 0.001);
  EXPECT_NEAR(LedgerBalance("3900-", 2503), -20, 0.001);
  EXPECT_NEAR(LedgerBalance("1100-", 2503), 26.66, 0.001);

  // Without a control account the difference has nowhere to go.
  spec.lines = {{"4000", 0, 10}, {"4100", 0, 10}, {"5000", 20, 0}};
  const std::int32_t noControl = posting_books::AddTransaction(spec);
  lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(noControl));
  EXPECT_FALSE(poster.Post(*lines, 2503, 1.0 / 3));
  EXPECT_EQ(poster.Error(), "missing ARAPControl");
}

TEST_F(ReportLedgersTest, AnUnbalancedInvoiceStopsTheCashBasisReportNotTheProgram) {
  posting_books::STransaction spec;
  spec.type = "DII";
  spec.period = 2503;
  spec.lines = {{"4000", 0, 10}, {"1100", 12, 0}};
  const std::int32_t sequence = posting_books::AddTransaction(spec);
  OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
  record->ReadWithLock();
  const Str255 posted = {1, 'P'};
  record->SetField(TransactionFields::Status, posted);
  record->Write();
  record->Selection()->UnlockCurrentRecord();
  EXPECT_FALSE(BuildReportLedgers(kLedgersCashBasis, 2502));
  EXPECT_EQ(TempLedgerTable(), nullptr);
}

}  // namespace
