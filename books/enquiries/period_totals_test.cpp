// The period buckets and the breakdown series of the name and item enquiries.
#include "books/enquiries/period_totals.h"

#include <gtest/gtest.h>

#include "records/ledger_periods.h"

namespace {

// A period table whose current period is 2412 (twelve periods a year).
class Periods2412 : public MPeriodTable {
 public:
  std::int16_t CurrentPeriod() override { return 2412; }
};

class PeriodTotalsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPeriodTable(&table); }
  void TearDown() override { SetPeriodTable(nullptr); }
  Periods2412 table;
};

TEST_F(PeriodTotalsTest, BucketsCoverTheCurrentPeriodAndTheNinetyOneBefore) {
  const struct {
    std::int16_t period;
    int bucket;
  } cases[] = {{2412, 91}, {2411, 90}, {2401, 80}, {2312, 79}, {1705, 0}, {1704, -1}, {1709, 4}, {2501, -1}, {2413, -1}};
  for (const auto& c : cases) EXPECT_EQ(PeriodBucket(c.period), c.bucket) << c.period;
}

// A period after the current one or older than the window is counted nowhere (it would write
// past the 92 buckets).
TEST_F(PeriodTotalsTest, PeriodsOutsideTheWindowAreCountedNowhere) {
  EnquiryFigures figures(true);
  figures.Add(2501, 1, 100, 0, "A");
  figures.Add(1001, 1, 100, 0, "A");
  figures.Add(2412, 2, 30, 10, "A");
  double value = 0;
  for (const PeriodTotals& t : figures.Totals()) value += t.value;
  EXPECT_EQ(value, 30);
  EXPECT_EQ(figures.Totals()[91].first, 2);
  EXPECT_EQ(figures.Totals()[91].cost, 10);
}

TEST_F(PeriodTotalsTest, SeriesKeysFoldLetterCaseAndAreCutOnACharacterBoundary) {
  EnquiryFigures figures(true);
  figures.Add(2412, 1, 5, 0, "North");
  figures.Add(2412, 1, 7, 0, "NORTH");
  figures.Add(2411, 1, 1, 0, "South");
  ASSERT_EQ(figures.AllSeries().size(), 2u);
  EXPECT_EQ(figures.AllSeries()[0].key, "North");
  EXPECT_EQ(figures.AllSeries()[0].totals[91].value, 12);
  EXPECT_EQ(figures.AllSeries()[1].totals[90].value, 1);
  // 38 ASCII bytes, then a two-byte character: cut before it, not through it.
  const std::string longKey = std::string(38, 'x') + "\xC3\xA9" + "tail";
  EXPECT_EQ(figures.FindSeries(longKey).key, std::string(38, 'x'));
}

TEST_F(PeriodTotalsTest, AFortyFirstSeriesDropsTheBreakdownButKeepsTheTotals) {
  EnquiryFigures figures(true);
  for (int i = 0; i < 40; ++i) figures.Add(2412, 1, 1, 0, "K" + std::to_string(i));
  EXPECT_EQ(figures.AllSeries().size(), 40u);
  EXPECT_FALSE(figures.TooManySeries());
  figures.Add(2412, 1, 1, 0, "K40");
  EXPECT_TRUE(figures.AllSeries().empty());
  EXPECT_TRUE(figures.TooManySeries());
  EXPECT_FALSE(figures.Breakdown());
  figures.Add(2412, 1, 1, 0, "K41");
  EXPECT_EQ(figures.Totals()[91].first, 42);
  EXPECT_TRUE(figures.AllSeries().empty());
}

}  // namespace
