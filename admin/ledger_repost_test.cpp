// The ledger repairs on a real document: the repost rebuilds scrambled balances with the
// year's result carried to the P&L account and fixes detail periods, refusing without a
// P&L ledger; the roll-over check repairs P&L codes and a result left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/diagnostic.h"
#include "admin/diagnostic_test_util.h"

namespace {

using diagnostic_test::BooksDocumentTest;
using diagnostic_test::BothChecks;
using diagnostic_test::CheckLines;
using diagnostic_test::kClean;

class LedgerRepostTest : public BooksDocumentTest {};

// Plants three independent faults: a wrong balance in one period on each of two ledgers, and a
// detail line dated 112, a period that is not its transaction's.
TEST_F(LedgerRepostTest, RepostRebuildsEveryKeptPeriodAndFixesDetailPeriods) {
  AddToBalances("4000-", {201}, 55);
  AddToBalances("1000-", {202}, -20);
  Change(kDetailTable, DetailFields::Account, "5000-", [](CRecord& r) {
    const std::int16_t period = 112;
    r.SetField(DetailFields::Period, &period);
  });

  // One line is expected, for the detail period; the repost rebuilds the two wrong balances
  // without reporting them.
  EXPECT_EQ(CheckLines([](MDiagnosticFeedback& f) { EXPECT_TRUE(CDiagnostic::RepostAll(f)); }),
            std::vector<std::string>{"fixed period for detail: trans seq = " + std::to_string(expense)});
  // Income starts the year at 0; last year's 100 sits in the P&L account.
  EXPECT_EQ(Balance("4000-", 112), -100);
  EXPECT_EQ(Balance("4000-", 201), 0);
  // This year's income alone, as last year's 100 has left the ledger. With 5000- still at 30,
  // period 202 adds up: 120 - 50 - 100 + 30 = 0.
  EXPECT_EQ(Balance("4000-", 202), -50);
  EXPECT_EQ(Balance("3900-", 201), -100);
  EXPECT_EQ(Balance("5000-", 201), 30);
  EXPECT_EQ(Balance("1000-", 202), 120);
  EXPECT_EQ(BothChecks(), kClean);
}

TEST_F(LedgerRepostTest, RepostWithoutAProfitAndLossLedgerChangesNothing) {
  // Blanks the system type on the ledger, which is where the repost looks for it; the income and
  // expense ledgers remain, so one is still needed.
  Change(kLedgerTable, LedgerFields::Concat, "3900-", [](CRecord& r) { record_test::SetCode(r, LedgerFields::System, "  "); });
  AddToBalances("4000-", {202}, 7);

  EXPECT_EQ(CheckLines([](MDiagnosticFeedback& f) { EXPECT_FALSE(CDiagnostic::RepostAll(f)); }),
            std::vector<std::string>{"P&L account missing"});
  // The planted 7 is still there, -50 + 7 = -43, which shows that the refusal came before any
  // rebuilding.
  EXPECT_EQ(Balance("4000-", 202), -43);
}

TEST_F(LedgerRepostTest, RolloverCheckRepairsCodesAndCarriesAResultLeftBehind) {
  Change(kAccountTable, AccountFields::Code, "5000", [](CRecord& r) { record_test::SetText(r, AccountFields::PandL, "9999"); });
  // Puts last year's 100 back on income and takes it off the profit and loss ledger by the same
  // amount, as if the year had not been carried over; the ledgers still balance.
  AddToBalances("4000-", {201, 202}, -100);
  AddToBalances("3900-", {201, 202}, 100);

  EXPECT_EQ(CheckLines(&CDiagnostic::CheckYearEndRollover),
            (std::vector<std::string>{"End of Year Rollover Check ...", "... 5000 had invalid PL acct 9999",
                                      "... P&L Acct 3900 adjusted -100.000000", "1 IN/EX accounts corrected.",
                                      "\r=== End of End of Year Rollover Check ==="}));
  EXPECT_EQ(Balance("4000-", 201), 0);
  // Carried in period 201 yet seen in 202 as well: the adjustment reaches the later period too.
  EXPECT_EQ(Balance("3900-", 202), -100);
  EXPECT_EQ(BothChecks(), kClean);
  // A second run finds nothing.
  EXPECT_EQ(CheckLines(&CDiagnostic::CheckYearEndRollover),
            (std::vector<std::string>{"End of Year Rollover Check ...", "\r=== End of End of Year Rollover Check ==="}));
}

TEST_F(LedgerRepostTest, RolloverCheckWithoutAProfitAndLossAccountStops) {
  // Blanks the account this time, not its ledger, because the roll-over check looks for the system
  // type in the chart of accounts.
  Change(kAccountTable, AccountFields::Code, "3900", [](CRecord& r) { record_test::SetCode(r, AccountFields::System, "  "); });
  EXPECT_EQ(CheckLines(&CDiagnostic::CheckYearEndRollover),
            (std::vector<std::string>{"End of Year Rollover Check ...",
                                      "No Profit & Loss Account ...\r... please create a Profit & Loss account and rerun."}));
}

}  // namespace
