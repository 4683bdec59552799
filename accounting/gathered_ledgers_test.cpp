// The ledgers of a slice gathered: each loaded once and written once at the slice's end,
// adding what the slice posted to what is stored then.
#include "accounting/gathered_ledgers.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/ledger_periods.h"

#include "accounting/ledger_posting_test_util.h"

namespace {

using namespace record_test;

using GatheredLedgersTest = posting_test::LedgerFixture;

TEST_F(GatheredLedgersTest, LinesPostIntoOneCopyWrittenOnceOverWhatAnotherWriterStored) {
  Owned<CRecord> bank = NewLedger("1000", "CA");
  ASSERT_EQ(bank->Write(), noErr);
  CGatheredLedgers gathered;
  Str255 code;
  StringToPStr("1000-", code);
  std::int32_t count = 0;
  CLedger* ledger = gathered.Find(code, count);
  ASSERT_NE(ledger, nullptr);
  EXPECT_EQ(count, 1);
  for (const auto& [period, debit] : {std::pair<std::int16_t, double>{2411, 10}, {2502, 2.5}}) {
    Owned<CRecord> line = NewLine(period, debit, 0);
    PostLine(*line, *ledger, &carry, nullptr);
    EXPECT_EQ(gathered.Find(code, count), ledger) << "one copy a slice";
  }
  // Nothing is written before the slice ends.
  EXPECT_EQ(Balances(AsLedger(*StoredLedger())), (std::vector<double>{0, 0, 0, 0, 0, 0}));
  // Another writer posts meanwhile: both amounts stay.
  {
    Owned<CRecord> other = StoredLedger();
    Owned<CRecord> line = NewLine(2501, 1, 0);
    StLockedRecord guard(*other);
    PostLine(*line, AsLedger(*other), &carry, nullptr);
    other->Unlock();
  }
  gathered.WriteAll();
  EXPECT_TRUE(gathered.Empty());
  EXPECT_EQ(Balances(AsLedger(*StoredLedger())), (std::vector<double>{0, 10, 10, 11, 13.5, 13.5}));
  // A slice that posted nothing writes nothing, and a new slice loads what is stored.
  ledger = gathered.Find(code, count);
  ASSERT_NE(ledger, nullptr);
  EXPECT_DOUBLE_EQ(ledger->RBalance(2503), 13.5);
  gathered.WriteAll();
  EXPECT_EQ(Balances(AsLedger(*StoredLedger())), (std::vector<double>{0, 10, 10, 11, 13.5, 13.5}));
}

TEST_F(GatheredLedgersTest, ACodeWithoutALedgerIsNotGathered) {
  Str255 code;
  StringToPStr("4000-", code);
  std::int32_t count = -1;
  CGatheredLedgers gathered;
  EXPECT_EQ(gathered.Find(code, count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(gathered.Empty());
  ASSERT_EQ(NewLedger("4000", "IN")->Write(), noErr);
  EXPECT_NE(gathered.Find(code, count), nullptr) << "a missing code is not remembered";
  EXPECT_EQ(count, 1);
}

TEST_F(GatheredLedgersTest, AFindAtAPlaceFindsWhatAFindFinds) {
  // Places taking the same code again, another code, a code of no ledger that gets one on
  // the way, a place past those kept, and a new slice after the write: the ledger and
  // target a Find answers each time.
  for (const auto& [account, type] : {std::pair<const char*, const char*>{"1000", "CA"}, {"4000", "IN"}})
    ASSERT_EQ(NewLedger(account, type)->Write(), noErr);
  CGatheredLedgers placed, searched;
  const auto same = [&](std::size_t place, const char* text) {
    SCOPED_TRACE(std::string(text) + " at " + std::to_string(place));
    Str255 code;
    StringToPStr(text, code);
    std::int32_t count[2] = {-1, -1};
    MPostingLedger* target[2] = {nullptr, nullptr};
    CLedger* found = placed.FindAt(place, code, count[0], &target[0]);
    CLedger* expected = searched.Find(code, count[1], &target[1]);
    EXPECT_EQ(count[0], count[1]);
    EXPECT_EQ(found == nullptr, expected == nullptr);
    if (found) {
      Str255 concat = {0};
      EXPECT_EQ(PStrToString(found->GetConcat(concat)), PStrToString(expected->GetConcat(concat)));
      std::int32_t again = 0;
      MPostingLedger* own = nullptr;
      EXPECT_EQ(found, placed.Find(code, again, &own)) << "the copy the gathered ledgers hold";
      EXPECT_EQ(target[0], own);
    }
    return found;
  };
  CLedger* bank = same(0, "1000-");
  EXPECT_EQ(same(0, "1000-"), bank);
  EXPECT_NE(same(1, "4000-"), bank);
  EXPECT_EQ(same(1, "1000-"), bank) << "another code at a place";
  EXPECT_EQ(same(2, "5000-"), nullptr);
  ASSERT_EQ(NewLedger("5000", "EX")->Write(), noErr);
  EXPECT_NE(same(2, "5000-"), nullptr) << "a missing code is not remembered at its place";
  same(3, "4000-");
  same(3, "4000-");
  EXPECT_EQ(same(200, "1000-"), bank);
  placed.WriteAll();
  searched.WriteAll();
  EXPECT_TRUE(placed.Empty());
  same(0, "1000-");
  same(1, "4000-");
}

// Through a ledger's target a line's amount is added once a slice and summed into the
// periods at the write: every period of both ledgers (a balance-sheet one and a
// profit-and-loss one, which stops at the new year and carries) and the carry are what
// posting each period alone makes, and a period out of range or an overflow fails alike,
// changing nothing.
TEST_F(GatheredLedgersTest, ARunningBalancePostsWhatEachPeriodTakesAlone) {
  struct SLine {
    std::int16_t period;
    double debit, credit;
  };
  std::vector<SLine> lines = {{2401, 10.01, 0}, {2503, 0, 3.5}, {2412, 1234567.89, 0}, {2502, 0.01, 0},
                              {2410, 0, 0.07},  {1701, 5, 0},   {2601, 5, 0},          {2411, 999999999990, 0}};
  // Amounts each far inside the limit that together pass it: the twelfth overflows.
  for (int i = 0; i < 12; ++i) lines.push_back({2501, 90000000000, 0});
  lines.push_back({2409, 0, 200.3});
  for (const auto& [type, account] : {std::pair<const char*, std::string>{"CA", "1000"}, {"IN", "4000"}}) {
    SCOPED_TRACE(type);
    Owned<CRecord> gatheredLedger = NewLedger(account, type, "3000");
    Owned<CRecord> aloneLedger = NewLedger(account + "1", type, "3000");
    ASSERT_EQ(gatheredLedger->Write(), noErr);
    ASSERT_EQ(aloneLedger->Write(), noErr);
    CStringTable aloneCarry;
    aloneCarry.Init(kCarryKeyWidth, kCarryValueWidth);
    CGatheredLedgers gathered;
    Str255 code;
    StringToPStr(account + "-", code);
    std::int32_t count = 0;
    MPostingLedger* target = nullptr;
    CLedger* ledger = gathered.Find(code, count, &target);
    ASSERT_NE(target, nullptr);
    for (const SLine& given : lines) {
      Owned<CRecord> line = NewLine(given.period, given.debit, given.credit);
      bool aloneFailed = false, gatheredFailed = false;
      std::int16_t aloneStart = 0, gatheredStart = 0;
      try {
        aloneStart = PostLine(*line, AsLedger(*aloneLedger), &aloneCarry, nullptr);
      } catch (...) {
        aloneFailed = true;
      }
      try {
        gatheredStart = PostLine(*line, *ledger, &carry, target);
      } catch (...) {
        gatheredFailed = true;
      }
      EXPECT_EQ(gatheredFailed, aloneFailed) << given.period;
      EXPECT_EQ(gatheredStart, aloneStart) << given.period;
    }
    gathered.WriteAll();
    ASSERT_EQ(aloneLedger->Write(), noErr);
    CGatheredLedgers reading;
    CLedger* stored = reading.Find(code, count);
    ASSERT_NE(stored, nullptr);
    for (int slot = 0; slot < kBalanceSlots; ++slot)
      EXPECT_EQ(stored->StoredBalance(slot), AsLedger(*aloneLedger).StoredBalance(slot)) << slot;
    ASSERT_EQ(carry.Count(), aloneCarry.Count());
    for (std::int32_t i = 0; i < carry.Count(); ++i) EXPECT_EQ(carry.ValueAsDouble(i), aloneCarry.ValueAsDouble(i));
    EXPECT_NE(stored->StoredBalance(kCurrentBalanceSlot - 1), 0);
    carry.Init(kCarryKeyWidth, kCarryValueWidth);
  }
}

}  // namespace
