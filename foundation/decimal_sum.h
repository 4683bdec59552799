// CDecimalSum: a sum of decimal amounts that comes out as exact as its amounts are. Money
// is hundredths, quantities and rates a few more places, but their binary doubles are not
// exact, so a plain sum of thousands of amounts that should be 0 comes out -2.6e-10: it
// prints as "-0" and fails "= 0". The sum is rounded to the most decimal places any amount
// has (2 for money: to the cent), unless an amount has more than kMaxSumDecimals (a
// computed fraction such as 1/3), when the plain sum stands. The sums over selections and
// ledgers of the script built-ins add through it.
#pragma once

#include <cstdint>

class CDecimalSum {
 public:
  // The most decimal places an amount may have for the sum to be rounded.
  static constexpr int kMaxSumDecimals = 6;

  void Add(double amount);
  // The sum, rounded as above; never -0.
  double Total() const;

 private:
  double mSum = 0;
  int mDecimals = 0;     // the most places an amount had so far
  bool mExact = true;    // every amount had at most kMaxSumDecimals places
};

// The decimal places of amount (0 to kMaxSumDecimals), or -1 when it has more.
int DecimalPlaces(double amount);
