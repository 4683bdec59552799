// The typeless ledger over real Ledger records at current period 2503: sums that answer
// balances and movements like their parts, the Type mixing rule, the year-to-date movement
// over mixed types, and the periods outside the window.
#include "accounting/typeless_ledger.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/ledger_posting_test_util.h"

namespace {

using namespace record_test;

class TypelessLedgerTest : public posting_test::LedgerFixture {
 protected:
  // The new selection has no other holder, so ownsSelection makes the record answerable for it.
  Owned<CRecord> NewTypeless() {
    Owned<CRecord> typeless(new CTypelessLedger);
    typeless->AttachSelection(NewSelection(kLedgerTable));
    typeless->ownsSelection = 1;
    return typeless;
  }
  static CTypelessLedger& AsTypeless(CRecord& record) { return dynamic_cast<CTypelessLedger&>(record); }
  // Writes the amounts into consecutive periods of a twelve-period year, so the amount after the
  // one for 2412 lands in 2501.
  static void SetBalances(CLedger& ledger, std::int16_t first, std::initializer_list<double> amounts) {
    std::int16_t period = first;
    for (double amount : amounts) {
      ledger.WBalance(period, amount);
      period = NextPeriod(period, 12);
    }
  }
};

TEST_F(TypelessLedgerTest, OneBalanceSheetLedgerIsAnsweredAsItself) {
  Owned<CRecord> bank = NewLedger("1000", "CA");
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    // Balances run 0.25, 10.25, 20.25 and so on, so neighbouring periods differ by exactly 10, and
    // quarters are exact in binary, which lets the sums be compared as doubles.
    AsLedger(*bank).WBalance(PeriodOfBalanceSlot(slot), 10.0 * slot + 0.25);
  }
  Owned<CRecord> sum = NewTypeless();
  AsTypeless(*sum).AddLedger(AsLedger(*bank));
  EXPECT_EQ(AsTypeless(*sum).GetType(), TwoCharCode('C', 'A'));
  // Slot 0 is left out because a movement there would need a balance from before the window.
  for (int slot = 1; slot < kBalanceSlots; ++slot) {
    const std::int16_t period = PeriodOfBalanceSlot(slot);
    SCOPED_TRACE(period);
    EXPECT_DOUBLE_EQ(AsTypeless(*sum).RBalance(period), AsLedger(*bank).RBalance(period));
    EXPECT_DOUBLE_EQ(AsTypeless(*sum).RActual(period), AsLedger(*bank).RActual(period));
  }
  // After the current period: logged and 0, not the end of the program.
  EXPECT_EQ(AsTypeless(*sum).RBalance(2504), 0);
  EXPECT_EQ(AsTypeless(*sum).RActual(2504), 0);
  EXPECT_EQ(AsTypeless(*sum).RBalance(1101), 0);
  Str255 text;
  EXPECT_EQ(AsTypeless(*sum).GetConcat(text)[0], 0);
  EXPECT_EQ(AsTypeless(*sum).GetSystem(), TwoCharCode(' ', ' '));
}

TEST_F(TypelessLedgerTest, TypesMixByTheRule) {
  struct Case {
    const char* first;
    const char* second;
    const char* mixed;
  };
  // Order counts between FA and CA, where the second one wins both ways, while EX prevails over CA
  // whichever comes first. TL with CL gives CA, a type that neither part has.
  const Case cases[] = {{"EX", "SA", "SA"}, {"SA", "EX", "SA"}, {"CS", "IN", "IN"}, {"EX", "CA", "EX"},
                        {"CA", "TL", "CA"}, {"TL", "CL", "CA"}, {"CA", "EX", "EX"}, {"FA", "CA", "CA"},
                        {"CA", "FA", "FA"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "+" + c.second);
    Owned<CRecord> a = NewLedger("A" + std::to_string(++n), c.first);
    Owned<CRecord> b = NewLedger("B" + std::to_string(n), c.second);
    Owned<CRecord> sum = NewTypeless();
    AsTypeless(*sum).AddLedger(AsLedger(*a));
    AsTypeless(*sum).AddLedger(AsLedger(*b));
    EXPECT_EQ(AsTypeless(*sum).GetType(), TwoCharCode(c.mixed[0], c.mixed[1]));
  }
}

TEST_F(TypelessLedgerTest, YearToDateCountsTheFirstPeriodOverMixedTypes) {
  Owned<CRecord> expense = NewLedger("6000", "EX");
  SetBalances(AsLedger(*expense), 2411, {40, 50, 5, 8, 9});  // restarts at 2501
  Owned<CRecord> bank = NewLedger("1000", "CA");
  SetBalances(AsLedger(*bank), 2411, {90, 100, 110, 130, 131});
  Owned<CRecord> sum = NewTypeless();
  AsTypeless(*sum).AddLedger(AsLedger(*expense));
  AsTypeless(*sum).AddLedger(AsLedger(*bank));
  // The expense opens 2501 at 0 and moves 5; the bank opens at its 2412 balance and moves 110 -
  // 100 = 10.
  EXPECT_DOUBLE_EQ(AsTypeless(*sum).RActual(2501), 15);
  EXPECT_DOUBLE_EQ(AsTypeless(*sum).RYearToDate(2501), 15);
  // The expense gives its balance 8 and the bank 130 - 100 = 30, both measured from the start of
  // 2501.
  EXPECT_DOUBLE_EQ(AsTypeless(*sum).RYearToDate(2502), 38);
  // Nothing was written before 2411, so the year opened at 0 and the movement is 50 + 100.
  EXPECT_DOUBLE_EQ(AsTypeless(*sum).RYearToDate(2412), 150);
  // After the current period the answer is the sum of the 2503 balances, 9 + 131, with no opening
  // taken off.
  EXPECT_DOUBLE_EQ(AsTypeless(*sum).RYearToDate(2504), 140);
  EXPECT_DOUBLE_EQ(AsTypeless(*sum).RYearToDate(1801), 0);  // the year starts before the window
}

TEST_F(TypelessLedgerTest, ExtraTextsAnswerTheirFieldsOnly) {
  Owned<CRecord> sum = NewTypeless();
  AsTypeless(*sum).SetExtraTexts("Two", "Three", "Four", "NZD");
  // Field 17 lies between the known fields but has no text, so the buffer must still hold what it
  // was given.
  const std::pair<std::int16_t, const char*> cases[] = {{14, "Two"}, {15, "Three"}, {16, "Four"}, {19, "NZD"}, {17, "kept"}};
  for (const auto& [field, expected] : cases) {
    Str255 out;
    CToPStr("kept", out);
    AsTypeless(*sum).GetExtraText(field, out);
    EXPECT_EQ(PStrToString(out), expected);
  }
}

}  // namespace
