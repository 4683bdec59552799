#include "foundation/decimal_sum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

}  // namespace

int DecimalPlaces(double amount) {
  if (!std::isfinite(amount)) return -1;
  for (int places = 0; places <= CDecimalSum::kMaxSumDecimals; ++places) {
    const double scaled = amount * kPowersOfTen[places];
    // A few units in the last place of the scaled value, for the error of the decimal's
    // binary form and of the scaling (a residue such as 0.3 - 0.1 - 0.2 is 0 places).
    const double tolerance = std::max(1e-12, 8 * std::numeric_limits<double>::epsilon() * std::fabs(scaled));
    if (std::fabs(scaled - std::nearbyint(scaled)) <= tolerance) return places;
  }
  return -1;
}

void CDecimalSum::Add(double amount) {
  mSum += amount;
  const int places = DecimalPlaces(amount);
  if (places < 0) {
    mExact = false;
  } else if (places > mDecimals) {
    mDecimals = places;
  }
}

double CDecimalSum::Total() const {
  if (!mExact || !std::isfinite(mSum)) return mSum;
  const double scale = kPowersOfTen[mDecimals];
  const double total = std::nearbyint(mSum * scale) / scale;
  return total == 0 ? 0.0 : total;
}
