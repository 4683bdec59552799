/*
 * Runs the simple interval dialog on mCopy and turns its one choice into the dates or periods of
 * an analysis. Before shows the items that fit the basis and selects the stored choice, and After
 * reads the radios back and calls ApplyQuickInterval. StoreOutputAndCopy must come after that,
 * once mCopy is complete.
 */
#include "enquiry/analysiswin/analysis_setup_simple.h"

#include "accounting/periods.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"

namespace {

constexpr std::uint32_t kQuickIntervalShift = 5;
constexpr Date1904 kSecondsPerDay = 86400;
// The count leaves out leap days, so the start falls two or three days later than the same
// calendar date ten years before.
constexpr Date1904 kTenYears = 315360000;  // 3650 days, as the dialog has always counted

}  // namespace

void ApplyQuickInterval(AnalysisSettings& settings, int choice, Date1904 today) {
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t current = periods ? periods->Current() : 0;
  const bool dates = choice == 1 || choice == 2;
  settings.flags = dates ? settings.flags | kAnalysisUseDateRange : settings.flags & ~std::uint32_t(kAnalysisUseDateRange);
  // The choice is stored as well as its result, so that Before can shift it back down and select
  // the same radio: choice 3 is held as 3 << 5 = 96.
  settings.flags = (settings.flags & ~std::uint32_t(kAnalysisQuickInterval)) |
                   ((std::uint32_t(choice) << kQuickIntervalShift) & kAnalysisQuickInterval);
  switch (choice) {
    case 1: settings.fromDate = settings.toDate = today; break;
    case 2: {
      // From this week's Monday (weekday 0 is Sunday, which ends the week).
      const int fromMonday = (DateToFields(today).weekday + 6) % 7;
      settings.fromDate = today - Date1904(fromMonday) * kSecondsPerDay;
      settings.toDate = today;
      break;
    }
    // Periods are numbered year * 100 + period, so 2405 gives 2405 / 100 * 100 + 1 = 2401.
    case 4: settings.fromPeriod = std::int16_t(current / 100 * 100 + 1), settings.toPeriod = current; break;
    case 5:
      // Both ends count: with twelve periods a year it goes back 11, which makes twelve with the
      // current one.
      settings.fromPeriod = periods ? periods->AddPeriods(current, -(periods->PeriodsPerYear() - 1)) : current;
      settings.toPeriod = current;
      break;
    default: settings.fromPeriod = settings.toPeriod = current; break;
  }
}

bool CAnalSetupSimple::Before(void* parameter) {
  if (!ShowOutputAndSource()) return false;
  if (const CPeriods* periods = CPeriods::Installed()) {
    Str255 name = {0};
    periods->GetPeriodName(periods->Current(), name);
    SetTextString(R_YEAR, "From Last " + PStrToString(name));
  }
  const std::initializer_list<std::int16_t> jobItems = {T_WHICH, R_UNBILLED, R_PROCESSED, R_ALL};
  if (mCopy.flags & kAnalysisBasisJobSheet) {
    for (std::int16_t item : jobItems) ShowItem(item);
    for (std::int16_t item : {R_SELECTION, R_TODAY, R_WEEK, R_MONTH, R_YTD, R_YEAR, T_PROMPT}) HideItem(item);
    SelectJobRadio({R_UNBILLED, R_PROCESSED, R_ALL});
    return CForm::Before(parameter);
  }
  for (std::int16_t item : jobItems) HideItem(item);
  if (mCopy.sourceTable != kTransactionTable) DisableItem(R_SELECTION);
  if (mCopy.flags & kAnalysisBasisLedger) {
    // Ledgers hold periods only.
    for (std::int16_t item : {R_SELECTION, R_TODAY, R_WEEK}) HideItem(item);
    SelectRadio(R_MONTH);
  } else if ((mCopy.flags & kAnalysisNoInterval) && mCopy.sourceTable == kTransactionTable) {
    SelectRadio(R_SELECTION);
  } else {
    const int quick = int((mCopy.flags & kAnalysisQuickInterval) >> kQuickIntervalShift);
    // Relies on R_TODAY to R_YEAR being consecutive: 4 gives R_TODAY + 3, which is R_YTD. A code
    // outside 1 to 5 falls back to R_MONTH.
    SelectRadio(quick >= 1 && quick <= 5 ? std::int16_t(R_TODAY + quick - 1) : std::int16_t(R_MONTH));
  }
  return CForm::Before(parameter);
}

void CAnalSetupSimple::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == B_MORE) SwitchDialog();
  else if (item == B_SEARCH) AskAgain();
  else EditPage(item);
}

void CAnalSetupSimple::After() {
  const Date1904 today = DateToday();
  ReadJobRadio({R_UNBILLED, R_PROCESSED, R_ALL});
  if (mCopy.flags & kAnalysisBasisJobSheet) {
    // Always the last ten years by date, whatever interval the full dialog left.
    SetFlag(kAnalysisNoInterval, false);
    SetFlag(kAnalysisUseDateRange, true);
    mCopy.fromDate = today - kTenYears;
    mCopy.toDate = today;
  } else if (IsSet(R_SELECTION)) {
    // The dates, periods and stored quick choice stay as they were; only this flag changes.
    SetFlag(kAnalysisNoInterval, true);
  } else {
    SetFlag(kAnalysisNoInterval, false);
    for (std::int16_t radio = R_TODAY; radio <= R_YEAR; ++radio)
      if (IsSet(radio)) ApplyQuickInterval(mCopy, radio - R_TODAY + 1, today);
  }
  StoreOutputAndCopy();
  CForm::After();
}
