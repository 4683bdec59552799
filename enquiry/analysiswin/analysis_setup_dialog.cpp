#include "enquiry/analysiswin/analysis_setup_dialog.h"

#include <algorithm>

#include "accounting/periods.h"
#include "controls/popup.h"
#include "enquiry/analysis/analysis_run.h"
#include "enquiry/analysis/context_selection.h"
#include "enquiry/analysiswin/analysis_design.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/spelling.h"
#include "platform/tsv_table.h"
#include "reportwin/data/report_settings_destinations_table.h"
#include "ui/framework/framework_layer.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_device.h"
#include "reportwin/custom_control_panel.h"
#include "reportwin/report_settings_dialog.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

using reportwin_data::kReportSettingsDestinationsTable;

namespace {

std::string Localised(const std::string& text) {
  Str255 p = {0};
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

}  // namespace

void CAnalSetup::Setup(void* parameter) {
  mRequest = static_cast<AnalysisSetupRequest*>(parameter);
  if (!mRequest || !mRequest->settings) return;
  mCopy = *mRequest->settings;
  if (auto* where = dynamic_cast<CPopup*>(GetPane(M_WHERE))) {
    const TsvTable& t = kReportSettingsDestinationsTable;
    for (std::size_t row = 0; row < t.rows; ++row) where->AppendLiteralItem(t.Cell(row, t.Column("text")));
  }
  for (std::int16_t item : {M_FROM, M_TO})
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(item))) FillReportPeriodPopup(*popup);
  if (window) CWindow::SetTitle(window, "Settings for “" + mRequest->name + "”");
}

bool CAnalSetup::Before(void* parameter) {
  if (!mRequest || !mRequest->settings) return false;
  const bool chart = mCopy.arrangement == kArrangementChart;
  const bool jobSheet = (mCopy.flags & kAnalysisBasisJobSheet) != 0;
  SetChecked(C_TITLE, mCopy.printTitle);
  SetChecked(C_DATE, mCopy.printDate);
  SetChecked(C_PAGENUM, mCopy.printPageNumbers);
  SetPopupItem(M_WHERE, ReportSettingsEntry(mCopy.destination));
  // The pickers of page setup and margins and the simple dialog are not offered here.
  for (std::int16_t item : {B_PAGESETUP, B_MARGINS, B_LESS, B_SEARCH}) HideItem(item);

  SetTextString(T_SOURCE, Localised("Source file is: " + AnalysisTableName(mCopy.sourceTable)));
  if (!mCopy.searchExpression.empty()) {
    // The records the preset search finds, as the run will take them.
    Owned<CSelection> found(FindAnalysisSourceRecords(mCopy));
    SetTextString(T_MSG, Localised(std::to_string(found ? found->Count() : 0) + " records found to analyse"));
  } else {
    std::string description;
    Owned<CSelection> context(GetContextSelection(mCopy.sourceTable, &description, true, kSpecifierFoundOrAll, false));
    SetTextString(T_MSG, Localised(description));
  }

  const CPeriods* periods = CPeriods::Installed();
  auto entry = [&](std::int16_t period) {
    return std::int16_t(periods ? std::max(1, periods->HistoryItemForPeriod(period, true)) : 1);
  };
  SetPopupItem(M_FROM, entry(mCopy.fromPeriod));
  SetPopupItem(M_TO, entry(mCopy.toPeriod));
  SetDate(E_FROM, mCopy.fromDate ? mCopy.fromDate : DateToday());
  SetDate(E_TO, mCopy.toDate ? mCopy.toDate : DateToday());

  SetChecked(C_SHOWTRANS, !chart && mCopy.showTransactions);
  if (chart) DisableItem(C_SHOWTRANS);
  SetChecked(C_UNPOSTED, (mCopy.flags & kAnalysisIncludeUnposted) != 0);
  SetChecked(C_NAMES, (mCopy.flags & kAnalysisShowFullNames) != 0);
  if (chart) DisableItem(C_NAMES);
  if (mCopy.sourceTable != kTransactionTable && mCopy.sourceTable != kJobSheetTable) DisableItem(R_SELECTION);
  SelectRadio(mCopy.flags & kAnalysisNoInterval    ? R_SELECTION
              : mCopy.flags & kAnalysisUseDateRange ? R_DATE
                                                    : R_PERIOD);
  ShowInterval();

  if (jobSheet) {
    HideItem(C_UNPOSTED);
    HideItem(T_PROMPT);
    for (std::int16_t item : {T_PROMPTJSE, T_WHICH, R_UNBILLED, R_PROCESSED, R_ALL}) ShowItem(item);
    const bool unbilled = mCopy.flags & kAnalysisIncludeUnbilled, processed = mCopy.flags & kAnalysisIncludeProcessed;
    SelectRadio(unbilled && processed ? R_ALL : processed ? R_PROCESSED : R_UNBILLED);
    SetTextString(C_SHOWTRANS, "Show JS Items");
  } else {
    for (std::int16_t item : {T_PROMPTJSE, T_WHICH, R_UNBILLED, R_PROCESSED, R_ALL}) HideItem(item);
  }
  return CForm::Before(parameter);
}

