// The Monthly grid's texts on a copy of the sample: periods, figures, margins, and the cells
// of data not yet valid or of rows beyond the totals.
#include "books/enquiries/sales_matrix.h"

#include <gtest/gtest.h>

#include "books/enquiries/enquiry_sample_test_util.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

using enquiry_test::EnquirySampleTest;

class SalesMatrixTest : public EnquirySampleTest {
 protected:
  static double Number(const std::string& text) {
    Str255 p;
    StringToPStr(text, p);
    return CNumFormatter::ParseNumber(3, p);
  }
};

TEST_F(SalesMatrixTest, CellsShowTheBucketOfTheRowsPeriod) {
  PeriodTotalsArray totals{};
  totals[91] = PeriodTotals{3, 200, 150};
  totals[90] = PeriodTotals{1, 0, 0};
  Str255 name = {0};
  EXPECT_EQ(SalesMatrixCell(totals, true, 0, kMatrixPeriod), PStrToString(periods->GetPeriodAndYearName(current, name)));
  EXPECT_EQ(Number(SalesMatrixCell(totals, true, 0, kMatrixFirst)), 3);
  EXPECT_EQ(Number(SalesMatrixCell(totals, true, 0, kMatrixValue)), 200);
  EXPECT_EQ(Number(SalesMatrixCell(totals, true, 0, kMatrixCost)), 150);
  EXPECT_EQ(Number(SalesMatrixCell(totals, true, 0, kMatrixMargin)), 50);
  EXPECT_NE(SalesMatrixCell(totals, true, 0, kMatrixMarginPercent).find("25"), std::string::npos);
  // No value: the margin in per cent is a division by zero, shown as "-".
  EXPECT_EQ(SalesMatrixCell(totals, true, 1, kMatrixMarginPercent), "-");
  EXPECT_EQ(SalesMatrixCell(totals, true, 0, 6), "");
}

TEST_F(SalesMatrixTest, InvalidDataAndRowsBeyondTheTotalsShowOnlyThePeriod) {
  PeriodTotalsArray totals{};
  totals[91] = PeriodTotals{3, 200, 150};
  EXPECT_FALSE(SalesMatrixCell(totals, false, 0, kMatrixPeriod).empty());
  EXPECT_EQ(SalesMatrixCell(totals, false, 0, kMatrixValue), "");
  EXPECT_EQ(SalesMatrixCell(totals, true, 92, kMatrixValue), "");
  EXPECT_EQ(SalesMatrixCell(totals, true, 500, kMatrixValue), "");
  EXPECT_GE(SalesMatrixRowCount(), 1);
}

}  // namespace
