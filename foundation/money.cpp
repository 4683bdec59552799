/*
 * Rounds doubles to integers and to whole cents. DoubleToMoney first settles the scaled amount on
 * an integer, which removes binary noise such as that in 1.005, and then decides the halves on
 * that integer. RoundingMode 1 sends halves upward in both steps, any other value to even. Range
 * checks come before the casts, since casting a double that does not fit is undefined.
 */
#include "foundation/money.h"

#include <cmath>
#include <limits>

#include "foundation/document_settings.h"
#include "foundation/log.h"

namespace {

constexpr double kTwo52 = 4503599627370496.0;          // 2^52: every double above is integral
constexpr double kTwo63 = 9223372036854775808.0;       // 2^63
constexpr double kIntermediateLimit = 4611686018427387904.0;  // 2^62: far beyond any 48-bit amount

// The count of 1/100,000 units rounded to hundredths with halves upward (floor division).
std::int64_t HalvesUpToCents(std::int64_t hundredThousandths) {
  // Half of the divisor is added before dividing: 12500 gives 13000 / 1000 = 13, and -12500 gives
  // -12000 / 1000 = -12.
  std::int64_t shifted = hundredThousandths + 500;
  std::int64_t quotient = shifted / 1000;
  // Division in C++ cuts toward zero, so a negative value with a remainder goes one lower: -12600
  // becomes -12100, then -12, then -13.
  if (shifted % 1000 != 0 && shifted < 0) --quotient;
  return quotient;
}

}  // namespace

std::int64_t RoundToInt64(double value) {
  if (std::isnan(value) || value < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  if (value >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (std::fabs(value) < kTwo52) {
    // At 2^52 a double has no fraction bits left, so the addition itself rounds, ties to even, and
    // the subtraction brings the integer back. The parentheses must stay, and so must strict
    // floating-point evaluation.
    double shift = std::copysign(kTwo52, value);
    value = (value + shift) - shift;
  }
  return static_cast<std::int64_t>(value);
}

double RoundNearest(double value) {
  if (!(std::fabs(value) < kTwo52)) return value;  // large, infinite or NaN
  double shift = std::copysign(kTwo52, value);
  return std::copysign((value + shift) - shift, value);
}

bool DoubleToMoney(double amount, Money48& money) {
  double scaled = amount * 100000.0;
  std::int64_t cents = 0;
  bool inRange = true;
  if (std::isfinite(scaled)) {
    double rounded = RoundingMode == 1 ? std::floor(scaled + 0.5) : RoundNearest(scaled);
    // This bound also keeps the later + 500 from overflowing.
    inRange = std::fabs(rounded) < kIntermediateLimit;
    if (inRange) {
      auto hundredThousandths = static_cast<std::int64_t>(rounded);
      cents = RoundingMode == 1 ? HalvesUpToCents(hundredThousandths)
                                : RoundToInt64(double(hundredThousandths) / 1000.0);
    }
  }
  if (!inRange || !CentsToMoney(cents, money)) {
    LogMessage("[ERROR] amount %1.2f is beyond the range of money", amount);
    return false;
  }
  return true;
}
