// The account enquiry's figures on a copy of the sample, checked against SQLite sums over
// the exported Detail, Transaction and Ledger tables.
#include "books/enquiries/account_figures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "accounting/currency.h"
#include "accounting/posting_test_util.h"
#include "accounting/typeless_ledger.h"
#include "books/enquiries/enquiry_sample_test_util.h"
#include "documents/privileges.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/temp_ledger.h"
#include "storage/field_codec.h"

namespace {

using enquiry_test::EnquirySampleTest;

class AccountFiguresTest : public EnquirySampleTest {
 protected:
  // SQLite's sum of the posted lines' debit less credit on the account (every department)
  // in the period.
  double LinesOf(const std::string& account, std::int16_t period, const std::string& status = "= 'P'") {
    return QueryNumber(
        "SELECT coalesce(sum(\"detail.debit\" - \"detail.credit\"), 0) FROM detail JOIN \"transaction\" ON "
        "\"detail.parentseq\" = \"transaction\".sequencenumber WHERE \"detail.account\" LIKE '" + account +
        "-%' AND \"detail.account\" NOT LIKE '%-~~DEL' AND \"detail.period\" = " + std::to_string(period) +
        " AND \"transaction\".status " + status + ";");
  }
};

// Each period's movement of the busiest accounts (all departments summed) equals the posted
// lines of that period; opening plus movement is the closing balance.
TEST_F(AccountFiguresTest, MovementsByPeriodEqualThePostedLines) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  std::istringstream accounts(Query(
      "SELECT substr(\"detail.account\", 1, instr(\"detail.account\", '-') - 1) FROM detail "
      "GROUP BY 1 ORDER BY count(*) DESC LIMIT 6;"));
  int checked = 0;
  for (std::string account; std::getline(accounts, account);) {
    Owned<CSelection> ledgers = LedgersOfAccountCode(account, false);
    ASSERT_GT(ledgers->Count(), 0) << account;
    LedgerSum sum = SumLedgers(*ledgers);
    for (const BalanceRow& row : BalanceRows(*sum.total)) {
      EXPECT_NEAR(row.movement, LinesOf(account, row.period), 0.005) << account << " " << row.period;
      EXPECT_NEAR(row.opening + row.movement, row.closing, 0.005);
      ++checked;
    }
    const std::int16_t from = periods->AddPeriods(current, -11);
    Owned<CSelection> lines = MovementLines(*ledgers, from, current);
    EXPECT_EQ(std::to_string(lines->Count()),
              Query("SELECT count(*) FROM detail WHERE \"detail.account\" LIKE '" + account +
                    "-%' AND \"detail.account\" NOT LIKE '%-~~DEL' AND \"detail.period\" BETWEEN " +
                    std::to_string(from) + " AND " + std::to_string(current) + ";"))
        << account;
  }
  EXPECT_GT(checked, 6);
}

// With unposted transactions included, the current balance grows by the unposted lines of
// the account (orders and quotes never post); the table is gone afterwards.
TEST_F(AccountFiguresTest, IncludingUnpostedAddsTheUnpostedLines) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string account = Query(
      "SELECT substr(\"detail.account\", 1, instr(\"detail.account\", '-') - 1) FROM detail JOIN \"transaction\" "
      "ON \"detail.parentseq\" = \"transaction\".sequencenumber WHERE \"transaction\".status <> 'P' AND "
      "substr(\"transaction\".type, 1, 2) NOT IN ('PO', 'SO', 'QU') GROUP BY 1 ORDER BY count(*) DESC LIMIT 1;");
  if (account.empty()) GTEST_SKIP() << "the sample has no unposted transactions";
  Owned<CSelection> ledgers = LedgersOfAccountCode(account, false);
  const double posted = SumLedgers(*ledgers).total->RBalance(current);
  double withUnposted = 0;
  {
    StUnpostedBalances unposted(true);
    ASSERT_TRUE(unposted.ok());
    withUnposted = SumLedgers(*ledgers).total->RBalance(current);
  }
  const double unpostedLines = QueryNumber(
      "SELECT coalesce(sum(\"detail.debit\" - \"detail.credit\"), 0) FROM detail JOIN \"transaction\" ON "
      "\"detail.parentseq\" = \"transaction\".sequencenumber WHERE \"detail.account\" LIKE '" + account +
      "-%' AND \"detail.account\" NOT LIKE '%-~~DEL' AND \"transaction\".status <> 'P' AND "
      "substr(\"transaction\".type, 1, 2) NOT IN ('PO', 'SO', 'QU');");
  EXPECT_NEAR(withUnposted - posted, unpostedLines, 0.005) << account;
  EXPECT_NEAR(SumLedgers(*ledgers).total->RBalance(current), posted, 0.005);
}

