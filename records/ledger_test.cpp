// Ledger records through the real storage engine, with a period table double at period 2512
// of 12-period years: the slot windows, the balance, movement, year-to-date and budget
// readers, the writers' failures, the year-end transfer and the detail-line movement of the
// oldest slot, and the temporary-ledger table shadowing stored balances.
#include "records/ledger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "script/temp_ledger.h"
#include "script/name_table.h"
#include "storage/field_codec.h"

namespace {

using namespace record_test;
using testing::HasSubstr;

// The document's period table: current period 2512, 12 periods a year, 24 of history.
class PeriodsDouble : public MPeriodTable {
 public:
  // PeriodsPerYear and AddPeriods are not overridden here, so the 12 periods a year and the carry
  // across years come from the MPeriodTable defaults.
  std::int16_t CurrentPeriod() override { return current; }
  std::int16_t HistoryPeriods() override { return history; }
  // A test may change these two fields halfway through: ledgers ask the installed table again on
  // each call, so the next read already uses the new value.
  std::int16_t current = 2512;
  std::int16_t history = 24;
};

// Fixture that puts each test on an open record database with the period double installed and
// windowed failure behaviour. Tests build ledgers through the helpers, and those stay in memory
// until a test calls Write itself.
class LedgerTest : public RecordDatabaseTest {
 protected:
  LedgerTest() : RecordDatabaseTest(&CurrentSchema()) {}

  // The base opens the database before anything else happens. HeadlessFlag is a process-wide
  // switch that decides whether RBalance fails or answers for a later period, so its value is kept
  // for TearDown and the tests start from false.
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetPeriodTable(&periods);
    savedHeadless = HeadlessFlag;
    HeadlessFlag = false;
  }
  // A temporary-ledger table left installed would shadow the balances of the next test, so it goes
  // first. SetPeriodTable(nullptr) puts the neutral table back while periods still exists; without
  // it the global pointer would outlive the fixture member it points to.
  void TearDown() override {
    DisposeTempLedgerTable();
    HeadlessFlag = savedHeadless;
    SetPeriodTable(nullptr);
    RecordDatabaseTest::TearDown();
  }

  Owned<CRecord> NewRecord(std::int16_t table) { return Attached(NewRecordForTable, table); }


  // A new ledger object (its own selection) for an account, department and type.
  Owned<CRecord> NewLedger(const std::string& account, const std::string& department = "",
                           const char type[3] = "AS") {
    Owned<CRecord> record = NewRecord(kLedgerTable);
    SetText(*record, LedgerFields::AccountCode, account);
    SetText(*record, LedgerFields::Department, department);
    SetCode(*record, LedgerFields::Type, type);
    // Must come after AccountCode and Department are set, because Concat is composed from the two.
    // "1000" with no department gives "1000-", the key that detail lines and temporary entries are
    // matched by in the tests below.
    AsLedger(*record).BuildAccountDeptCode();
    return record;
  }
  // The cast to a reference throws std::bad_cast when the record is not a ledger, so a wrong table
  // number ends the test instead of going on with a bad object.
  static CLedger& AsLedger(CRecord& record) { return dynamic_cast<CLedger&>(record); }

  // Balances of consecutive periods, from first on, into a ledger.
  static void SetBalances(CLedger& ledger, std::int16_t first, std::initializer_list<double> amounts) {
    std::int16_t period = first;
    for (double amount : amounts) {
      ledger.WBalance(period, amount);
      // Plain addition would leave the calendar at a year end: four amounts from 2411 must land in
      // 2411, 2412, 2501 and 2502, not in 2413 and 2414.
      period = PeriodTable().AddPeriods(period, 1);
    }
  }

