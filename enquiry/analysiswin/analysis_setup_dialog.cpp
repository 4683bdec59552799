/*
 * Lets the user confirm an analysis's settings in a full or a simple modal dialog before the run.
 * RunAnalysisSetupDialog hands a request to the form; Setup copies the settings, Before shows the
 * copy in the items, and After reads the items back and stores the copy over the caller's
 * settings. Page changes bypass that copy and go straight to the caller's page. Swapping dialogs
 * is an accept plus a shared flag, which makes the run loop flip the stored preference and open
 * the other form on the settings just stored.
 */
#include "enquiry/analysiswin/analysis_setup_dialog.h"

#include <algorithm>

#include "accounting/periods.h"
#include "books/analysis/analysis_run.h"
#include "books/analysis/context_selection.h"
#include "controls/popup.h"
#include "dialogs/history_period_popup.h"
#include "dialogs/margins_window.h"
#include "dialogs/report_destinations.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "enquiry/analysiswin/analysis_design.h"
#include "enquiry/analysiswin/analysis_setup_simple.h"
#include "enquiry/analysiswin/analysis_source_ask.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/spelling.h"
#include "output/printer_chooser.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_device.h"
#include "reports/run/server_report.h"
#include "server/server_client_state.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// The modal call reports only accepted or not, so this static carries the extra fact that the
// accept was meant as a swap. SwitchDialog sets it and RunAnalysisSetupDialog clears and reads it.
bool& SwitchRequested() {
  static bool requested = false;
  return requested;
}

// Points into the global preferences themselves, so a write through it changes them in place. Null
// when the key is not found, has a negative offset or there are no globals; both callers test for
// that.
unsigned char* SimpleSettingsPreference() {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("anSm"));
  return key && key->offset >= 0 && gGlobal ? &gGlobal->Preferences()[key->offset] : nullptr;
}

}  // namespace

bool PreferSimpleAnalysisSettings() {
  const unsigned char* preference = SimpleSettingsPreference();
  return preference && *preference != 0;
}

void SetPreferSimpleAnalysisSettings(bool simple) {
  unsigned char* preference = SimpleSettingsPreference();
  // Compared as on or off, so any non-zero byte already counts as simple and an unchanged choice
  // costs no save.
  if (!preference || (*preference != 0) == simple) return;
  *preference = simple ? 1 : 0;
  SaveGlobalPreferences();
}

void CAnalSetupForm::Setup(void* parameter) {
  mRequest = static_cast<AnalysisSetupRequest*>(parameter);
  if (!mRequest || !mRequest->settings) return;
  // From here the items work on the copy; the caller's settings stay untouched until
  // StoreOutputAndCopy.
  mCopy = *mRequest->settings;
  if (auto* where = dynamic_cast<CPopup*>(GetPane(M_WHERE))) AppendReportDestinations(*where);
  if (window) CWindow::SetTitle(window, "Settings for “" + mRequest->name + "”");
}

bool CAnalSetupForm::ShowOutputAndSource() {
  if (!mRequest || !mRequest->settings) return false;
  SetChecked(C_TITLE, mCopy.printTitle);
  SetChecked(C_DATE, mCopy.printDate);
  SetChecked(C_PAGENUM, mCopy.printPageNumbers);
  SetPopupItem(M_WHERE, ReportSettingsEntry(mCopy.destination));
  for (std::int16_t item : {B_PAGESETUP, B_MARGINS}) mRequest->page ? ShowItem(item) : HideItem(item);

  SetTextString(mItems.source, LocalisedAnalysisText("Source file is: " + AnalysisTableName(mCopy.sourceTable)));
  if (IsAskingSearch(mCopy.searchExpression)) ShowItem(mItems.search);
  else HideItem(mItems.search);
  // A preset search decides the records by itself, so its finds are counted. With no search the
  // context selection is fetched just for its description and released at the end of the block.
  if (!mCopy.searchExpression.empty()) {
    ShowFoundCount();
  } else {
    std::string description;
    Owned<CSelection> context(GetContextSelection(mCopy.sourceTable, &description, true, kSpecifierFoundOrAll, false));
    SetTextString(mItems.message, LocalisedAnalysisText(description));
  }
  return true;
}

void CAnalSetupForm::ShowFoundCount() {
  // The records the preset search finds, as the run will take them.
  Owned<CSelection> found(FindAnalysisSourceRecords(mCopy));
  SetTextString(mItems.message, LocalisedAnalysisText(std::to_string(found ? found->Count() : 0) + " records found to analyse"));
}

void CAnalSetupForm::AskAgain() {
  // The new value goes into the copy, so the count follows it at once while the caller's settings
  // wait for OK.
  if (AskAnalysisValue(mCopy, mSimple)) ShowFoundCount();
}

// The result says whether the item was one of the two page buttons, not whether the page changed:
// a cancelled window or a request without a page still gives true.
bool CAnalSetupForm::EditPage(std::int16_t item) {
  if (item != B_PAGESETUP && item != B_MARGINS) return false;
  if (!mRequest->page) return true;
  if (item == B_PAGESETUP ? AskAnalysisPageSetup(*mRequest->page) : EditAnalysisPageMargins(*mRequest->page))
    mRequest->pageChanged = true;
  return true;
}

