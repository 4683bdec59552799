#include "reports/aged_balances_report.h"

#include <gtest/gtest.h>

// An invoice's age bucket counts periods across year ends and holds to "3 months+" and
// "Current": one from a later period is current, one from last year at most three back.
TEST(AgedBucket, CountsPeriodsAcrossYearsAndHoldsToTheFourBuckets) {
  struct Case {
    std::int16_t invoice, asAt;
    int bucket;
  } const cases[] = {
      {212, 212, 0}, {211, 212, -1}, {210, 212, -2}, {209, 212, -3}, {201, 212, -3},
      {301, 212, 0}, {112, 201, -1}, {111, 201, -2}, {110, 201, -3}, {212, 301, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(AgedBucket(c.invoice, c.asAt, 12), c.bucket) << c.invoice << " at " << c.asAt;
}
