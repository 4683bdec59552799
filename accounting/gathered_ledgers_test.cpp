// The ledgers of a slice gathered: each loaded once and written once at the slice's end,
// adding what the slice posted to what is stored then.
#include "accounting/gathered_ledgers.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
