// Posting detail lines into real Ledger records at current period 2503 of 12-period years:
// the stop at a new year for profit-and-loss types, the carry into the P&L account, the
// pseudo-posting fraction and control code, and failures that leave balances untouched.
#include "accounting/ledger_posting.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/record_factory.h"
#include "accounting/ledger_posting_test_util.h"
#include "records/schema_tables.h"
#include "storage/field_codec.h"

namespace {

using namespace record_test;

using LedgerPostingTest = posting_test::LedgerFixture;

// NextPeriod counts periods from year 0. For 2412 with 12 a year, 12 + 24 x 12 = 300, which
// divides into year 25 with remainder 0, hence 2501. With 13 a year, 12 + 24 x 13 = 324 leaves
// year 24 and remainder 12, hence 2413.
TEST(NextPeriodTest, CarriesAcrossYears) {
  struct Case {
    std::int16_t period, perYear, next;
  };
  for (const Case& c : {Case{2411, 12, 2412}, Case{2412, 12, 2501}, Case{2413, 13, 2501}, Case{2412, 13, 2413},
                        Case{0, 12, 0}, Case{9912, 12, 10001}}) {
    SCOPED_TRACE(c.period);
    EXPECT_EQ(NextPeriod(c.period, c.perYear), c.next);
  }
  // The period must not be 0 here, since 0 returns before the count is checked.
  EXPECT_THROW(NextPeriod(2401, 0), FatalExit);
}

TEST_F(LedgerPostingTest, PostsUpToTheCurrentPeriodStoppingProfitAndLossAtTheYear) {
  struct Case {
    const char* type;
    std::int16_t period;
    double debit, credit;
    std::vector<double> balances;  // 2410 .. 2503
    std::int16_t carryStart;
    double carried;
  };
  // EX at 2411 fills 2411 and 2412, then stops on reaching 2501 and carries its 10. CA at 2411
  // passes the same new year and so also returns 2501, but runs on to 2503 and carries nothing. A
  // ledger of Type PL behaves like CA: it is where carried amounts land, so it does not stop.
  const Case cases[] = {
      {"EX", 2411, 10, 0, {0, 10, 10, 0, 0, 0}, 2501, 10},
      {"IN", 2411, 0, 4, {0, -4, -4, 0, 0, 0}, 2501, -4},
      {"SA", 2412, 0, 4, {0, 0, -4, 0, 0, 0}, 2501, -4},
      {"CS", 2502, 3, 0, {0, 0, 0, 0, 3, 3}, kNoCarry, 0},
      {"CA", 2411, 10, 0, {0, 10, 10, 10, 10, 10}, 2501, 0},
      {"TL", 2503, 0, 7.5, {0, 0, 0, 0, 0, -7.5}, kNoCarry, 0},
      {"PL", 2410, 1, 0, {1, 1, 1, 1, 1, 1}, 2501, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The entry counts checked below are for one case, so the table is set up again each time.
    carry.Init(kCarryKeyWidth, kCarryValueWidth);
    Owned<CRecord> ledger = NewLedger("A" + std::to_string(++n), c.type, "9000");
    Owned<CRecord> line = NewLine(c.period, c.debit, c.credit);
    EXPECT_EQ(PostLine(*line, AsLedger(*ledger), &carry, nullptr), c.carryStart);
    EXPECT_EQ(Balances(AsLedger(*ledger)), c.balances);
    if (c.carried == 0) {
      // No entry at all is expected, not an entry of value zero.
      EXPECT_EQ(carry.Count(), 0);
    } else {
      ASSERT_EQ(carry.Count(), 1);
      Str255 key;
      carry.CopyKey(0, key);
      // The key is the P&L account's code plus "-", the form in which CarryPandL looks up a
      // ledger's Concat field.
      EXPECT_EQ(PStrToString(key), "9000-");
      EXPECT_DOUBLE_EQ(carry.ValueAsDouble(0), c.carried);
    }
  }
}

TEST_F(LedgerPostingTest, LinesOfOneAccountAddIntoOneCarryEntryThatReachesThePandLLedger) {
  Owned<CRecord> pandl = NewLedger("9000", "PL");
  // CarryPandL finds its ledger by searching the stored records, so this one has to be written;
  // the two expense ledgers are posted to directly and need not be.
  ASSERT_EQ(pandl->Write(), noErr);
  Owned<CRecord> rent = NewLedger("6100", "EX", "9000");
  Owned<CRecord> power = NewLedger("6200", "EX", "9000");
  EXPECT_EQ(PostLine(*NewLine(2411, 10, 0), AsLedger(*rent), &carry, nullptr), 2501);
  EXPECT_EQ(PostLine(*NewLine(2412, 5, 0), AsLedger(*power), &carry, nullptr), 2501);
  // Both accounts name 9000 as their P&L account, so 10 and 5 meet under the one key "9000-".
  ASSERT_EQ(carry.Count(), 1);
  EXPECT_DOUBLE_EQ(carry.ValueAsDouble(0), 15);

  std::string warning;
  CarryPandL(carry, 2501, 2503, &warning);
  // An empty warning shows that the ledger was found by its key and not through the fallback.
  EXPECT_EQ(warning, "");
  Owned<CRecord> stored = StoredLedger();
  EXPECT_EQ(Balances(AsLedger(*stored)), (std::vector<double>{0, 0, 0, 15, 15, 15}));
}

TEST_F(LedgerPostingTest, AMissingPandLAccountFallsBackToTheFirstPLLedgerOrFails) {
  Str255 key;
  CToPStr("8000-", key);
  // The entry is put in by hand, under a key that no ledger has, so no line needs posting first.
  carry.Accumulate(key, 2);
  std::string warning;
  EXPECT_THROW(CarryPandL(carry, 2502, 2503, &warning), FatalExit);

  Owned<CRecord> pandl = NewLedger("9000", "PL");
  ASSERT_EQ(pandl->Write(), noErr);
  // CarryPandL takes the table as const, so the entry survives the failed call and serves again
  // here.
  CarryPandL(carry, 2502, 2503, &warning);
  EXPECT_EQ(warning, "The P&L account \"8000-\" could not be found. Account \"9000-\" used instead.");
  Owned<CRecord> stored = StoredLedger();
  // The carry starts at 2502, so 2501 stays at zero although it belongs to the same year.
  EXPECT_EQ(Balances(AsLedger(*stored)), (std::vector<double>{0, 0, 0, 0, 2, 2}));
}

TEST_F(LedgerPostingTest, TheFallbackFindsTheSystemsOwnPLAccount) {
  // Account type 'SF', system type 'PL': what a new document and the repair on open make.
  Owned<CRecord> system = NewLedger("3700", "SF");
  // The fallback looks at the system type as well as the account type; with 'SF' as account type,
  // this is the mark that lets it match.
  SetCode(*system, LedgerFields::System, "PL");
  ASSERT_EQ(system->Write(), noErr);
  Str255 key;
  CToPStr("8000-", key);
  carry.Accumulate(key, 2);
  std::string warning;
  CarryPandL(carry, 2502, 2503, &warning);
  EXPECT_EQ(warning, "The P&L account \"8000-\" could not be found. Account \"3700-\" used instead.");
}

TEST_F(LedgerPostingTest, FailuresLeaveEveryBalanceAsItWas) {
  Owned<CRecord> bank = NewLedger("1000", "CA");
  // Adding 10 here passes the limit of 999999999999.99, while 2411 and 2412, which come earlier in
  // the run, could take it. The balances stay whole because AddToPeriods checks the full run
  // before it adds anything.
  AsLedger(*bank).WBalance(2501, 999999999995.00);
  const std::vector<double> before = Balances(AsLedger(*bank));
  struct Case {
    std::int16_t period;
    double debit;
    const char* message;
  };
  // 2504 lies after the current period, so its run is that one period, and reading its balance
  // fails. 1101 lies before the window and fails at the first balance read.
  for (const Case& c : {Case{2411, 10, "numeric overflow"}, Case{0, 10, "zero period!"},
                        Case{2504, 10, "period out of range"}, Case{1101, 10, "period out of range"}}) {
    SCOPED_TRACE(c.message);
    // Caught by hand because the message matters, not just the type: each case must fail for its
    // own reason.
    try {
      PostLine(*NewLine(c.period, c.debit, 0), AsLedger(*bank), &carry, nullptr);
      ADD_FAILURE() << "no failure";
    } catch (const FatalExit& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
    }
    EXPECT_EQ(Balances(AsLedger(*bank)), before);
  }
}

// A report's temporary ledger.
class TempLedger : public MPostingLedger {
 public:
  // Reading a period creates its entry in the map, so the keys show which periods posting touched.
  // AddAtOnce is not overridden, so posting reads the balances through here before it adds.
  double Balance(std::int16_t period) override { return balances[period]; }
  void Add(std::int16_t period, double amount) override { balances[period] += amount; }
  // A balance-sheet type, so a posting that goes by this ledger's own type runs past the year end.
  std::uint16_t GetType() override { return TwoCharCode('C', 'A'); }
  std::uint16_t GetSystem() override { return system; }
  std::string GetCode() override { return code; }
  std::map<std::int16_t, double> balances;
  std::uint16_t system = TwoCharCode('A', 'R');
  std::string code = "1200-";
};

TEST_F(LedgerPostingTest, PseudoPostingRoundsTheFractionAndNotesTheControlAccount) {
  Owned<CRecord> sales = NewLedger("4000", "SA", "9000");
  SPseudoPosting state;
  state.carry = &carry;
  // 100 x 0.3333 = 33.33 goes into the stored ledger, whose SA type stops it after 2412 and sends
  // the same amount to the carry table.
  EXPECT_EQ(ExtendedPostLine(*NewLine(2412, 100, 0), AsLedger(*sales), 2412, nullptr, 0.3333, state), 2501);
  EXPECT_DOUBLE_EQ(AsLedger(*sales).RBalance(2412), 33.33);
  EXPECT_DOUBLE_EQ(AsLedger(*sales).RBalance(2501), 0);
  EXPECT_DOUBLE_EQ(state.runningTotal, 33.33);
  EXPECT_DOUBLE_EQ(carry.ValueAsDouble(0), 33.33);

  TempLedger temp;
  // 60 plus two characters of 2 bytes make 64 bytes. The cut falls back to 62, dropping the second
  // character whole.
  temp.code = std::string(60, 'x') + "\xC3\xA9\xC3\xA9";  // a cut at 63 would split a character
  // The period argument decides, not the line's own 2503, so both 2502 and 2503 receive the -20.
  EXPECT_EQ(ExtendedPostLine(*NewLine(2503, 0, 20), AsLedger(*sales), 2502, &temp, 1, state), kNoCarry);
  EXPECT_DOUBLE_EQ(temp.balances[2502], -20);
  EXPECT_DOUBLE_EQ(temp.balances[2503], -20);
  EXPECT_DOUBLE_EQ(AsLedger(*sales).RBalance(2502), 0);
  // The total runs on across calls, whichever ledger took the amount: 33.33 - 20.
  EXPECT_DOUBLE_EQ(state.runningTotal, 13.33);
  EXPECT_EQ(state.controlCode, std::string(60, 'x') + "\xC3\xA9");

  // PostLine into a temporary ledger stops by the ledger record's Type, ExtendedPostLine by
  // the temporary ledger's.
  TempLedger other;
  EXPECT_EQ(PostLine(*NewLine(2412, 7, 0), AsLedger(*sales), &carry, &other), 2501);
  EXPECT_EQ(other.balances, (std::map<std::int16_t, double>{{2412, 7}}));
  // The same account as before, so 7 joins the 33.33 already under its key.
  EXPECT_DOUBLE_EQ(carry.ValueAsDouble(0), 40.33);
  TempLedger pseudo;
  EXPECT_EQ(ExtendedPostLine(*NewLine(2412, 7, 0), AsLedger(*sales), 2412, &pseudo, 1, state), 2501);
  // The run goes on to 2503, yet 2501 is still returned, as the first new-year period passed.
  EXPECT_EQ(pseudo.balances, (std::map<std::int16_t, double>{{2412, 7}, {2501, 7}, {2502, 7}, {2503, 7}}));
  EXPECT_DOUBLE_EQ(AsLedger(*sales).RBalance(2412), 33.33);
}

TEST_F(LedgerPostingTest, AReachOfOnePeriodPostsWhatPostingEachLinePosts) {
  // The lines of one period into profit-and-loss and balance-sheet ledgers by turns, before,
  // at and after a year end and at the current period: the same balances, carry entries and
  // first new-year periods as PostLine for each line.
  const char* const types[] = {"EX", "CA", "SA", "TL", "PL", "IN"};
  int n = 0;
  // One reach for every period in turn, as a posting run keeps it, with the current period
  // moved once under a kept period and two periods of one slot.
  class MovingPeriods : public MPeriodTable {
   public:
    std::int16_t CurrentPeriod() override { return current; }
    std::int16_t current = 2503;
  } periods;
  // Replaces the fixture's table, so that the current period can be moved between steps.
  SetPeriodTable(&periods);
  CPeriodReach reach;
  // 2444 takes the slot of 2412 (by 32); 2410 comes again after others.
  const std::pair<std::int16_t, std::int16_t> steps[] = {{2410, 2503}, {2412, 2503}, {2412, 2502}, {2501, 2503},
                                                         {2444, 2503}, {2412, 2503}, {2503, 2503}, {2410, 2503}};
  for (const auto& [period, current] : steps) {
    SCOPED_TRACE(std::to_string(period) + " at " + std::to_string(current));
    periods.current = current;
    // Index 0 belongs to PostLine and index 1 to CPeriodReach, here and in targets.
    CStringTable carried[2] = {{kCarryKeyWidth, kCarryValueWidth}, {kCarryKeyWidth, kCarryValueWidth}};
    TempLedger targets[2][6];
    for (int i = 0; i < 12; ++i) {
      // The codes must not repeat, because the reach may keep a carry key by account code across
      // steps. Ledgers 0, 4 and 8 use 9100, so EX and SA lines carry under both keys.
      Owned<CRecord> ledger = NewLedger("R" + std::to_string(++n), types[i % 6], i % 4 ? "9000" : "9100");
      Owned<CRecord> line = NewLine(period, i % 3 ? 10.5 + i : 0, i % 3 ? 0 : 4.25);
      const double amount = line->GetNumber(DetailFields::Debit) - line->GetNumber(DetailFields::Credit);
      CLedger& posted = AsLedger(*ledger);
      // The two calls share no target or carry table, so the order in which they are evaluated
      // does not matter.
      EXPECT_EQ(reach.Post(period, amount, posted.GetType(), posted, &carried[1], targets[1][i % 6]),
                PostLine(*line, posted, &carried[0], &targets[0][i % 6]));
    }
    for (int t = 0; t < 6; ++t) EXPECT_EQ(targets[1][t].balances, targets[0][t].balances) << types[t];
    // Stops the test on a mismatch, since the loop below reads both tables by the same index.
    ASSERT_EQ(carried[1].Count(), carried[0].Count());
    for (std::int32_t i = 0; i < carried[0].Count(); ++i) {
      Str255 keys[2];
      carried[0].CopyKey(i, keys[0]);
      carried[1].CopyKey(i, keys[1]);
      EXPECT_EQ(PStrToString(keys[1]), PStrToString(keys[0]));
      EXPECT_DOUBLE_EQ(carried[1].ValueAsDouble(i), carried[0].ValueAsDouble(i));
    }
  }
  // The local table hides the fixture's member of the same name and ends with this test, so the
  // fixture's is put back.
  SetPeriodTable(&this->periods);
  Owned<CRecord> ledger = NewLedger("R0", "EX", "9000");
  TempLedger target;
  EXPECT_THROW(reach.Post(0, 1, AsLedger(*ledger).GetType(), AsLedger(*ledger), &carry, target), FatalExit);
  // Empty means that not even a balance was read: period 0 fails while the reach is worked out.
  EXPECT_TRUE(target.balances.empty());
}

}  // namespace