// The flag has to be set before the default button is hit, as the run loop looks at it once the
// accepted form has closed.
void CAnalSetupForm::SwitchDialog() {
  SwitchRequested() = true;
  HitDefaultButton();
}

void CAnalSetupForm::SelectJobRadio(JobItems items) {
  const bool unbilled = mCopy.flags & kAnalysisIncludeUnbilled, processed = mCopy.flags & kAnalysisIncludeProcessed;
  // Both flags give the "all" radio, processed alone gives processed, and anything else, including
  // neither flag, falls to unbilled.
  SelectRadio(unbilled && processed ? items.all : processed ? items.processed : items.unbilled);
}

// Each kind is dropped only by the opposite radio. With "all" chosen neither test is set, so both
// flags go on; with unbilled chosen, unbilled stays on and processed goes off. Other analyses keep
// their flags as they are.
void CAnalSetupForm::ReadJobRadio(JobItems items) {
  if (!(mCopy.flags & kAnalysisBasisJobSheet)) return;
  SetFlag(kAnalysisIncludeUnbilled, !IsSet(items.processed));
  SetFlag(kAnalysisIncludeProcessed, !IsSet(items.unbilled));
}

void CAnalSetupForm::SetFlag(std::uint32_t bit, bool on) { mCopy.flags = on ? mCopy.flags | bit : mCopy.flags & ~bit; }

// Replaces the caller's settings whole, so a subclass must put its own items into the copy first.
// Needs a request with settings, which ShowOutputAndSource has checked.
void CAnalSetupForm::StoreOutputAndCopy() {
  mCopy.printTitle = IsSet(C_TITLE);
  mCopy.printDate = IsSet(C_DATE);
  mCopy.printPageNumbers = IsSet(C_PAGENUM);
  mCopy.destination = std::int16_t(ReportSettingsDestination(GetPopupItem(M_WHERE)));
  *mRequest->settings = mCopy;
}

void CAnalSetup::Setup(void* parameter) {
  CAnalSetupForm::Setup(parameter);
  for (std::int16_t item : {M_FROM, M_TO})
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(item))) FillReportPeriodPopup(*popup);
}

bool CAnalSetup::Before(void* parameter) {
  if (!ShowOutputAndSource()) return false;
  const bool chart = mCopy.arrangement == kArrangementChart;
  const bool jobSheet = (mCopy.flags & kAnalysisBasisJobSheet) != 0;

  const CPeriods* periods = CPeriods::Installed();
  auto entry = [&](std::int16_t period) {
    // Menu items count from 1, so a period with no entry, or no periods installed, selects the
    // first one.
    return std::int16_t(periods ? std::max(1, periods->HistoryItemForPeriod(period, true)) : 1);
  };
  SetPopupItem(M_FROM, entry(mCopy.fromPeriod));
  SetPopupItem(M_TO, entry(mCopy.toPeriod));
  // A date of zero is shown as today, and After stores both date fields whichever interval is
  // chosen, so OK replaces the zero.
  SetDate(E_FROM, mCopy.fromDate ? mCopy.fromDate : DateToday());
  SetDate(E_TO, mCopy.toDate ? mCopy.toDate : DateToday());

  // A chart shows the switch off as well as disabled; After reads it back, so OK clears
  // showTransactions for a chart.
  SetChecked(C_SHOWTRANS, !chart && mCopy.showTransactions);
  if (chart) DisableItem(C_SHOWTRANS);
  SetChecked(C_UNPOSTED, (mCopy.flags & kAnalysisIncludeUnposted) != 0);
  SetChecked(C_NAMES, (mCopy.flags & kAnalysisShowFullNames) != 0);
  if (chart) DisableItem(C_NAMES);
  if (mCopy.sourceTable != kTransactionTable && mCopy.sourceTable != kJobSheetTable) DisableItem(R_SELECTION);
  // No interval outranks a date range, and with neither flag the range of periods is chosen.
  // ShowInterval reads these radios, so it must come after.
  SelectRadio(mCopy.flags & kAnalysisNoInterval    ? R_SELECTION
              : mCopy.flags & kAnalysisUseDateRange ? R_DATE
                                                    : R_PERIOD);
  ShowInterval();

  if (jobSheet) {
    HideItem(C_UNPOSTED);
    HideItem(T_PROMPT);
    for (std::int16_t item : {T_PROMPTJSE, T_WHICH, R_UNBILLED, R_PROCESSED, R_ALL}) ShowItem(item);
    SelectJobRadio({R_UNBILLED, R_PROCESSED, R_ALL});
    SetTextString(C_SHOWTRANS, "Show JS Items");
  } else {
    for (std::int16_t item : {T_PROMPTJSE, T_WHICH, R_UNBILLED, R_PROCESSED, R_ALL}) HideItem(item);
  }
  // On a server document the output label says when the analysis's output would go by the
  // server, as a report's does (Shift held turns it round); the analysis itself runs here.
  // The arrow follows the words closely, as the label ends where the destination begins.
  if (IsServerClient() && RunOnServer(std::uint16_t(mCopy.reportSettings)))
    SetTextString(T_OUTPUT, "Output to \xE2\x86\x94");
  return CForm::Before(parameter);
}