// A server's unposted balances stand for the ledgers while the table lives; a line for a
// period outside the window discards the whole table (the caller builds it locally).
TEST_F(AccountFiguresTest, ServerUnpostedBalancesReplaceTheLedgersBalances) {
  Owned<CSelection> any = LedgersOfRange(AccountRange{"CA", "  ", "", "", "", "@"});
  Owned<CRecord> first(NewRecordForTable(kLedgerTable));
  first->AttachSelection(any.get());
  ASSERT_TRUE(first->LoadAt(0));
  const std::string concat = first->GetFieldString(LedgerFields::Concat);
  Owned<CSelection> ledgers = LedgersOfAccountCode(concat, true);
  ASSERT_EQ(ledgers->Count(), 1) << concat;
  const double before = SumLedgers(*ledgers).total->RBalance(current);
  const std::string now = std::to_string(current), last = std::to_string(periods->AddPeriods(current, -1));
  ASSERT_TRUE(ReadUnpostedBalancesText(concat + "\t" + last + "\t10.25\r\n\r\n-\t" + now + "\t" +
                                       std::to_string(before + 99) + "\r\nnot a line\r\n"));
  EXPECT_NEAR(SumLedgers(*ledgers).total->RBalance(current), before + 99, 0.005);
  DisposeTempLedgerTable();
  EXPECT_NEAR(SumLedgers(*ledgers).total->RBalance(current), before, 0.005);

  EXPECT_FALSE(ReadUnpostedBalancesText(concat + "\t" + now + "\t1\n-\t" + std::to_string(periods->AddPeriods(current, 1)) +
                                        "\t2\n"));
  EXPECT_EQ(TempLedgerTable(), nullptr);
  EXPECT_FALSE(ReadUnpostedBalancesText("-\t" + now + "\t1\n"));
  EXPECT_EQ(TempLedgerTable(), nullptr);
}

// A foreign-currency account shows in its own currency without its difference ledger, in
// the base currency with it; a range of two currencies is summed in the base currency with
// the difference ledgers added.
TEST_F(AccountFiguresTest, ForeignCurrencyAccountsAndMixedRanges) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string foreign = Query("SELECT code FROM account WHERE coalesce(currency, '') <> '' ORDER BY code LIMIT 1;");
  if (foreign.empty()) GTEST_SKIP() << "the sample has no foreign-currency account";
  const double delta = QueryNumber("SELECT balance FROM ledger WHERE concat = '" + foreign + "-~~DEL';");
  Owned<CSelection> own = LedgersOfAccountCode(foreign, false);
  LedgerSum inOwn = SumLedgers(*own, true);
  EXPECT_EQ(inOwn.currency, Query("SELECT currency FROM account WHERE code = '" + foreign + "';"));
  Owned<CSelection> base = LedgersOfAccountCode(foreign, true);
  EXPECT_EQ(base->Count(), own->Count() + 1);
  LedgerSum inBase = SumLedgers(*base, true);
  EXPECT_EQ(inBase.currency, "");
  EXPECT_NEAR(inBase.total->RBalance(current) - inOwn.total->RBalance(current), delta, 0.005);

  // The foreign account and a home one: mixed, in the base currency, the difference added.
  AccountRange range;
  range.codePattern = foreign.substr(0, 1) + "@";
  Owned<CSelection> mixed = LedgersOfRange(range);
  LedgerSum sum = SumLedgers(*mixed);
  ASSERT_TRUE(sum.mixed) << range.codePattern;
  EXPECT_EQ(sum.currency, "");
  const double sql = QueryNumber("SELECT sum(balance) FROM ledger WHERE concat LIKE '" + foreign.substr(0, 1) + "%';");
  EXPECT_NEAR(sum.total->RBalance(current), sql, 0.005);
}

TEST_F(AccountFiguresTest, RangesSelectTheirLedgers) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  const struct {
    AccountRange range;
    std::string where;
  } cases[] = {
      {AccountRange{}, "1"},
      {AccountRange{"  ", "  ", "", "", "", ""}, "1"},
      {AccountRange{"SA", "  ", "", "", "", "@"}, "ledger.type = 'SA'"},
      {AccountRange{"CA", "AR", "", "", "", "@"}, "ledger.type = 'CA' AND ledger.system = 'AR'"},
      {AccountRange{"  ", "  ", "", "", "", "4@"}, "ledger.concat LIKE '4%'"},
      {AccountRange{"  ", "  ", "", "", "", "1000"}, "ledger.concat LIKE '1000-%'"},
  };
  for (const auto& c : cases) {
    Owned<CSelection> ledgers = LedgersOfRange(c.range);
    EXPECT_EQ(std::to_string(ledgers->Count()), Query("SELECT count(*) FROM ledger WHERE " + c.where + ";"))
        << c.where;
  }
  // Below the master level the ledgers of accounts above the user's level are left out, in
  // a range and for an account code alike.
  const std::string hidden = Query("SELECT code FROM account ORDER BY code LIMIT 1;");
  {
    Owned<CRecord> account = posting_books::FindByText(kAccountTable, AccountFields::Code, hidden);
    account->ReadWithLock();
    SetField16(*account, AccountFields::SecurityLevel, 3);
    ASSERT_EQ(account->Write(), noErr);
  }
  ASSERT_TRUE(ExportToSqlite());
  const std::int16_t saved = CurrentSecurityLevel;
  SetCurrentSecurityLevel(2);
  Owned<CSelection> low = LedgersOfRange(AccountRange{});
  Owned<CSelection> code = LedgersOfAccountCode(hidden, true);
  SetCurrentSecurityLevel(saved);
  EXPECT_EQ(code->Count(), 0) << hidden;
  EXPECT_GT(LedgersOfAccountCode(hidden, true)->Count(), 0);
  EXPECT_EQ(std::to_string(low->Count()),
            Query("SELECT count(*) FROM ledger JOIN account ON ledger.accountcode = account.code "
                  "WHERE account.securitylevel <= 2;"));
  EXPECT_LT(low->Count(), LedgersOfRange(AccountRange{})->Count());
}

