/*
 * Supplies the values that report formulas read by name. Accumulators hold one number per report
 * column plus a running count, and code outside changes them through columns numbered from 1. The
 * other variables store no numbers: each read goes to an accumulator or to the interpreter's
 * current state, so the same name can give a new result from one column to the next. The global
 * column number ties this together, and must be set before a formula that names an accumulator is
 * evaluated.
 */
#include "reports/interp/report_accumulator.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <strings.h>

#include "accounting/periods.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "reports/interp/data/report_variables_table.h"
#include "reports/interp/report_break_table.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"

using reports_interp_data::kReportVariablesTable;

// Zero lies below the first column, so ValueAt turns it into 0 and a formula reading an
// accumulator name gets 0 rather than a stale column.
std::int16_t gCurrentAccumulatorColumn = 0;

namespace {
const ProcessStateReset kResetAccumulatorColumn([] { gCurrentAccumulatorColumn = 0; });
}  // namespace

// ---- CAccumulator ----

void CAccumulator::Init(const std::string& name, const std::vector<std::int32_t>& columnTypes) {
  Str255 text = {0};
  StringToPStr(name, text, kMaxIdentifierName);
  SetName(text);
  // Replaces all slots, so a second Init also drops the old values.
  mSlots.assign(columnTypes.size(), Slot{});
  for (std::size_t i = 0; i < columnTypes.size(); ++i) mSlots[i].columnType = columnTypes[i];
  mActive = true;
  mCount = 0;
}

// Returns a new object with its own slots, so later changes to either one leave the other alone.
// Fields are copied one by one: a field added to the class must be added here, or the copy keeps
// its default.
CObject* CAccumulator::Clone() {
  auto* copy = new CAccumulator();
  std::memcpy(copy->mName, mName, sizeof mName);
  copy->mBound = mBound;
  copy->mActive = mActive;
  copy->mCount = mCount;
  copy->mSlots = mSlots;
  return copy;
}

void CAccumulator::GetValue(ScriptValue& value) { value.SetNumber(ValueAt(gCurrentAccumulatorColumn)); }

void CAccumulator::Clear() {
  for (Slot& slot : mSlots) slot.value = 0;
  mCount = 0;
}

bool CAccumulator::AddToColumn(std::int32_t column, double x) {
  if (column < 1 || column > ColumnCount()) {
    LogMessage("[FAIL]  bad column (CAccumulator::AddToColumn, %d)", __LINE__);
    return false;
  }
  // Skipping zero keeps a slot at -0 after Negate, since -0 + 0 would give +0. NaN does get
  // through and turns the slot into NaN.
  if (x != 0 || std::isnan(x)) mSlots[std::size_t(column - 1)].value += x;
  // Counts accepted calls, including those that add 0. A rejected column leaves the count as it
  // was.
  ++mCount;
  return true;
}

// Overwrites instead of adding and leaves mCount alone, so a calculated value does not count as an
// entry.
bool CAccumulator::StashColumn(std::int32_t column, double x) {
  if (column < 1 || column > ColumnCount()) {
    LogMessage("[FAIL]  bad col (CAccumulator::StashColumn, %d)", __LINE__);
    return false;
  }
  mSlots[std::size_t(column - 1)].value = x;
  return true;
}

// Slots pair up by position, whatever their column types. With 3 slots here and 5 in other, the
// last two are ignored, yet other's count is added in full.
void CAccumulator::Add(const CAccumulator& other) {
  const std::size_t n = std::min(mSlots.size(), other.mSlots.size());
  for (std::size_t i = 0; i < n; ++i) mSlots[i].value += other.mSlots[i].value;
  mCount += other.mCount;
}

// The count keeps its value. Two calls restore the slots exactly, which lets DoAccumulatorOp flip
// an accumulator for a moment and flip it back.
void CAccumulator::Negate() {
  for (Slot& slot : mSlots) slot.value = -slot.value;
}

// Never shrinks: with 5 slots and 3 types the first three take the new types, while slots 4 and 5
// keep their type and value and ColumnCount stays 5.
void CAccumulator::Resize(const std::vector<std::int32_t>& columnTypes) {
  if (mSlots.size() < columnTypes.size()) mSlots.resize(columnTypes.size());
  for (std::size_t i = 0; i < columnTypes.size(); ++i) mSlots[i].columnType = columnTypes[i];
}

double CAccumulator::ValueAt(std::int32_t column) const {
  return column >= 1 && column <= ColumnCount() ? mSlots[std::size_t(column - 1)].value : 0;
}

// ---- Variables ----

void CAccumColVar::GetValue(ScriptValue& value) {
  value.SetNumber(mIndex < 0 ? double(mAccumulator->mCount) : mAccumulator->ValueAt(mIndex));
}

