// Sums of decimal amounts come out as exact as the amounts: cents stay cents, a trial
// balance that should be 0 is 0 (never -0), and computed fractions are summed plainly.
#include "foundation/decimal_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(DecimalSum, DecimalPlacesOfAmounts) {
  struct Case {
    double amount;
    int places;
  } cases[] = {{0, 0},         {12, 0},       {-0.1, 1},      {1234.56, 2},    {0.3, 1},
               {99999999.99, 2}, {0.0001, 4},   {1.234567, 6},  {1.0 / 3, -1},   {NAN, -1},
               {-2.6e-10, -1},   {1e15, 0},     {0.3 - 0.1 - 0.2, 0}};  // a residue of binary forms
  for (const Case& c : cases) EXPECT_EQ(DecimalPlaces(c.amount), c.places) << c.amount;
}

TEST(DecimalSum, SumsComeOutAsExactAsTheirAmounts) {
  // A trial balance: thousands of amounts in cents whose plain double sum is not 0.
  std::vector<double> amounts;
  for (int i = 1; i <= 3206; ++i) {
    const double amount = i * 0.37 + 0.01 * (i % 7);
    amounts.push_back(amount);
    amounts.push_back(-amount);
  }
  amounts.push_back(0.1);
  amounts.push_back(0.2);
  amounts.push_back(-0.3);
  double plain = 0;
  CDecimalSum sum;
  for (double amount : amounts) {
    plain += amount;
    sum.Add(amount);
  }
  ASSERT_NE(plain, 0.0) << "the case shows nothing when the plain sum is exact";
  EXPECT_EQ(sum.Total(), 0.0);
  EXPECT_FALSE(std::signbit(sum.Total())) << "never -0";

  CDecimalSum cents;
  for (double amount : {0.1, 0.2, 1234.56}) cents.Add(amount);
  EXPECT_EQ(cents.Total(), 1234.86);

  CDecimalSum quantities;  // places beyond money are kept
  for (double amount : {0.0001, 0.0002, -0.00005}) quantities.Add(amount);
  EXPECT_DOUBLE_EQ(quantities.Total(), 0.00025);

  CDecimalSum fractions;  // an amount of no decimal length: the plain sum
  fractions.Add(1.0 / 3);
  fractions.Add(1.0 / 3);
  EXPECT_EQ(fractions.Total(), 1.0 / 3 + 1.0 / 3);
  EXPECT_EQ(CDecimalSum().Total(), 0.0);
}

}  // namespace