// Chart points: movements for profit-and-loss types, balances otherwise, income and
// liabilities turned positive.
TEST_F(AccountFiguresTest, ChartPointsFollowTheAccountType) {
  Owned<CSelection> ledgers = LedgersOfRange(AccountRange{"CA", "  ", "", "", "", "@"});
  LedgerSum sum = SumLedgers(*ledgers);
  CLedger& total = *sum.total;
  ASSERT_NE(total.RBalance(current), 0);
  const struct {
    char a, b;
    double value;
  } cases[] = {{'S', 'A', -total.RActual(current)}, {'E', 'X', total.RActual(current)},
               {'C', 'A', total.RBalance(current)}, {'C', 'L', -total.RBalance(current)},
               {'T', 'L', -total.RBalance(current)}, {'F', 'A', total.RBalance(current)}};
  for (const auto& c : cases) EXPECT_EQ(ChartPointOf(total, TwoCharCode(c.a, c.b), current).value, c.value) << c.a << c.b;
}

// Breakdown groups add up to the whole; more than 40 drop the breakdown unless the small
// ones are merged, which leaves the 7 largest and "*****".
TEST_F(AccountFiguresTest, BreakdownGroupsAddUpAndMergeTheSmallOnes) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  Owned<CSelection> ledgers = LedgersOfRange(AccountRange{});
  const double whole = SumLedgers(*ledgers).total->RBalance(periods->AddPeriods(current, -3));
  const int accounts =
      std::stoi(Query("SELECT count(DISTINCT accountcode) FROM ledger WHERE department <> '~~DEL' OR "
                      "department IS NULL;"));
  ASSERT_GT(accounts, 8);
  AccountBreakdown byAccount = BreakdownLedgers(*ledgers, LedgerFields::AccountCode, false);
  if (accounts > 40) {
    EXPECT_TRUE(byAccount.tooMany);
    EXPECT_TRUE(byAccount.groups.empty());
  } else {
    EXPECT_EQ(int(byAccount.groups.size()), accounts);
  }
  AccountBreakdown merged = BreakdownLedgers(*ledgers, LedgerFields::AccountCode, true);
  ASSERT_EQ(merged.groups.size(), 8u);
  EXPECT_EQ(merged.groups.back().key, kOtherGroupKey);
  double sum = 0;
  for (const BreakdownGroup& group : merged.groups) sum += group.ledger->RBalance(periods->AddPeriods(current, -3));
  EXPECT_NEAR(sum, whole, 0.005);
  // By currency (a field of the account): one group per currency, none being the base one.
  AccountBreakdown byCurrency = BreakdownLedgers(*ledgers, -19, false);
  EXPECT_EQ(std::to_string(byCurrency.groups.size()),
            Query("SELECT count(DISTINCT coalesce(currency, '')) FROM account;"));
  for (const BreakdownGroup& group : byCurrency.groups)
    EXPECT_TRUE(!group.key.empty() || Currencies().homeCode.empty()) << "the base currency has its code";
}

TEST(AccountRangeTest, DescriptionsNameTheConditionsInOrder) {
  const struct {
    AccountRange range;
    const char* text;
  } cases[] = {
      {AccountRange{}, "Range: \"@\""},
      {AccountRange{"  ", "  ", "SALES", "", "", "4@"}, "Range: SALES, \"4@\""},
      {AccountRange{"CA", "AR", "", "", "", "@"}, "Range: AR, \"@\""},
      {AccountRange{"EX", "  ", "", "D1", "HQ", ""}, "Range: EX, D1, HQ"},
      {AccountRange{"  ", "  ", "", "", "", ""}, "Range: "},
  };
  for (const auto& c : cases) EXPECT_EQ(RangeDescription(c.range), c.text);
}

}  // namespace