// Searches the columns on each read, ignoring case. The loop does not stop at a match, so if
// columns 2 and 5 share an identifier, column 5 is read.
void CColumnVar::GetValue(ScriptValue& value) {
  const std::string name = PStrToString(mName);
  const auto& columns = mTerp->Columns();
  std::int32_t found = 0;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (!columns[i].ident.empty() && strcasecmp(columns[i].ident.c_str(), name.c_str()) == 0) found = std::int32_t(i + 1);
  value.SetNumber(found ? mTerp->AdjAccumulator().ValueAt(found) : 0);
}

std::int16_t ReportVariableCount() { return std::int16_t(kReportVariablesTable.rows); }

const char* ReportVariableName(std::int16_t index) {
  if (index < 1 || index > ReportVariableCount()) return "";
  return kReportVariablesTable.Cell(std::size_t(index - 1), kReportVariablesTable.Column("name"));
}

namespace {

std::string PeriodName(const CPeriods& periods, std::int16_t period) {
  Str255 name = {0};
  periods.GetPeriodName(period, name);
  return PStrToString(name);
}

std::string YearName(const CPeriods& periods, std::int16_t period) {
  Str255 name = {0};
  // Integer division drops the last two digits of the period, so 1207 asks for year 12.
  periods.GetYearName(period / 100, name);
  return PStrToString(name);
}

std::string DateText(Date1904 date) {
  Str255 text = {0};
  StartNumFormatter().FormatDate(2, date, text);
  return PStrToString(text);
}

}  // namespace

void CReportVar::GetValue(ScriptValue& value) {
  const CPeriods* periods = mTerp ? mTerp->Periods() : nullptr;
  if (!mTerp || !periods) {
    // Without an interpreter or periods, the two date variables fall back to today and so remain
    // dates. The rest become empty text, even those that are otherwise numbers.
    if (mIndex == 8 || mIndex == 9)
      value.SetDate(DateToday());
    else
      value.SetText("");
    return;
  }
  CRGTerp& terp = *mTerp;
  const auto option = [&](std::uint32_t bit) { value.SetNumber((terp.options & bit) ? 1 : 0); };
  switch (mIndex) {
    case 1: value.SetText(PeriodName(*periods, terp.columnPeriod)); return;
    case 2: value.SetText(YearName(*periods, terp.columnPeriod)); return;
    case 3: value.SetText(PeriodName(*periods, terp.period) + ":" + YearName(*periods, terp.period)); return;
    case 4: {
      static constexpr const char* kBreakdowns[] = {"All", "Department", "Category", "Department", "Classification"};
      value.SetText(terp.breakdown >= 0 && terp.breakdown <= 4 ? kBreakdowns[terp.breakdown] : "");
      return;
    }
    case 5: value.SetText(terp.ScopeDescription()); return;
    // Cases 6 and 7 give the year end and then the period end as text; cases 8 and 9 give them as
    // dates in the opposite order.
    case 6: value.SetText(DateText(periods->YearEndDate(terp.period))); return;
    case 7: value.SetText(DateText(periods->EndDate(terp.period))); return;
    case 8: value.SetDate(periods->EndDate(terp.period)); return;
    case 9: value.SetDate(periods->YearEndDate(terp.period)); return;
    case 10: value.SetNumber(terp.Report() ? terp.Report()->LinesLeft() : 0); return;
    case 11: value.SetText(terp.BreakTable() ? terp.BreakTable()->ScopeCode() : ""); return;
    case 12:
    case kSubSummaryScopeVariable:
      value.SetText(terp.BreakTable() ? terp.BreakTable()->ScopeDescription() : "");
      return;
    case 13: value.SetNumber(terp.period); return;
    case 14: value.SetNumber(terp.columnPeriod); return;
    case 15: value.SetNumber(terp.BreakTable() ? terp.BreakTable()->HeadingLevel() : -1); return;
    case 16: value.SetNumber(terp.BreakTable() ? terp.BreakTable()->TotalLevel() : -1); return;
    case 17: option(kOptOmitZero); return;
    case 18: option(kOptIncludeUnposted); return;
    case 19: option(kOptPrintMovements); return;
    case 20: option(kOptShowDepartments); return;
    case 21: option(kOptCashBasis); return;
    case 22: value.SetText(terp.ScopeCode()); return;
    case 23:
      // Yields 1 to 4: neither option 1, accountant alone 2, description alone 3, both 4.
      value.SetNumber(1 + ((terp.options & kOptSortByDescription) ? 2 : 0) + ((terp.options & kOptSortByAccountant) ? 1 : 0));
      return;
    case 24: {
      const auto& columns = terp.Columns();
      // The column loops leave columnNumber one past the last column, so the range test is needed
      // before indexing.
      const std::int32_t c = terp.columnNumber;
      value.SetText(c >= 1 && c <= std::int32_t(columns.size()) ? columns[std::size_t(c - 1)].ident : "");
      return;
    }
    default: value.SetText(""); return;
  }
}
