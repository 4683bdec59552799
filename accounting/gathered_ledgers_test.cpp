// The ledgers of a slice gathered: each loaded once and written once at the slice's end,
// adding what the slice posted to what is stored then.
#include "accounting/gathered_ledgers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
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

TEST_F(GatheredLedgersTest, ACodeFoundAgainTakesItsOwnCopy) {
  // More codes than the slots of the codes found last, so that codes share a slot, found by
  // turns, some twice running, with a code of no ledger among them; then a new slice after
  // the write: each answer is the ledger of the code asked, one copy a code and a slice.
  std::vector<std::string> codes;
  for (int n = 0; n < 80; ++n) {
    codes.push_back(std::to_string(4000 + n));
    ASSERT_EQ(NewLedger(codes.back(), "IN")->Write(), noErr);
  }
  codes.push_back("9999");
  CGatheredLedgers gathered;
  std::map<std::string, CLedger*> copies;
  const auto find = [&](const std::string& account) {
    SCOPED_TRACE(account);
    Str255 code;
    StringToPStr(account + "-", code);
    std::int32_t count = -1;
    MPostingLedger* target = nullptr;
    CLedger* ledger = gathered.Find(code, count, &target);
    EXPECT_EQ(count, account == "9999" ? 0 : 1);
    if (!ledger) return;
    EXPECT_NE(target, nullptr);
    Str255 concat = {0};
    EXPECT_EQ(PStrToString(ledger->GetConcat(concat)), account + "-");
    CLedger*& copy = copies[account];
    if (copy) EXPECT_EQ(ledger, copy) << "one copy a slice";
    copy = ledger;
  };
  for (int round = 0; round < 3; ++round)
    for (std::size_t n = 0; n < codes.size(); n += 1 + round) {
      find(codes[n]);
      if (n % 3 == 0) find(codes[n]);
      find(codes[(n * 7) % codes.size()]);
    }
  gathered.WriteAll();
  EXPECT_TRUE(gathered.Empty());
  copies.clear();
  find(codes[0]);
  EXPECT_FALSE(gathered.Empty()) << "a new slice loads the ledger again";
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