  // Stores an account of the chart.
  void StoreAccount(const std::string& code, const char type[3], const std::string& profitAndLoss) {
    // The profit-and-loss account is held on the chart's account record, not on the ledger, so the
    // year-end transfer has nothing to go by until accounts have been stored this way.
    Owned<CRecord> account = NewRecord(kAccountTable);
    SetText(*account, AccountFields::Code, code);
    SetCode(*account, AccountFields::Type, type);
    SetText(*account, AccountFields::PandL, profitAndLoss);
    // An ASSERT in a void helper returns from the helper alone; the calling test is marked failed
    // but carries on.
    ASSERT_EQ(account->Write(), noErr);
  }

  // Stores a transaction of that status with one detail line; returns nothing.
  void StoreLine(const std::string& status, const std::string& account, std::int16_t period, double debit,
                 double credit) {
    // The transaction is written before its line because the line refers to it by sequence number.
    // The posting status sits on the transaction, while account, period and amounts sit on the
    // line, so both records are needed for a movement.
    Owned<CRecord> transaction = NewRecord(kTransactionTable);
    SetText(*transaction, TransactionFields::Status, status);
    ASSERT_EQ(transaction->Write(), noErr);
    std::uint32_t sequence = 0;
    transaction->GetRawField(TransactionFields::SequenceNumber, &sequence);
    Owned<CRecord> line = NewRecord(kDetailTable);
    line->SetField(DetailFields::ParentSeq, &sequence);
    SetText(*line, DetailFields::Account, account);
    line->SetField(DetailFields::Period, &period);
    SetMoney(*line, DetailFields::Debit, debit);
    SetMoney(*line, DetailFields::Credit, credit);
    ASSERT_EQ(line->Write(), noErr);
  }

  // Installed by address in SetUp, so it has to live as long as the fixture.
  PeriodsDouble periods;
  bool savedHeadless = false;
};

