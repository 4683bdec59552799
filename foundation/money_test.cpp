/*
 * Pins down the rounding helpers, the two rounding modes and the limits of the 48-bit amount. Many
 * cases sit on exact halves or on the first value past a limit, where a small change of the
 * arithmetic shows. RoundingMode is a global that the conversion reads, so tests set it before
 * converting and the fixture puts it back afterwards.
 */
#include "foundation/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/document_settings.h"

namespace {

class MoneyTest : public testing::Test {
 protected:
  // Without this reset the mode set by one test would carry over into the next.
  void TearDown() override { ResetDocumentSettings(); }

  // Converts and returns the cents, failing the test if the amount is refused. The mode stays set
  // after the call.
  static std::int64_t CentsOf(double amount, std::int16_t mode) {
    RoundingMode = mode;
    Money48 money;
    EXPECT_TRUE(DoubleToMoney(amount, money)) << amount;
    return MoneyToCents(money);
  }
};

TEST_F(MoneyTest, RoundToInt64TiesToEvenAndSaturates) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // 2.5 and -2.5 go to the even neighbours 2 and -2, 3.5 to 4. -2^63 is itself a valid result,
  // while 2^63 is one more than the type can hold and saturates.
  struct Case {
    double value;
    std::int64_t expected;
  } cases[] = {
      {2.5, 2},          {3.5, 4},        {-2.5, -2},       {0.5, 0},     {-1.5, -2},  {2.4999999, 2},
      {4503599627370497.0, 4503599627370497},  // above 2^52: already integral
      {-9223372036854775808.0, kMin},          {9223372036854775808.0, kMax},
      {1e300, kMax},     {-1e300, kMin},  {std::nan(""), kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt64(c.value), c.expected) << c.value;
}

TEST_F(MoneyTest, RoundNearestKeepsSignAndLargeValues) {
  EXPECT_EQ(RoundNearest(2.5), 2.0);
  EXPECT_EQ(RoundNearest(3.5), 4.0);
  EXPECT_EQ(RoundNearest(-3.5), -4.0);
  double negativeZero = RoundNearest(-0.2);
  EXPECT_EQ(negativeZero, 0.0);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the sign was kept.
  EXPECT_TRUE(std::signbit(negativeZero));
  // Doubles near 1e20 lie 16384 apart, so the added 0.5 vanishes and the value must come back
  // unchanged.
  EXPECT_EQ(RoundNearest(1e20 + 0.5), 1e20 + 0.5);
  EXPECT_TRUE(std::isnan(RoundNearest(std::nan(""))));
}

TEST_F(MoneyTest, DoubleToMoneyFollowsTheRoundingMode) {
  // In the last row 9999999499.9 becomes 9999999500, an exact half, which goes up to 10000000 in
  // both modes. For -0.125 the modes agree too, because -12 is both the even neighbour and the
  // upper one.
  struct Case {
    double amount;
    std::int64_t evenCents;   // RoundingMode 0 (and any value but 1)
    std::int64_t upCents;     // RoundingMode 1
  } cases[] = {
      {0.125, 12, 13},
      {-0.125, -12, -12},
      {1.005, 100, 101},  // the double just below 1.005
      {1234.565, 123456, 123457},
      {0.135, 14, 14},
      {-2.675, -268, -267},  // halves go up, toward plus infinity
      {0.0, 0, 0},
      {99999.994999, 10000000, 10000000},  // 9999999499.9 rounds to ...500 first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentsOf(c.amount, 0), c.evenCents) << c.amount;
    // -1 stands for the other mode values: only exactly 1 selects halves upward.
    EXPECT_EQ(CentsOf(c.amount, -1), c.evenCents) << c.amount;
    EXPECT_EQ(CentsOf(c.amount, 1), c.upCents) << c.amount;
  }
}

TEST_F(MoneyTest, NonFiniteAmountsGiveZero) {
  // CentsOf also expects success, so these amounts are accepted as zero, not refused.
  for (std::int16_t mode : {0, 1})
    for (double amount : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(CentsOf(amount, mode), 0) << amount;
}

TEST_F(MoneyTest, HighAndLowPartsHoldA48BitCount) {
  // The low part is unsigned, so -1 is stored as high -1 and low 4294967295: -4294967296 +
  // 4294967295 = -1.
  struct Case {
    std::int64_t cents;
    std::int16_t high;
    std::uint32_t low;
  } cases[] = {
      {0, 0, 0},
      {-1, -1, 0xFFFFFFFFu},
      {0x100000000LL, 1, 0},
      {kMoney48Max, 0x7FFF, 0xFFFFFFFFu},
      {kMoney48Min, -32768, 0},
  };
  for (const Case& c : cases) {
    Money48 money;
    ASSERT_TRUE(CentsToMoney(c.cents, money));
    EXPECT_EQ(money.high, c.high);
    EXPECT_EQ(money.low, c.low);
    EXPECT_EQ(MoneyToCents(money), c.cents);
  }
  Money48 money;
  ASSERT_TRUE(CentsToMoney(-123456, money));
  EXPECT_DOUBLE_EQ(MoneyToDouble(money), -1234.56);
}

TEST_F(MoneyTest, AmountsBeyond48BitsAreRefusedNotWrapped) {
  Money48 money;
  // 777 is a marker: finding it later proves that a refused conversion wrote nothing.
  ASSERT_TRUE(CentsToMoney(777, money));
  EXPECT_FALSE(CentsToMoney(kMoney48Max + 1, money));
  EXPECT_FALSE(CentsToMoney(kMoney48Min - 1, money));
  for (std::int16_t mode : {0, 1}) {
    RoundingMode = mode;
    EXPECT_FALSE(DoubleToMoney(1407374883553.28, money));  // 2^47 cents
    EXPECT_FALSE(DoubleToMoney(-1407374883553.29, money));
    // This one is stopped by the intermediate limit, before the 48-bit check is reached.
    EXPECT_FALSE(DoubleToMoney(1e200, money));
    EXPECT_EQ(MoneyToCents(money), 777);
    ASSERT_TRUE(DoubleToMoney(-1407374883553.28, money));  // -2^47 cents, the smallest
    EXPECT_EQ(MoneyToCents(money), kMoney48Min);
    // Puts the marker back for the second mode, since the accepted conversion has replaced it.
    ASSERT_TRUE(CentsToMoney(777, money));
  }
}

TEST_F(MoneyTest, RoundingByteIsSignExtended) {
  struct Case {
    std::uint8_t byte;
    std::int16_t mode;
  } cases[] = {{0, 0}, {1, 1}, {0x7F, 127}, {0x80, -128}, {0xFF, -1}};
  // The byte is read as signed, so 0x80 gives -128 and 0xFF gives -1.
  for (const Case& c : cases) {
    SetRoundingModeFromByte(c.byte);
    EXPECT_EQ(RoundingMode, c.mode);
  }
  // The loop leaves the mode at -1, so reading 0 afterwards shows that the reset did work.
  ResetDocumentSettings();
  EXPECT_EQ(RoundingMode, 0);
  EXPECT_FALSE(IsSampleDocument());
  gSampleDocumentMarker = -1;
  EXPECT_TRUE(IsSampleDocument());
}

}  // namespace