// With R_SELECTION chosen both tests are false and all the interval items are hidden.
void CAnalSetup::ShowInterval() {
  const bool periods = IsSet(R_PERIOD), dates = IsSet(R_DATE);
  for (std::int16_t item : {M_FROM, M_TO}) periods ? ShowItem(item) : HideItem(item);
  for (std::int16_t item : {E_FROM, E_TO, T_FROM, T_TO}) dates ? ShowItem(item) : HideItem(item);
}

void CAnalSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    // Menu positions are compared: if From moves to item 8 while To is at 5, To becomes 8; if To
    // moves to 5 while From is at 8, From becomes 5.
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
    case B_SEARCH: AskAgain(); break;
    case B_LESS: SwitchDialog(); break;
    default: EditPage(item); break;
  }
}

void CAnalSetup::After() {
  mCopy.showTransactions = IsSet(C_SHOWTRANS);
  // Before hides this switch for a job sheet analysis, and a hidden switch must not alter the
  // stored flag.
  if (GetPane(C_UNPOSTED)->IsVisible()) SetFlag(kAnalysisIncludeUnposted, IsSet(C_UNPOSTED));
  SetFlag(kAnalysisShowFullNames, IsSet(C_NAMES));
  // Without installed periods the menus mean nothing, so the periods already in the copy are kept.
  if (const CPeriods* periods = CPeriods::Installed()) {
    mCopy.fromPeriod = periods->PeriodForHistoryItem(GetPopupItem(M_FROM), true);
    mCopy.toPeriod = periods->PeriodForHistoryItem(GetPopupItem(M_TO), true);
  }
  SetFlag(kAnalysisNoInterval, IsSet(R_SELECTION));
  // Kept exclusive of the no-interval flag, so at most one of the two is set after OK.
  SetFlag(kAnalysisUseDateRange, !IsSet(R_SELECTION) && IsSet(R_DATE));
  ReadJobRadio({R_UNBILLED, R_PROCESSED, R_ALL});
  mCopy.fromDate = GetDate(E_FROM);
  mCopy.toDate = GetDate(E_TO);
  // Last of the reads: anything put into the copy after this would not reach the caller.
  StoreOutputAndCopy();
  CForm::After();
}

bool AskAnalysisPageSetup(AnalysisPage& page) {
  CheckPrintersAvailable(page.record);
  return AskPageSetup(page.record);
}

bool EditAnalysisPageMargins(AnalysisPage& page) {
  CheckPrintersAvailable(page.record);
  // The window edits a local set of margins, so Cancel leaves the page as it was.
  PageMargins margins = PageMarginsOf(page.record, page.margins, page.scale);
  if (!EditPageMargins(margins)) return false;
  page.record = margins.record;
  page.margins = margins.margins;
  page.scale = margins.scale;
  return true;
}

bool RunAnalysisSetupDialog(AnalysisSettings& settings, const std::string& name, bool* asked, AnalysisPage* page,
                            bool* pageChanged) {
  // With nobody to ask, the settings count as accepted unchanged.
  if (HeadlessFlag || !gWindowSystem) return true;
  // An asking search has its value before the records it finds are counted.
  if (IsAskingSearch(settings.searchExpression) && !(asked && *asked)) {
    // This first value is written straight into the caller's settings, and Cancel here ends the
    // run before a form opens. When asked is null, nothing remembers the answer and every call
    // asks.
    if (!AskAnalysisValue(settings, PreferSimpleAnalysisSettings())) return false;
    if (asked) *asked = true;
  }
  AnalysisSetupRequest request{&settings, name, page};
  // Page changes stand whatever the answer: they were made in their own windows.
  struct PageChanged {
    AnalysisSetupRequest& request;
    bool* changed;
    // Runs on every return from the loop. It only ever sets the caller's flag, so the caller must
    // start it at false.
    ~PageChanged() {
      if (changed && request.pageChanged) *changed = true;
    }
  } reportPage{request, pageChanged};
  for (;;) {
    SwitchRequested() = false;
    const bool simple = PreferSimpleAnalysisSettings();
    const bool accepted =
        simple ? RunModalFormInCall(new CAnalSetupSimple, kAnalysisSimpleSetupForm, &request, nullptr)
               : RunModalFormInCall(new CAnalSetup, kAnalysisSetupForm, &request, nullptr);
    // Cancel ends the loop even after a swap. On a swap the accepted form has already stored its
    // choices, and the next form's Setup copies them from the same request.
    if (!accepted || !SwitchRequested()) return accepted;
    SwitchRequested() = false;
    // The next pass reads the preference again, so flipping it is what opens the other form.
    SetPreferSimpleAnalysisSettings(!simple);
  }
}