// The slot is the distance from 2512 plus 91 for balances or plus 29 for budgets. For 2501 the
// distance is 12 * 0 + (1 - 12) = -11, giving 80 and 18; for 1805 it is 12 * -7 + (5 - 12) = -91,
// giving 0 and -62. The cases sit on both sides of each window edge.
TEST_F(LedgerTest, PeriodsMapToSlotsRelativeToTheCurrentPeriod) {
  struct Case {
    std::int16_t period;
    int balanceSlot;
    int budgetSlot;
  };
  const Case cases[] = {
      {2512, 91, 29}, {2501, 80, 18}, {1805, 0, -62}, {1804, -1, -63}, {2307, 62, 0}, {2706, 109, 47}, {2707, 110, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    EXPECT_EQ(BalanceSlotOfPeriod(c.period), c.balanceSlot);
    EXPECT_EQ(BudgetSlotOfPeriod(c.period), c.budgetSlot);
    // The way back is defined for slots 0..91 alone. Slot 80 gives index 25 * 12 + 12 + 80 - 92 =
    // 300, which is year 25, period 1, so 2501 again.
    if (c.balanceSlot >= 0 && c.balanceSlot < kBalanceSlots) {
      EXPECT_EQ(PeriodOfBalanceSlot(c.balanceSlot), c.period);
    }
  }
  EXPECT_EQ(PeriodTable().AddPeriods(2501, -1), 2412);
  EXPECT_EQ(PeriodTable().AddPeriods(2412, 1), 2501);
  // Current period 0 means no document is open; any slot then answers period 0 rather than a
  // period counted from year 0.
  periods.current = 0;
  EXPECT_EQ(PeriodOfBalanceSlot(40), 0);
}

TEST_F(LedgerTest, BalancesAreReadFromTheirSlotsAndSurviveStorage) {
  Owned<CRecord> record = NewLedger("1000");
  CLedger& ledger = AsLedger(*record);
  ledger.WBalance(1805, 5.25);
  ledger.WBalance(2501, -3);
  ledger.WBalance(2512, 7.5);
  ASSERT_EQ(ledger.Write(), noErr);

  // A second object reads the row back through its own selection, so the values checked come from
  // storage and not from the buffer they were set in.
  Owned<CRecord> stored = NewRecord(kLedgerTable);
  ASSERT_TRUE(SelectSlot(*stored, ledger.Selection()->CurrentSlot()));
  ASSERT_EQ(stored->ReadCurrent(), noErr);
  CLedger& read = AsLedger(*stored);
  EXPECT_EQ(read.RBalance(1805), 5.25);
  EXPECT_EQ(read.StoredBalance(0), 5.25);
  EXPECT_EQ(read.RBalance(1804), 0);
  EXPECT_EQ(read.RBalance(2501), -3);
  EXPECT_EQ(read.RBalance(2512), 7.5);
  EXPECT_EQ(read.StoredBalance(kCurrentBalanceSlot), 7.5);
  EXPECT_FALSE(read.IsZero());
  EXPECT_TRUE(read.IsZeroBetween(2502, 2511));
  // 2412..2502 covers slots 79..81, and slot 80 (2501) holds -3. The range checked before it,
  // slots 81..90, lies between the two filled slots.
  EXPECT_FALSE(read.IsZeroBetween(2412, 2502));
  // Slots outside the window hold nothing rather than being read past the arrays.
  EXPECT_TRUE(read.IsZeroBetween(1701, 1804));
}

TEST_F(LedgerTest, BalanceOfALaterPeriodFailsWindowedAndAnswersTheCurrentOneHeadless) {
  Owned<CRecord> record = NewLedger("1000");
  CLedger& ledger = AsLedger(*record);
  ledger.WBalance(2512, 42);
  // 2601 is slot 92, one past the current balance. The windowed message names the method that
  // failed; the headless one below is logged without it, and the two checks tell the paths apart.
  EXPECT_THROW(ledger.RBalance(2601), FatalExit);
  EXPECT_THAT(GetLastMessage(), HasSubstr("period out of range (CLedger::RBalance"));

  HeadlessFlag = true;
  EXPECT_EQ(ledger.RBalance(2601), 42);
  EXPECT_THAT(GetLastMessage(), HasSubstr("period out of range"));
  EXPECT_THAT(GetLastMessage(), testing::Not(HasSubstr("CLedger::RBalance")));
}

TEST_F(LedgerTest, DebitChangesOneSlotAndRefusesWhatItCannotHold) {
  Owned<CRecord> record = NewLedger("1000");
  CLedger& ledger = AsLedger(*record);
  ledger.WBalance(2511, 999999999999.0);
  ledger.Debit(2510, 10.10);
  ledger.Debit(2510, -0.05);
  // 10.10 and 0.05 have no exact binary form, so this sum is compared with a tolerance; the whole
  // amounts around it are compared exactly.
  EXPECT_DOUBLE_EQ(ledger.RBalance(2510), 10.05);
  EXPECT_EQ(ledger.RBalance(2511), 999999999999.0);  // later periods are the poster's work

  struct Case {
    std::int16_t period;
    double amount;
    const char* message;
  };
  // The limit is 999,999,999,999.99 either way, and slot 2511 starts 0.99 below it. Adding
  // -1,999,999,999,999 gives -1,000,000,000,000, just beyond the negative end. The last two cases
  // are slots 92 and -1.
  const Case failures[] = {
      {2511, 1.0, "numeric overflow"},                                // 1,000,000,000,000.00
      {2511, -1999999999999.0, "numeric overflow"},                   // past the negative limit
      {2511, std::numeric_limits<double>::quiet_NaN(), "numeric overflow"},  // would store 0
      {2601, 1.0, "period out of range"},
      {1804, 1.0, "period out of range"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.period);
    EXPECT_THROW(ledger.Debit(c.period, c.amount), FatalExit);
    EXPECT_THAT(GetLastMessage(), HasSubstr(std::string(c.message) + " (CLedger::Debit"));
    // Checked after each failure, the out-of-window ones included: a refused amount must leave the
    // slot as it was, since the next case starts from the same balance.
    EXPECT_EQ(ledger.RBalance(2511), 999999999999.0);
  }
  // Lands exactly on the limit, which is still accepted.
  ledger.Debit(2511, 0.99);
  EXPECT_EQ(ledger.RBalance(2511), 999999999999.99);
}

TEST_F(LedgerTest, WritersActOnTheLedgerTheyAreCalledOn) {
  Owned<CRecord> first = NewLedger("1000");
  Owned<CRecord> second = NewLedger("2000");
  AsLedger(*second).WBalance(2512, 9);
  AsLedger(*second).WBudget(2512, 4, false);
  EXPECT_EQ(AsLedger(*first).RBalance(2512), 0);
  EXPECT_EQ(AsLedger(*first).RBudget(2512, false), 0);
  EXPECT_FALSE(AsLedger(*second).IsEmptyBetween(2512, 2512, true, false, false));
  EXPECT_TRUE(AsLedger(*first).IsEmptyBetween(2512, 2512, true, true, true));

  // One step outside each window: balance slots 92 and -1, then budget slots 48 and -1. Readers
  // answer 0 for such budget periods, but writers must fail so that no amount is lost silently.
  EXPECT_THROW(AsLedger(*first).WBalance(2601, 1), FatalExit);
  EXPECT_THROW(AsLedger(*first).WBalance(1804, 1), FatalExit);
  EXPECT_THROW(AsLedger(*first).WBudget(2707, 1, true), FatalExit);
  EXPECT_THROW(AsLedger(*first).WBudget(2306, 1, false), FatalExit);
}

TEST_F(LedgerTest, MovementAndYearToDateFollowTheAccountType) {
  Owned<CRecord> asset = NewLedger("1000", "", "AS");
  Owned<CRecord> income = NewLedger("4000", "", "IN");
  // Balance-sheet balances run on across the year end; income restarts each year.
  SetBalances(AsLedger(*asset), 2411, {100, 120, 150, 155});
  SetBalances(AsLedger(*income), 2411, {-80, -90, -5, -12});
  CLedger& a = AsLedger(*asset);
  CLedger& in = AsLedger(*income);
  // 150 - 120, taken across the year end. The income ledger's 2501 has the same kind of
  // predecessor (-90), but it is ignored because that balance belongs to the closed year.
  EXPECT_EQ(a.RActual(2501), 30);
  EXPECT_EQ(a.RActual(2502), 5);
  EXPECT_EQ(in.RActual(2501), -5);  // first period of the year: the balance itself
  EXPECT_EQ(in.RActual(2502), -7);
  // 155 less the 120 at the end of 2412. For income the balance at 2502 is already the year's
  // total.
  EXPECT_EQ(a.RYearToDate(2502), 35);
  EXPECT_EQ(in.RYearToDate(2502), -12);
  EXPECT_EQ(a.RActual(1804), 0);
  EXPECT_EQ(a.RActual(2601), 0);
  a.WBalance(2512, 160);
  EXPECT_EQ(a.RYearToDate(2601), 160);  // past the window: the current balance
  // The previous year-end of 1807 (1712) lies before the window.
  a.WBalance(1807, 3);
  // 1712 would be slot -5, so there is no opening balance to subtract and the answer is 0,
  // although 1807 itself holds 3.
  EXPECT_EQ(a.RYearToDate(1807), 0);
}

TEST_F(LedgerTest, BudgetsReadTheirWindowAndSumOverTheYear) {
  Owned<CRecord> record = NewLedger("4000", "", "IN");
  CLedger& ledger = AsLedger(*record);
  for (std::int16_t period = 2601; period <= 2706; period = PeriodTable().AddPeriods(period, 1)) {
    // A gets the period's number within the year and B a constant, so a sum shows both how many
    // periods were added and which of the two arrays was read.
    ledger.WBudget(period, period % 100, false);
    ledger.WBudget(period, 1000, true);
  }
  ledger.WBudget(2307, -5, false);
  EXPECT_EQ(ledger.RBudget(2307, false), -5);
  EXPECT_EQ(ledger.RBudget(2306, false), 0);
  EXPECT_EQ(ledger.RBudget(2707, false), 0);
  EXPECT_EQ(ledger.RBudget(2603, true), 1000);
  EXPECT_EQ(ledger.RBudgetYearToDate(2706, false), 21);  // 2701..2706: 1 + ... + 6
  EXPECT_EQ(ledger.RBudgetYearToDate(2707, false), 0);   // 19 ahead
  EXPECT_EQ(ledger.RBudgetYearToDate(2603, true), 3000);
  EXPECT_EQ(ledger.RBudgetYear(2605, false), 78);         // 1 + ... + 12
  EXPECT_EQ(ledger.RBudgetYear(2703, false), 21);         // 2707..2712 lie past the window
  // 2201..2212 are budget slots -18..-7, all before the window.
  EXPECT_EQ(ledger.RBudgetYear(2201, false), 0);
  EXPECT_FALSE(ledger.IsEmptyBetween(2601, 2601, false, true, false));
  // Slots 18..29 lie between the two filled areas: 2307 at slot 0, and 2601 onwards from slot 30.
  EXPECT_TRUE(ledger.IsEmptyBetween(2501, 2512, false, true, true));
  EXPECT_FALSE(ledger.IsEmptyBetween(2501, 2512, false, false, false));  // nothing asked
}

TEST_F(LedgerTest, ConcatJoinsAccountAndDepartment) {
  Owned<CRecord> whole = NewLedger("1000");
  Owned<CRecord> department = NewLedger("1000", "NTH");
  Str255 text;
  EXPECT_EQ(PStrToString(AsLedger(*whole).GetConcat(text)), "1000-");
  // Just a trailing "-" is dropped; the one inside "1000-NTH" stays.
  EXPECT_EQ(PStrToString(AsLedger(*whole).GetConcatTrimmed(text)), "1000");
  EXPECT_EQ(PStrToString(AsLedger(*department).GetConcat(text)), "1000-NTH");
  EXPECT_EQ(PStrToString(AsLedger(*department).GetConcatTrimmed(text)), "1000-NTH");
  EXPECT_EQ(PStrToString(AsLedger(*department).GetDepartment(text)), "NTH");
  EXPECT_EQ(AsLedger(*department).GetType(), TwoCharCode('A', 'S'));
}

TEST_F(LedgerTest, YearEndTransferSumsTheClosedLedgersOfTheProfitAndLossAccount) {
  StoreAccount("3000", "EQ", "");
  StoreAccount("4000", "IN", "3000");
  StoreAccount("5000", "EX", "3000");
  StoreAccount("1000", "AS", "3000");  // not a profit-and-loss type
  StoreAccount("6000", "EX", "3999");  // closes elsewhere
  auto store = [&](const std::string& account, const std::string& department, const char type[3], double amount) {
    Owned<CRecord> ledger = NewLedger(account, department, type);
    // 2412 is the period before 2501, and the transfer reads the closed ledgers' balances there.
    AsLedger(*ledger).WBalance(2412, amount);
    ASSERT_EQ(ledger->Write(), noErr);
  };
  store("4000", "", "IN", -500);
  store("4000", "NTH", "IN", -200);
  store("5000", "", "EX", 300);
  store("1000", "", "AS", 10000);
  store("6000", "", "EX", 44);

  Owned<CRecord> retained = NewLedger("3000", "", "EQ");
  CLedger& pl = AsLedger(*retained);
  SetCode(pl, LedgerFields::System, "PL");
  SetBalances(pl, 2412, {-1000, -1400, -1410});
  // -500 - 200 + 300. Both departments of 4000 count; 1000 is left out for its type and 6000
  // because it closes into 3999.
  EXPECT_EQ(pl.RYearEndTransfer(2501), -400);
  EXPECT_EQ(pl.RYearEndTransfer(99), 0);
  // The year's profit closed in: balance - previous balance - transfer.
  EXPECT_EQ(pl.RActual(2501), 0);
  EXPECT_EQ(pl.RActual(2502), -10);
  // The transfer is taken out here too: -1410 + 1000 + 400.
  EXPECT_EQ(pl.RYearToDate(2502), -10);
}

TEST_F(LedgerTest, OldestSlotMovementComesFromThePeriodsDetailLines) {
  Owned<CRecord> record = NewLedger("1000");
  CLedger& ledger = AsLedger(*record);
  ledger.WBalance(1805, 70);
  StoreLine("P", "1000-", 1805, 50, 0);
  StoreLine("Posted", "1000-", 1805, 0, 5);
  StoreLine("U", "1000-", 1805, 1000, 0);  // unposted: left out
  StoreLine("P", "1000-", 1806, 7, 0);      // another period
  StoreLine("P", "1000-NTH", 1805, 9, 0);   // another ledger
  // Slot 0 has no earlier slot to subtract. With 24 periods of history the lines of a period 91
  // back are not consulted, and the balance itself is the answer.
  EXPECT_EQ(ledger.RActual(1805), 70);  // 1805 lies before the 24 periods of history
  periods.history = 100;
  // 100 periods of history reach back past 1805, so its lines are summed: 50 debit less 5 credit,
  // "P" and "Posted" both counting as posted.
  EXPECT_EQ(ledger.RActual(1805), 45);

  // While a temporary-ledger table exists every line counts.
  SetTempLedgerTable(new CNameTable(nullptr, "temp"));
  // 45 plus the unposted 1000. The table is empty, so it is its existence that changes the result
  // and not an entry for this ledger.
  EXPECT_EQ(ledger.RActual(1805), 1045);
}

// Adds nothing to the fixture; it gives the temporary-ledger tests a suite name of their own.
class TempLedgerTest : public LedgerTest {};

TEST_F(TempLedgerTest, DebitAddsToOnePeriodAndDropsAmountsOutsideTheWindow) {
  SetTempLedgerTable(new CNameTable(nullptr, "temp"));
  Str255 concat;
  CToPStr("4000-", concat);
  CTempLedger* entry = AddTempLedger(concat);
  entry->Debit(2512, 10.004);
  entry->Debit(2511, -2.5);
  EXPECT_EQ(MoneyToCents(entry->balance[kCurrentBalanceSlot]), 1000) << "to the cent";
  EXPECT_EQ(MoneyToCents(entry->balance[kCurrentBalanceSlot - 1]), -250) << "that period only";
  // A period before the window, period 0 and a later period change nothing.
  for (std::int16_t outside : {std::int16_t(1804), std::int16_t(0), std::int16_t(2601)}) {
    // Unlike CLedger::Debit, an entry drops the amount with a log message and does not throw.
    entry->Debit(outside, 99);
    EXPECT_THAT(GetLastMessage(), HasSubstr("period out of range (incl unposted) amt = 99.000000")) << outside;
  }
  entry->Debit(1805, 7);  // the oldest period of the window
  EXPECT_EQ(MoneyToCents(entry->balance[0]), 700);
  // Adding up the whole array shows that the dropped amounts did not end up in some other slot.
  std::int64_t sum = 0;
  for (const Money48& money : entry->balance) sum += MoneyToCents(money);
  EXPECT_EQ(sum, 1000 - 250 + 700);
  // A balance beyond the money range is refused and the slot keeps its value.
  entry->Debit(2512, 1e15);
  EXPECT_EQ(MoneyToCents(entry->balance[kCurrentBalanceSlot]), 1000);
}

TEST_F(TempLedgerTest, EntriesShadowStoredBalancesOfTheirLedgersOnly) {
  Owned<CRecord> shadowed = NewLedger("1000", "", "AS");
  Owned<CRecord> plain = NewLedger("2000", "", "AS");
  AsLedger(*shadowed).WBalance(2512, 1);
  AsLedger(*plain).WBalance(2512, 2);
  AsLedger(*plain).WBudget(2512, 5, false);

  auto* parent = new CNameTable(nullptr, "outer");
  SetTempLedgerTable(new CNameTable(parent, "temp"));
  for (const char* code : {"0500-", "1000-", "1500-", "3000-", "9000-X"}) {
    Str255 name;
    CToPStr(code, name);
    AddTempLedger(name)->balance[kCurrentBalanceSlot].low = 100;
  }
  Str255 concat;
  CToPStr("1000-", concat);
  CTempLedger* entry = FindTempLedger(concat);
  // Stops the test before the entry is dereferenced. The codes added above sort on both sides of
  // "1000-", so the lookup has to pick from the middle.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->IdentifierClass(), 6);
  EXPECT_TRUE(TempLedgerTable()->mReferenced);
  Money48 money;
  ASSERT_TRUE(DoubleToMoney(250, money));
  entry->balance[kCurrentBalanceSlot] = money;
  ASSERT_TRUE(DoubleToMoney(30, money));
  entry->balance[kCurrentBalanceSlot - 1] = money;

  CLedger& ledger = AsLedger(*shadowed);
  EXPECT_EQ(ledger.RBalance(2512), 250);
  // 250 - 30, both from the entry; the record's own 1 plays no part.
  EXPECT_EQ(ledger.RActual(2512), 220);
  // The entry's slot for 2412 is zero, so the whole 250 counts as this year's.
  EXPECT_EQ(ledger.RYearToDate(2512), 250);
  EXPECT_EQ(ledger.RBalance(1804), 0);
  EXPECT_THROW(ledger.RBalance(2601), FatalExit);
  HeadlessFlag = true;  // an entry has no headless fallback
  EXPECT_THROW(ledger.RBalance(2601), FatalExit);
  HeadlessFlag = false;
  EXPECT_EQ(AsLedger(*plain).RBalance(2512), 2);

  // Accumulate takes the other's balances through its entry, budgets from its record.
  AsLedger(*plain).Accumulate(ledger);
  EXPECT_EQ(AsLedger(*plain).RBalance(2512), 252);  // plain has no entry: its own record
  // Read straight from the record, which shows that Accumulate wrote the 30 into it.
  EXPECT_EQ(AsLedger(*plain).StoredBalance(kCurrentBalanceSlot - 1), 30);
  EXPECT_EQ(AsLedger(*plain).RBudget(2512, false), 5);

  // The parent chain is searched after the table's own entries.
  auto* outer = new CTempLedger();
  CToPStr("2000-", concat);
  outer->SetLedgerCode(concat);
  parent->Insert(outer);
  // An entry whose slots are all zero still shadows: the record holds 252 by now, yet the answer
  // is 0.
  EXPECT_EQ(AsLedger(*plain).RBalance(2512), 0);
  EXPECT_EQ(FindTempLedger(concat), outer);

  // Ends the shadowing and leaves the record's own 1 as it was. The parent table is not disposed
  // with it, so the test does that last.
  DisposeTempLedgerTable();
  EXPECT_EQ(TempLedgerTable(), nullptr);
  EXPECT_EQ(AsLedger(*shadowed).RBalance(2512), 1);
  parent->DisposeAll();
}

TEST_F(TempLedgerTest, EntryNamesAreCutWithoutSplittingACharacter) {
  // 62 letters and a two-byte character make 64 bytes. Cutting at 63 would keep half of the
  // character, so the name ends at 62.
  std::string code(62, 'A');
  code += "\xC3\xA9";  // a two-byte character across the 63-byte limit
  Str255 concat;
  CToPStr(code.c_str(), concat);
  Owned<CTempLedger> entry(new CTempLedger());  // Clone copies the allocation
  entry->SetLedgerCode(concat);
  EXPECT_EQ(entry->mName[0], 62);
  entry->balance[3].low = 7;
  Owned<CObject> copy(entry->Clone());
  auto* clone = dynamic_cast<CTempLedger*>(copy.get());
  // Changed after the name was set and before Clone, so the copy has to carry the balances as well
  // as the name.
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->mName[0], 62);
  EXPECT_EQ(clone->balance[3].low, 7u);
  EXPECT_EQ(FindTempLedger(concat), nullptr);  // no table
}

}  // namespace