void CAnalSetup::ShowInterval() {
  const bool periods = IsSet(R_PERIOD), dates = IsSet(R_DATE);
  for (std::int16_t item : {M_FROM, M_TO}) periods ? ShowItem(item) : HideItem(item);
  for (std::int16_t item : {E_FROM, E_TO, T_FROM, T_TO}) dates ? ShowItem(item) : HideItem(item);
}

void CAnalSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case M_FROM:
    case M_TO:
      // The interval never runs backwards: the other end follows.
      if (GetPopupItem(M_TO) < GetPopupItem(M_FROM))
        SetPopupItem(item == M_FROM ? M_TO : M_FROM, GetPopupItem(item));
      break;
    case R_PERIOD:
    case R_SELECTION: ShowInterval(); break;
    case R_DATE:
      ShowInterval();
      SelectItem(E_FROM);
      break;
    default: break;
  }
}

void CAnalSetup::After() {
  mCopy.printTitle = IsSet(C_TITLE);
  mCopy.printDate = IsSet(C_DATE);
  mCopy.printPageNumbers = IsSet(C_PAGENUM);
  mCopy.destination = std::int16_t(ReportSettingsDestination(GetPopupItem(M_WHERE)));
  mCopy.showTransactions = IsSet(C_SHOWTRANS);
  auto flag = [&](std::uint32_t bit, bool on) { mCopy.flags = on ? mCopy.flags | bit : mCopy.flags & ~bit; };
  if (GetPane(C_UNPOSTED)->IsVisible()) flag(kAnalysisIncludeUnposted, IsSet(C_UNPOSTED));
  flag(kAnalysisShowFullNames, IsSet(C_NAMES));
  if (const CPeriods* periods = CPeriods::Installed()) {
    mCopy.fromPeriod = periods->PeriodForHistoryItem(GetPopupItem(M_FROM), true);
    mCopy.toPeriod = periods->PeriodForHistoryItem(GetPopupItem(M_TO), true);
  }
  flag(kAnalysisNoInterval, IsSet(R_SELECTION));
  flag(kAnalysisUseDateRange, !IsSet(R_SELECTION) && IsSet(R_DATE));
  if (mCopy.flags & kAnalysisBasisJobSheet) {
    flag(kAnalysisIncludeUnbilled, !IsSet(R_PROCESSED));
    flag(kAnalysisIncludeProcessed, !IsSet(R_UNBILLED));
  }
  mCopy.fromDate = GetDate(E_FROM);
  mCopy.toDate = GetDate(E_TO);
  *mRequest->settings = mCopy;
  CForm::After();
}

bool RunAnalysisSetupDialog(AnalysisSettings& settings, const std::string& name) {
  if (HeadlessFlag || !gWindowSystem) return true;
  AnalysisSetupRequest request{&settings, name};
  return RunModalFormInCall(new CAnalSetup, kAnalysisSetupForm, &request, nullptr);
}
