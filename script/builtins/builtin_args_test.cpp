#include "script/builtins/builtin_args.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "script/value_conversions.h"

namespace {

// The inline rounding agrees with floor(x + 0.5) saturated, at the edges of 32 bits, around
// halves and zero, and for what has no whole number.
TEST(RoundedWholeTest, IsTheSaturatedFloorOfTheNumberAndAHalf) {
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[] = {0.0, -0.0, 0.5, -0.5, 0.49999999999999994, -0.49999999999999994, 1.5, -1.5, 2.5, -2.5,
                          7.2, -7.2, 1e-300, -1e-300, 2147483646.5, 2147483646.4, 2147483647.0, 2147483647.6,
                          -2147483648.0, -2147483648.4, -2147483648.6, -2147483647.5, 4e9, -4e9, 1e300, -1e300, inf, -inf,
                          std::nan("")};
  for (const double x : cases) EXPECT_EQ(RoundedWhole(x), SaturatingInt32(std::floor(x + 0.5))) << x;
}

}  // namespace
