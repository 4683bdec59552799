// Money as whole hundredths (Money48) and the rounding that turns computed doubles into
// it under the document's rounding mode, with the two general rounding helpers that the
// rest of the system uses. Pure functions apart from reading RoundingMode.
#pragma once

#include <cstdint>

// A signed 48-bit count of hundredths of the currency unit: a signed 16-bit high part
// followed by an unsigned 32-bit low part; the value is high * 2^32 + low. Stored forms
// go through the record codecs, never through this struct's memory layout.
struct Money48 {
  std::int16_t high = 0;
  std::uint32_t low = 0;
};

constexpr std::int64_t kMoney48Min = -(std::int64_t(1) << 47);
constexpr std::int64_t kMoney48Max = (std::int64_t(1) << 47) - 1;

// The count of hundredths. Inline, as the two below: every amount a record reads or sets
// passes through them.
inline std::int64_t MoneyToCents(const Money48& money) {
  return std::int64_t(money.high) * 4294967296LL + std::int64_t(money.low);
}
// Fills money from a count of hundredths; false (money unchanged) outside the 48-bit range.
inline bool CentsToMoney(std::int64_t cents, Money48& money) {
  if (cents < kMoney48Min || cents > kMoney48Max) return false;
  money.high = static_cast<std::int16_t>(cents >> 32);
  money.low = static_cast<std::uint32_t>(cents);
  return true;
}
// The amount in currency units (cents / 100).
inline double MoneyToDouble(const Money48& money) { return double(MoneyToCents(money)) / 100.0; }

// How far apart two computed amounts or balances may be and still be the same amount.
constexpr double kMoneyTolerance = 0.0001;

// "Zero" for computed amounts and balances: strictly between -0.0001 and 0.0001 (NaN is not).
inline bool IsZeroAmount(double amount) { return amount > -kMoneyTolerance && amount < kMoneyTolerance; }

// Nearest signed 64-bit integer, ties to even. Values below -2^63 and NaN give the
// smallest 64-bit integer, values of 2^63 and above the largest.
std::int64_t RoundToInt64(double value);

// Nearest integral double, ties to even, keeping the sign (-0.2 gives -0.0); magnitudes
// of 2^52 and above are returned unchanged.
double RoundNearest(double value);

// Rounds amount to whole cents by RoundingMode: first to 1/100,000 of a unit, then to
// 1/100, so only the second rounding can meet an exact half. Infinite and NaN amounts
// give 0. An amount outside the 48-bit range is refused: logged, money left unchanged,
// false returned.
bool DoubleToMoney(double amount, Money48& money);
