// Opening a new period on a record-file document: the proposal of end date and year name,
// the balance and budget moves of ledgers and off-ledger records, the period block's
// counts and dates, and the year-end close of the profit-and-loss ledgers; a cancelled
// question changes nothing.
#include "accounting/new_period.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/off_ledger.h"

namespace {

using namespace books_test;
using periods_test::MonthEnd;

constexpr Date1904 kDay = 86400;

std::string YearName(const CPeriods& periods, int year) {
  Str255 name = {0};
  return PStrToString(periods.GetYearName(year, name));
}

void SetYearName(CPeriods& periods, int year, const std::string& name) {
  Str255 text;
  StringToPStr(name, text);
  periods.SetYearName(year, text);
}

class NewPeriodTest : public BooksTest {};

// Every case puts the current period at the end of the window and names years 0 and 1 "2024" and
// "2025", so a new year 2 should be proposed as "2026", one more than the last name. An expected
// year name of "" means the new period stays inside the current year.
TEST_F(NewPeriodTest, ProposesTheNextPeriodsEndAndTheNewYearsName) {
  // Periods are numbered year * 100 + period: after 112 in a twelve-period year comes 201, the
  // first period of year 2, while with thirteen periods it is 113.
  struct Case {
    const char* name;
    int perYear;
    std::int16_t current;
    Date1904 currentEnd;
    const char* storedYear2;  // "" for none
    std::int16_t period;
    Date1904 end;
    const char* yearName;
  };
  const Case cases[] = {
      {"year end", 12, 112, MakeDate(30, 6, 2025), "", 201, MakeDate(31, 7, 2025), "2026"},
      {"year end, stored name kept", 12, 112, MakeDate(30, 6, 2025), "FY Next", 201, MakeDate(31, 7, 2025), "FY Next"},
      {"year end, placeholder name replaced", 12, 112, MakeDate(30, 6, 2025), "Year 2", 201, MakeDate(31, 7, 2025),
       "2026"},
      {"thirteenth period ends with the twelfth", 13, 112, MakeDate(30, 6, 2025), "", 113, MakeDate(30, 6, 2025), ""},
      {"mid-month end gives the next month's end", 12, 107, MakeDate(15, 1, 2024), "", 108, MakeDate(29, 2, 2024), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(c.current, 1, 0, c.perYear);
    // The proposal starts from the last slot of the window, the end of the current period.
    // Overwriting it after SetWindow lets a case use a date such as 15 January 2024, for which the
    // expected answer is 29 February.
    block.EndDates[kPeriodWindow - 1] = c.currentEnd;
    SetYearName(periods, 0, "2024");
    SetYearName(periods, 1, "2025");
    if (*c.storedYear2) SetYearName(periods, 2, c.storedYear2);
    const NewPeriodChoice choice = ProposeNewPeriod(periods);
    EXPECT_EQ(choice.period, c.period);
    EXPECT_EQ(choice.endDate, c.end);
    EXPECT_EQ(choice.yearName, c.yearName);
  }
}

class OpenNewPeriodTest : public BooksTest {
 protected:
  // Builds a small set of books standing at the last period of year 25, with one ledger for each
  // class of account the year-end close treats differently. Accounts 4000 to 6500 close into 3900,
  // which has a second ledger, EAST, to show where the result lands.
  void SetUp() override {
    BooksTest::SetUp();
    SetWindow(2512, 5, 1);
    TheHeadlessUIPort().Reset();
    // Names run up to "2025" for year 25 and stop there, so the names of years 26 and 27 that the
    // tests read must come from opening the period.
    for (int y = 0; y <= 25; ++y) SetYearName(periods, y, std::to_string(2000 + y));
    AddAccount("1000", "CA");
    AddAccount("3900", "SF", "", "PL");
    AddLedger("3900", "EAST", "SF");
    AddAccount("4000", "IN", "3900");
    AddAccount("5000", "EX", "3900");
    AddLedger("5000", "EAST", "EX");
    AddAccount("6000", "SA", "3900");
    AddAccount("6500", "CS", "3900");
    // An income account closing into an account that is not the P&L account keeps its balance.
    AddAccount("4100", "IN", "1000");
    // Each line gives a ledger, a debit and a credit, and debits count as positive balances. By
    // 2512 the ledgers stand at 1000: 300 - 80 + 70 + 1 = 291, 4000: -300, 5000: 50 and 25 in
    // EAST, 6000: -70, 6500: 5 and 4100: -1, which add up to 0.
    const std::vector<TransSpec> book = {
        {"DI", 2511, {{"1000-", 300}, {"4000-", 0, 300}}},
        {"CP", 2512, {{"5000-", 50}, {"5000-EAST", 25}, {"6500-", 5}, {"1000-", 0, 80}}},
        {"JN", 2512, {{"1000-", 70}, {"6000-", 0, 70}}},
        {"JN", 2512, {{"1000-", 1}, {"4100-", 0, 1}}},
    };
    for (const TransSpec& spec : book) PostThroughLedgers(AddTransaction(spec));
  }
};

TEST_F(OpenNewPeriodTest, NewYearClosesIncomeExpenseSalesAndCostOfSalesIntoTheProfitAndLossAccount) {
  // A copy, since opening the period changes the block in place and the old dates are compared
  // further down.
  const PeriodBlock old = block;
  ASSERT_TRUE(periods.OpenNewPeriod(kNewPeriodSilent));

  EXPECT_EQ(block.CurrentPeriod, 2601);
  EXPECT_EQ(block.OpenCount, 6);
  // The balance-sheet account carries its 291 into the new year, unlike the ledgers checked next.
  EXPECT_EQ(BalancesOf("1000-", {2511, 2512, 2601}), (std::vector<double>{300, 291, 291}));
  for (const char* closed : {"4000-", "5000-", "5000-EAST", "6000-", "6500-"}) {
    SCOPED_TRACE(closed);
    EXPECT_EQ(BalancesOf(closed, {2601}), std::vector<double>{0});
  }
  // The balances of the year before stay where they were.
  EXPECT_EQ(BalancesOf("4000-", {2512}), std::vector<double>{-300});
  // The whole result goes to the P&L account's first ledger, none to its second.
  EXPECT_EQ(BalancesOf("3900-", {2512, 2601}), (std::vector<double>{0, -300 + 80 - 70}));
  // With 3900 at -290, the three ledgers left with a balance still add up to zero: 291 - 290 - 1.
  // The 80 in the sum above is 50 + 25 from both ledgers of 5000 and 5 from 6500.
  EXPECT_EQ(BalancesOf("3900-EAST", {2601}), std::vector<double>{0});
  EXPECT_EQ(BalancesOf("4100-", {2601}), std::vector<double>{-1});

  // The date arrays moved one place; the new period was opened today and ends a month on.
  EXPECT_EQ(block.EndDates[89], old.EndDates[90]);
  // Slot 91 is the current period, so December 2025, which stood there before, is now one slot
  // down.
  EXPECT_EQ(block.EndDates[90], MonthEnd(25, 12));
  EXPECT_EQ(block.EndDates[91], MonthEnd(26, 1));
  EXPECT_EQ(block.OpenedDates[91], DateToday());
  // The new year is named, and the one after it.
  EXPECT_EQ(YearName(periods, 26), "2026");
  EXPECT_EQ(YearName(periods, 27), "2027");
  // Loading the names again checks that the name of year 27 was stored and not just held in the
  // object.
  periods.LoadYearNames();
  EXPECT_EQ(YearName(periods, 27), "2027");
}

// Budgets 4 and 5 in the last two slots must end up one slot lower with 0 behind them, in both
// budget sets of a ledger. The off-ledger record's 6 and 7 become 7 and 7, as its newest value is
// repeated instead of cleared.
TEST_F(OpenNewPeriodTest, LedgerBudgetsMoveAndTheNewestBecomesZeroWhileOffLedgerKeepsIt) {
  {
    // The records that prepare the data live in this inner block, so they are gone before the
    // period is opened. The checks afterwards load new ones and so see what is stored, not an old
    // copy in memory.
    OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
    ledgers->Selection()->SelectAll();
    ledgers->Selection()->GoToFirst();
    ledgers->ReadLocked();
    CLedger& ledger = static_cast<CLedger&>(*ledgers);
    for (bool b : {false, true}) {
      ledger.SetStoredBudget(kBudgetSlots - 2, 4, b);
      ledger.SetStoredBudget(kBudgetSlots - 1, 5, b);
    }
    // Ends the lock taken by ReadLocked above and stores both budget sets in one write.
    ledgers->WriteUnlockAndEnd();
    OwnedRecord off = NewRecordOnSelection(kOffLedgerTable);
    off->Clear();
    COffLedger& record = static_cast<COffLedger&>(*off);
    record.SetStoredBudget(kBudgetSlots - 2, 6);
    record.SetStoredBudget(kBudgetSlots - 1, 7);
    record.SetStoredValue(kCurrentBalanceSlot, 2.5);
    ASSERT_EQ(off->Write(), noErr);
  }
  ASSERT_TRUE(periods.OpenNewPeriod(kNewPeriodSilent));

  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  ledgers->Selection()->SelectAll();
  ASSERT_TRUE(ledgers->LoadAt(0));
  CLedger& ledger = static_cast<CLedger&>(*ledgers);
  for (bool b : {false, true}) {
    EXPECT_EQ(ledger.StoredBudget(kBudgetSlots - 3, b), 4);
    EXPECT_EQ(ledger.StoredBudget(kBudgetSlots - 2, b), 5);
    EXPECT_EQ(ledger.StoredBudget(kBudgetSlots - 1, b), 0);
  }
  OwnedRecord off = NewRecordOnSelection(kOffLedgerTable);
  off->Selection()->SelectAll();
  ASSERT_TRUE(off->LoadAt(0));
  COffLedger& record = static_cast<COffLedger&>(*off);
  EXPECT_EQ(record.StoredBudget(kBudgetSlots - 2), 7);
  EXPECT_EQ(record.StoredBudget(kBudgetSlots - 1), 7);
  // The balance behaves like the off-ledger budget: 2.5 moves down a slot and also stays as the
  // current balance.
  EXPECT_EQ(record.StoredValue(kCurrentBalanceSlot - 1), 2.5);
  EXPECT_EQ(record.StoredValue(kCurrentBalanceSlot), 2.5);
}

// Five periods are open and two locked before the call. The result is 3 locked and not 5 (6 open
// less 1 to keep unlocked), so one opening locks a single further period at most here.
TEST_F(OpenNewPeriodTest, KeepingUnlockedPeriodsLocksOneMore) {
  SetWindow(2507, 5, 0);
  block.LockedCount = 2;
  block.KeepUnlockedCount = 1;
  ASSERT_TRUE(periods.OpenNewPeriod(kNewPeriodSilent));
  EXPECT_EQ(block.CurrentPeriod, 2508);
  EXPECT_EQ(block.OpenCount, 6);
  EXPECT_EQ(block.LockedCount, 3);
}

TEST_F(OpenNewPeriodTest, CancelledQuestionChangesNothing) {
  // Balances and block are both captured before the call, because a cancel that came after either
  // had been moved would leave the books half advanced.
  const auto balances = AllBalances();
  const PeriodBlock old = block;
  // Answer 2 is the Cancel button of the question.
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_FALSE(periods.OpenNewPeriod(kNewPeriodAsk));
  EXPECT_EQ(block.CurrentPeriod, old.CurrentPeriod);
  EXPECT_EQ(block.EndDates, old.EndDates);
  EXPECT_EQ(AllBalances(), balances);
}

// One queued answer serves both halves. Had the mid-year call asked, it would have taken the
// Cancel and returned false at once, so the first expectation also proves the answer is still
// there for the second.
TEST_F(OpenNewPeriodTest, AskAtYearEndAsksOnlyWhenAYearBegins) {
  // Mid-year the question is not asked: the queued Cancel stays unused.
  SetWindow(2507, 5, 0);
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_TRUE(periods.OpenNewPeriod(kNewPeriodAskAtYearEnd));
  EXPECT_EQ(block.CurrentPeriod, 2508);
  // At the year end it is, and the Cancel still waiting answers it.
  SetWindow(2512, 5, 0);
  EXPECT_FALSE(periods.OpenNewPeriod(kNewPeriodAskAtYearEnd));
  EXPECT_EQ(block.CurrentPeriod, 2512);
}

// With the open count already at its limit, the call must refuse without asking and leave the
// current period alone.
TEST_F(OpenNewPeriodTest, WindowFullOfOpenPeriodsOpensNoMore) {
  SetWindow(2507, kMaxOpenPeriods, 0);
  EXPECT_FALSE(periods.OpenNewPeriod(kNewPeriodSilent));
  EXPECT_EQ(block.CurrentPeriod, 2507);
}

// A server document: the server moves and closes the ledgers; the program keeps the period
// block and the year names.
class ServerDocument : public MReferenceServices {
 public:
  bool IsServerClient() override { return true; }
  // Records the request as text, the operation number followed by " name=value" for each
  // parameter, and reports success. It moves no ledger and fills in no reply, so whatever changes
  // during the test was done by the program itself.
  bool ServerRequest(std::int32_t op, const ServerParams& params, ServerParams*) override {
    std::string text = std::to_string(op);
    for (const auto& [name, value] : params) text += " " + name + "=" + value;
    requests.push_back(text);
    return true;
  }
  std::vector<std::string> requests;
};

TEST_F(OpenNewPeriodTest, OnAServerDocumentTheServerMovesAndClosesTheLedgers) {
  ServerDocument server;
  // The services are a pointer to a local object, so they are set back to null right after the
  // call, before the checks and before the object goes away.
  SetReferenceServices(&server);
  const auto balances = AllBalances();
  EXPECT_TRUE(periods.OpenNewPeriod(kNewPeriodSilent));
  SetReferenceServices(nullptr);
  // The order counts: request 88 without parameters goes first, then 89 with the number of the new
  // period.
  EXPECT_EQ(server.requests, (std::vector<std::string>{"88", "89 period=2601"}));
  EXPECT_EQ(block.CurrentPeriod, 2601);
  // Unchanged balances show that the program did not move or close the ledgers a second time on
  // its own side.
  EXPECT_EQ(AllBalances(), balances);
  EXPECT_EQ(YearName(periods, 27), "2027");
}

}  // namespace
