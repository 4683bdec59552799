/*
 * Turns one grid cell into text by stepping back from the current period by the row number,
 * reading the bucket at the same distance and formatting its figure.
 */
#include "books/enquiries/sales_matrix.h"

#include <algorithm>

#include "accounting/periods.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

constexpr std::int32_t kAmountFormat = 3;
constexpr std::int32_t kPercentFormat = 257;

}  // namespace

int SalesMatrixRowCount() { return std::max(1, int(PeriodTable().HistoryPeriods())); }

std::string SalesMatrixCell(const PeriodTotalsArray& totals, bool valid, int row, int column) {
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t period = periods->AddPeriods(periods->Current(), -row);
  Str255 text = {0};
  if (column == kMatrixPeriod) return PStrToString(periods->GetPeriodAndYearName(period, text));
  // With the current period in slot 91, row 91 reads slot 0 and row 92 gives -1, which the next
  // line rejects before the array is indexed.
  const int bucket = kCurrentBalanceSlot - row;
  if (!valid || bucket < 0 || row < 0 || !periods->IsPeriodInUse(period)) return {};
  const PeriodTotals& t = totals[std::size_t(bucket)];
  double value = 0;
  switch (column) {
    case kMatrixFirst: value = t.first; break;
    case kMatrixValue: value = t.value; break;
    case kMatrixCost: value = t.cost; break;
    case kMatrixMargin: value = t.value - t.cost; break;
    // Value 200 and cost 150 give 25. A value of 0 has no finite result, which the formatter shows
    // as "-".
    case kMatrixMarginPercent: value = (t.value - t.cost) / t.value * 100; break;
    default: return {};
  }
  StartNumFormatter().FormatNumber(column == kMatrixMarginPercent ? kPercentFormat : kAmountFormat, value, text);
  return PStrToString(text);
}
