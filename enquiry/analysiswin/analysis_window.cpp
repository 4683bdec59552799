/*
 * Drives the window of an analysis document: it loads or creates the settings, keeps the form's
 * items in step with them, runs the analysis into a report and saves the file. Clicks reach
 * ItemHit and menu commands DoCommand, and both lead to the same methods, which change mSettings
 * or mPage and call Modified. ArrangementRules ends in LevelsRules, which ends in ColumnButtons,
 * so a new arrangement passes through all three. The last interval and the list of open windows
 * are shared by the whole process.
 */
#include "enquiry/analysiswin/analysis_window.h"

#include <filesystem>
#include <vector>

#include "books/analysis/analysis_file.h"
#include "books/analysis/analysis_run.h"
#include "books/analysis/context_selection.h"
#include "controls/goto_page.h"
#include "controls/scroll_pane.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "enquiry/analysiswin/analysis_pane.h"
#include "enquiry/analysiswin/analysis_setup_dialog.h"
#include "enquiry/analysiswin/analysis_source_ask.h"
#include "enquiry/analysiswin/analysis_source_setup.h"
#include "enquiry/analysiswin/new_analysis_dialog.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/toolbox.h"
#include "dialogs/calculation_dialog.h"
#include "dialogs/find_advanced.h"
#include "dialogs/list_pane.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/plugin_install.h"
#include "reports/report_device.h"
#include "reports/run/report_run.h"
#include "reports/run/report_signatures.h"
#include "dialogs/report_preferences_request.h"
#include "dialogs/signing_request.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/plugin_folders.h"
#include "storage/schema.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kSaveCommand = 5, kSaveAsCommand = 6, kSigningCommand = 111, kDeleteCommand = 3010, kAppendColumnCommand = 30702,
                       kSettingsCommand = 30704, kHelpTextCommand = 30705, kMarginsCommand = 30706;
constexpr char kSignInCustomReports[] =
    "You should save this report into Brantovale Custom Plug-Ins/Reports in order to sign it";
constexpr FourCharCode kAnalysisFileType = MakeFourCharCode("ADF_");
constexpr char kChartKinds[] = {'L', 'C', 'S', 'P'};
constexpr const char* kChartNames[] = {"Line", "Column", "Stacked Column", "Pie"};
constexpr char kNoSearchText[] = "Search for source records when doing analysis";
// Indexed by the arrangement number in the settings, 1 to 4. Slot 0 is only a filler, and Setup
// checks the range before it looks here.
constexpr std::int16_t kArrangementItems[] = {0, CAnalysis::R_LIST, CAnalysis::R_TABLE, CAnalysis::R_LIST2,
                                              CAnalysis::R_CHART};
constexpr std::int16_t kLevelsTotalOnly = 1, kLevelsThree = 4;

// The interval of the last run, which the next run of any analysis starts from (0: none
// remembered).
struct RememberedRange {
  std::int16_t fromPeriod = 0, toPeriod = 0;
  std::uint32_t fromDate = 0, toDate = 0;
};
RememberedRange sRange;
// The analysis windows open now, so that a document opens in one window only.
std::vector<CAnalysis*> sOpen;
// Resetting forgets the windows without deleting them; sOpen does not own what it points to.
const ProcessStateReset kReset([] {
  sRange = RememberedRange();
  sOpen.clear();
});

// True with a local document file or as the client of a server. An analysis can be laid out
// without either, but running it and opening the search editors from the source choice depend on
// this.
bool HasDocument() { return gFileSys != nullptr || DocumentHooks().IsServerClient(); }

std::string TitleOfPath(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Button 1 is the yes button; any other result counts as a no.
bool Ask(const char* message, const char* detail, const char* yes, const char* no) {
  return DoAlert(message, detail, 0, nullptr, yes, no, nullptr, 0) == 1;
}

void Tell(const char* message, const char* detail) {
  DoAlert(message, detail, 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// The Calculation window in its condition kind on an expression over the table's fields;
// true when OK changed it.
bool EditCondition(std::string& expression, std::int16_t table) {
  FieldDialogSpec spec;
  spec.kind = kConditionExpression;
  spec.fields = SearchFieldNames(table);
  spec.names = spec.fields;
  spec.unknownAreErrors = false;
  spec.text = expression;
  if (!RunCalculationDialog(spec)) return false;
  // Cut before the comparison, so an edit that changes only text beyond the limit counts as no
  // change and the caller does not mark the document modified.
  const std::string edited = CutUTF8(spec.text, kAnalysisTextMax);
  if (edited == expression) return false;
  expression = edited;
  return true;
}

}  // namespace

// 'S' gives "Stacked Column". A letter not in the list is shown as "Column", so the label is never
// blank.
std::string AnalysisChartKindName(char kind) {
  for (std::size_t n = 0; n < std::size(kChartKinds); ++n)
    if (kChartKinds[n] == kind) return kChartNames[n];
  return "Column";
}

// ---- Opening ----

CPane* CAnalysis::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  // Only the panorama item gets a scroller with an analysis pane inside; other list items are left
  // to the form.
  if (item != L_PANORAMA) return CForm::InstallListPane(spec, item);
  mScroller = new CScrollPane;
  mScroller->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()),
                      spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  // The bars are made before the interior is read, because the pane below takes its size and
  // position from that interior.
  mScroller->MakeScrollBars(true, true);
  Rect interior;
  mScroller->GetInteriorRect(interior);
  mPane = new CAnalPane;
  mPane->InitPanorama(mScroller, this, std::int16_t(interior.Width()), std::int16_t(interior.Height()), interior.left,
                      interior.top, ELASTIC, ELASTIC);
  mScroller->InstallContent(mPane);
  mPane->SetScrollPane(mScroller);
  mScroller->lineAmount = {20, 18};
  return mScroller;
}

// Fills the settings first, from the file at the opening's path or from a new analysis choice,
// then hands them to the pane and sets the items to match. The window joins sOpen at the very
// start, and Dispose takes it out again.
void CAnalysis::Setup(void* parameter) {
  sOpen.push_back(this);
  const auto* opening = static_cast<const AnalysisWindowOpening*>(parameter);
  if (opening && !opening->path.empty()) {
    mPath = opening->path;
    const OSErr read = LoadAnalysisFile(mPath, mSettings, &mPage);
    if (read != noErr) {
      LogMessage("[ERROR] the analysis document could not be read (%d): %s", int(read), mPath.c_str());
      DoAlert("The analysis could not be opened", mPath.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      // Without settings there is nothing to show, so the pane and the items below are left unset.
      abortOpening = true;
      return;
    }
    modified = false;
    if (window) CWindow::SetTitle(window, TitleOfPath(mPath));
  } else {
    mSettings = NewAnalysisSettings(opening ? opening->choice : RememberedNewAnalysisChoice());
    // A new analysis exists in no file yet, so it counts as changed from the start and closing it
    // saves it.
    modified = true;
  }
  CheckPrintersAvailable(mPage.record);
  SetTextString(T_SOURCEFILE, AnalysisTableName(mSettings.sourceTable));
  SetTextString(T_BASIS, AnalysisBasisName(mSettings.flags));
  if (mPane) {
    // The pane is given the address of mSettings, not a copy, so it works on the same settings as
    // the items do.
    mPane->InitAnalPane(this, &mSettings);
    mPane->BecomeTarget();
  }
  SetPopupItem(M_LEVELS, std::int16_t(mSettings.levelCount + 1));
  // A number outside 1 to 4 opens as the report arrangement.
  const std::int16_t arrangement = mSettings.arrangement >= 1 && mSettings.arrangement <= 4
                                       ? kArrangementItems[mSettings.arrangement]
                                       : R_LIST2;
  SelectRadio(arrangement);
  SetTextString(L_SICN4, AnalysisChartKindName(mSettings.chartKind));
  // ArrangementRules calls Modified, but setting up the items is no change by the user, so the
  // mark is put back afterwards.
  const bool wasModified = modified;
  ArrangementRules(arrangement);
  modified = wasModified;
  SetChecked(C_NOGT, (mSettings.flags & kAnalysisNoGrandTotal) != 0);
  SetChecked(C_PAGEBRKS, (mSettings.flags & kAnalysisPageBreaks) != 0);
  // A ledger analysis cannot take the records in view, so below it gets the search radio even
  // while its search is empty.
  if (mSettings.sourceTable == kLedgerTable) DisableItem(R_USEHILITE);
  if (!mSettings.searchExpression.empty() || mSettings.sourceTable == kLedgerTable)
    SelectRadio(IsAskingSearch(mSettings.searchExpression) ? R_USEASK : R_USESEARCH);
  else
    SelectRadio(R_USEHILITE);
  if (mSettings.sourceTable == kTransactionTable) {
    DisableItem(R_IN);
    DisableItem(R_EX);
    // With its two single choices disabled a transaction analysis takes both sides, and setting
    // both flags here makes the lines below select R_BOTH.
    mSettings.flags |= kAnalysisIncludeIncome | kAnalysisIncludeOutgoings;
  }
  const bool income = mSettings.flags & kAnalysisIncludeIncome, outgoings = mSettings.flags & kAnalysisIncludeOutgoings;
  SelectRadio(income && outgoings ? R_BOTH : income ? R_IN : R_EX);
  SetChecked(C_FILTER, !mSettings.filterExpression.empty());
  if (IsSet(C_FILTER)) EnableItem(B_FILTER2);
  else DisableItem(B_FILTER2);
  // Only the labels change for a job sheet; the radios still stand for the same two flags.
  if (mSettings.flags & kAnalysisBasisJobSheet) {
    SetTextString(R_IN, "Incoming");
    SetTextString(R_EX, "Outgoings");
    SetTextString(R_BOTH, "In - Out");
  }
  if (HasDocument()) EnableItem(B_PRINT);
  else DisableItem(B_PRINT);
  LevelsRules();
  ShowScale();
  // Reads the source radio and so must come after the selection made above.
  ShowContext();
}

// A scale outside 25 to 400, such as 0, is shown as 100 while mPage keeps its own number.
// DoAnalysis applies the same limits when it prints.
void CAnalysis::ShowScale() { SetTextString(B_MARGINS, std::to_string(mPage.scale >= 25 && mPage.scale <= 400 ? mPage.scale : 100)); }

// The form's Before clears the modified mark; a new analysis keeps it.
bool CAnalysis::Before(void* parameter) {
  const bool wasModified = modified;
  const bool opened = CForm::Before(parameter);
  modified = wasModified;
  return opened;
}

void CAnalysis::Dispose() {
  // Done first, while the pane and the settings it points to still exist.
  if (mPane) mPane->FinishTitle();
  // Without this OpenAnalysisWindow could find and return a window that is gone.
  std::erase(sOpen, this);
  CForm::Dispose();
}

// ---- Rules ----

void CAnalysis::Modified() { modified = true; }

// The states come from AnalysisButtons, which UpdateMenus asks too, so the buttons and the menu
// commands for columns agree.
void CAnalysis::ColumnButtons() {
  const AnalysisButtonStates states = AnalysisButtons(mSettings);
  if (states.addColumn) EnableItem(B_ADD);
  else DisableItem(B_ADD);
  if (states.removeColumn) EnableItem(B_REMOVE);
  else DisableItem(B_REMOVE);
}

// Brings the items that depend on the number of levels into line with mSettings. It must be called
// after levelCount changes, as it reads the count and does not set it.
void CAnalysis::LevelsRules() {
  const AnalysisButtonStates states = AnalysisButtons(mSettings);
  if (states.table) EnableItem(R_TABLE);
  else DisableItem(R_TABLE);
  if (states.chart) EnableItem(R_CHART);
  else DisableItem(R_CHART);
  if (mSettings.levelCount > 1) {
    EnableItem(C_NOGT);
    EnableItem(C_PAGEBRKS);
  } else {
    for (std::int16_t item : {C_NOGT, C_PAGEBRKS}) {
      // SetChecked alters only the box. The ItemHit after it clears the flag in mSettings, and
      // marks the document modified only if that flag was set.
      SetChecked(item, false);
      ItemHit(item);
      DisableItem(item);
    }
  }
  if (mPane) mPane->UpdateSize();
  ColumnButtons();
}

// Takes the radio's item number, stores the arrangement it stands for and then adjusts the items
// and the levels to it. It marks the document modified each time, which Setup undoes.
void CAnalysis::ArrangementRules(std::int16_t item) {
  const bool report = item == R_LIST2, chart = item == R_CHART;
  for (std::int16_t box : {C_NOGT, C_PAGEBRKS}) {
    if (report) ShowItem(box);
    else {
      HideItem(box);
      SetChecked(box, false);
    }
  }
  if (chart) EnableItem(L_SICN4);
  else DisableItem(L_SICN4);
  Modified();
  mSettings.arrangement = item == R_LIST ? kArrangementList : report ? kArrangementReport
                          : item == R_TABLE ? kArrangementTable : kArrangementChart;
  // Called before the levels can change, so that a title being edited is finished against the old
  // layout.
  if (mPane) mPane->FinishTitle();
  // If the new arrangement cannot show the present number of levels, the settings take the nearest
  // count this returns and the popup follows.
  const int levels = LevelsForArrangement(mSettings.arrangement, mSettings.levelCount);
  if (levels != mSettings.levelCount) {
    SetAnalysisLevelCount(mSettings, levels);
    SetPopupItem(M_LEVELS, std::int16_t(levels + 1));
  }
  // The levels popup offers what the arrangement can show.
  if (auto* popup = GetPane(M_LEVELS)) {
    (void)popup;
    const AnalysisButtonStates states = AnalysisButtons(mSettings);
    // A leading "(" disables a menu line: "(Total Only;One;Two;(Three" leaves One and Two to
    // choose. The count was adjusted above, so the line selected next is an allowed one.
    SetPopupText(M_LEVELS, std::string(states.totalOnly ? "" : "(") + "Total Only;One;Two;" +
                               (states.threeLevels ? "" : "(") + "Three");
    SetPopupItem(M_LEVELS, std::int16_t(mSettings.levelCount + 1));
  }
  LevelsRules();
}

void CAnalysis::SourceChoice(std::int16_t item) {
  // The radio is not stored by itself: an empty search is what stands for the records in view, and
  // Setup reads it that way.
  if (item == R_USEHILITE) mSettings.searchExpression.clear();
  Modified();
  ShowContext();
  // Choosing a preset or an asked search opens its editor at once.
  if (item != R_USEHILITE && HasDocument()) ItemHit(B_FILTER);
}

// Opens the editor that fits the source radio: field, comparison and prompt for an asking search,
// the condition window for a preset one. With the records in view selected there is no search to
// edit.
void CAnalysis::SpecifySearch() {
  if (IsSet(R_USEHILITE)) return;
  if (IsSet(R_USEASK)) {
    // An asking search is a field, a comparison and the prompt for the value.
    const std::string prompt = mSettings.promptText, search = mSettings.searchExpression;
    if (RunAnalysisSearchSetup(mSettings.promptText, mSettings.searchExpression, mSettings.sourceTable) &&
        (prompt != mSettings.promptText || search != mSettings.searchExpression)) {
      // The old answer belonged to the old search, so it is dropped and the value counts as not
      // yet asked.
      mSettings.askedValue.clear();
      mAsked = false;
      Modified();
    }
  } else if (EditCondition(mSettings.searchExpression, mSettings.sourceTable)) {
    Modified();
  }
  // An asked search ends in "?": the window follows what the expression now is.
  if (!mSettings.searchExpression.empty())
    SelectRadio(IsAskingSearch(mSettings.searchExpression) ? R_USEASK : R_USESEARCH);
  ShowContext();
}

void CAnalysis::SpecifyFilter() {
  // The filter is over the fields of the basis table, while the search above is over those of the
  // source table.
  if (EditCondition(mSettings.filterExpression, AnalysisBasisTable(mSettings.flags))) Modified();
  if (mSettings.filterExpression.empty()) {
    // Ticking the box opens this editor at once, so cancelling with no expression unticks the box
    // again.
    SetChecked(C_FILTER, false);
    DisableItem(B_FILTER2);
  }
}

void CAnalysis::PageSetup() {
  if (AskAnalysisPageSetup(mPage)) Modified();
  ShowScale();
}

void CAnalysis::EditMargins() {
  // Kept with the file: closing without saving asks first.
  if (EditAnalysisPageMargins(mPage)) Modified();
  ShowScale();
}

void CAnalysis::EditHelpText() {
  HelpTextRecord record;
  record.text = mPage.helpText.value_or("");
  // An empty selection at the end puts the insertion point after the existing text.
  record.selectionStart = record.selectionEnd = std::int32_t(record.text.size());
  record.version = mPage.version;
  // The "::" is needed to reach the global function; without it the name means this method, which
  // takes no record.
  if (!::EditHelpText(record)) return;
  // Stored only on OK, so a cancelled edit leaves a page that had no help text without one.
  mPage.helpText = record.text;
  mPage.version = record.version;
  Modified();
}

// Works through its conditions in order: user access control, the signing privilege, the Custom
// Reports folder, a saved document and a document inside that folder. The signing window opens
// only when all of them hold; otherwise the user is told or offered a save.
void CAnalysis::Signing() {
  if (!gGlobal || !gGlobal->Boolean(kBooleanMultiUserPasswords)) {
    Tell("User access control required",
         "You need to set up users using Users & Security before you can sign forms and reports for specific users");
    return;
  }
  if (!CheckPrivilege(kSigningPrivilege, false)) return;
  const CFileSpec& folder = PlugInFolderSpec(PlugInFolder::CustomReports);
  if (folder.GetPathString().empty() || !std::filesystem::is_directory(folder.GetPathString())) {
    Tell("There is no Custom Reports folder", kSignInCustomReports);
    return;
  }
  if (mPath.empty()) {
    // Saving ends the command here. The user gives it again to sign the saved document.
    if (Ask("Save Report now?", kSignInCustomReports, "Save As", "Dont' Save As") && EnsureCustomPluginsFolder())
      SaveAs();
    return;
  }
  if (modified) {
    if (!Ask("Do you want to save the changes now?",
             "Report document must be saved into Brantovale Custom Plug-Ins/Reports in order to sign it", "Save",
             "Cancel"))
      return;
    // Signing concerns the file, so it goes on only when the file holds what the window shows.
    if (!Save() || modified) return;
  }
  CFileSpec file;
  file.SetPath(mPath.c_str());
  if (file.IsInsideFolder(folder)) {
    RunSigningWindow();
    return;
  }
  if (Ask("Save into the Custom Reports folder?", kSignInCustomReports, "Save As", "Dont' Save As") &&
      EnsureCustomPluginsFolder())
    SaveAs(true);
}

// ---- Items ----

void CAnalysis::ItemHit(std::int16_t item) {
  // Besides real clicks, LevelsRules, SourceChoice, DoCommand and the filter box call this method
  // to get an item's full effect, so a case must also work when nothing was clicked.
  CForm::ItemHit(item);
  switch (item) {
    case B_PRINT:
      DoAnalysis();
      break;
    case L_PANORAMA:
      Modified();
      break;
    case R_IN:
    case R_EX:
    case R_BOTH:
      // Both flags are cleared and then built up again from the radios; R_BOTH passes both tests
      // and sets the two.
      mSettings.flags &= ~std::uint32_t(kAnalysisIncludeIncome | kAnalysisIncludeOutgoings);
      if (IsSet(R_IN) || IsSet(R_BOTH)) mSettings.flags |= kAnalysisIncludeIncome;
      if (IsSet(R_EX) || IsSet(R_BOTH)) mSettings.flags |= kAnalysisIncludeOutgoings;
      Modified();
      break;
    case M_LEVELS: {
      if (mPane) mPane->FinishTitle();
      if (SetAnalysisLevelCount(mSettings, GetPopupItem(M_LEVELS) - 1)) Modified();
      LevelsRules();
      break;
    }
    case R_LIST:
    case R_TABLE:
    case R_LIST2:
    case R_CHART:
      ArrangementRules(item);
      break;
    case R_USESEARCH:
    case R_USEASK:
    case R_USEHILITE:
      SourceChoice(item);
      break;
    case C_NOGT:
    case C_PAGEBRKS: {
      const std::uint32_t bit = item == C_NOGT ? kAnalysisNoGrandTotal : kAnalysisPageBreaks;
      // Comparing old and new keeps the calls made by LevelsRules from marking an unchanged
      // document as modified.
      const bool before = (mSettings.flags & bit) != 0, now = IsSet(item);
      mSettings.flags = now ? mSettings.flags | bit : mSettings.flags & ~bit;
      // Saved with the document, so the change counts as one.
      if (before != now) Modified();
      break;
    }
    case L_SICN4: {
      Hmenu menu = NewPopupMenu(0);
      AppendMenuItems(menu, "Line;Column;Stacked Column;Pie", true);
      const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(L_SICN4)), 0);
      DisposeMenu(menu);
      // A menu closed without a choice gives 0, which leaves the chart kind as it was.
      if (chosen >= 1 && chosen <= 4) {
        mSettings.chartKind = kChartKinds[chosen - 1];
        SetTextString(L_SICN4, kChartNames[chosen - 1]);
        Modified();
      }
      break;
    }
    case C_FILTER:
      if (IsSet(C_FILTER)) {
        EnableItem(B_FILTER2);
        ItemHit(B_FILTER2);
      } else {
        DisableItem(B_FILTER2);
        // Tested before the clear below, since only dropping an actual filter is a change to the
        // document.
        if (!mSettings.filterExpression.empty()) Modified();
        mSettings.filterExpression.clear();
      }
      break;
    case B_FILTER:
      SpecifySearch();
      break;
    case B_FILTER2:
      SpecifyFilter();
      break;
    case B_PAGESETUP:
      PageSetup();
      break;
    case B_MARGINS:
      EditMargins();
      break;
    case B_HELP:
      EditHelpText();
      break;
    case B_ADD:
    case B_REMOVE:
      if (mPane) mPane->FinishTitle();
      // At a limit the count stays as it is and the document is not marked modified.
      if (ChangeAnalysisColumnCount(mSettings, item == B_ADD ? 1 : -1)) Modified();
      ColumnButtons();
      if (mPane) mPane->UpdateSize();
      break;
    default:
      break;
  }
}

// The context is read again on each activation, because the records in view may have changed while
// another window was in front.
void CAnalysis::Activate() {
  // The window is activated as it is made, before its items exist.
  if (ItemCount() >= X_SEP) ShowContext();
  CForm::Activate();
}

void CAnalysis::ShowContext() {
  if (IsSet(R_USEHILITE) && HasDocument()) {
    std::string description;
    // The selection is made only for its description; the run does not use this one.
    Owned<CSelection> context(GetContextSelection(mSettings.sourceTable, &description, true, kSpecifierFoundOrAll, false));
    SetTextString(T_CONTEXT, description);
  } else {
    SetTextString(T_CONTEXT, kNoSearchText);
  }
  if (HasDocument()) EnableItem(B_PRINT);
  else DisableItem(B_PRINT);
  // The Specify button needs a search to edit, so it is off while the records in view are the
  // source.
  if (HasDocument() && !IsSet(R_USEHILITE)) EnableItem(B_FILTER);
  else DisableItem(B_FILTER);
}

// ---- Running ----

bool CAnalysis::DoAnalysis(std::string* text) {
  // With text null this is a run by the user, with the settings dialog and the chosen destination.
  // With a string, the report goes into it and no dialog is shown. False means that the run was
  // refused, cancelled or failed.
  if (!HasDocument()) return false;
  if (mPane) mPane->FinishTitle();
  if (!CheckControlPrivileges(mSettings.customControls, nullptr)) return false;
  // A document opened from a file runs only when it may be used by this user.
  if (!mPath.empty() && !IsPathSignedForUser(mPath, nullptr, false)) return false;
  const std::string title = window ? CWindow::GetTitle(window) : std::string("Analysis");
  // The settings are confirmed first, starting from the last run's interval (the current
  // period and today before the first); the text destination runs as the settings stand.
  if (!text) {
    // Each of the four values falls back by itself when it is 0.
    mSettings.fromPeriod = sRange.fromPeriod ? sRange.fromPeriod : GetFromPeriod();
    mSettings.toPeriod = sRange.toPeriod ? sRange.toPeriod : GetToPeriod();
    mSettings.fromDate = sRange.fromDate ? sRange.fromDate : DateToday();
    mSettings.toDate = sRange.toDate ? sRange.toDate : DateToday();
    bool pageChanged = false;
    const bool accepted = RunAnalysisSetupDialog(mSettings, title, &mAsked, &mPage, &pageChanged);
    // Handled before the test for acceptance, because a page changed from within the dialog stays
    // changed even if the dialog is then cancelled.
    if (pageChanged) {
      Modified();
      ShowScale();
    }
    if (!accepted) return false;
    sRange = {mSettings.fromPeriod, mSettings.toPeriod, mSettings.fromDate, mSettings.toDate};
  }
  // Kept so that the destination forced for this run does not stay in the settings and get saved
  // with the document.
  const std::int16_t destination = mSettings.destination;
  if (text) mSettings.destination = std::int16_t(kReportTextInMemory);
  else if (mSettings.destination < 1) mSettings.destination = std::int16_t(kReportPreview);
  CReport report;
  // The analysis prints on its own page: the printer, margins and scale kept in its file.
  report.Setup(title.c_str(), &mPage.record, &mPage.margins);
  report.printScale = mPage.scale >= 25 && mPage.scale <= 400 ? mPage.scale : 100;
  if (text) {
    report.textResult = text;
  } else {
    report.printTitle = mSettings.printTitle;
    report.printDate = mSettings.printDate;
    report.printPageNumbers = mSettings.printPageNumbers;
  }
  const bool ran = RunAnalysisToReport(mSettings, report, title);
  // Read before the next line puts the old destination back, which may be below 1 although the run
  // went to the preview.
  const bool preview = mSettings.destination == kReportPreview;
  mSettings.destination = destination;
  if (!ran) return false;
  // The preview takes the scale as a fraction, so 75 is passed as 0.75. A text run, or a report
  // with no spool file, shows nothing.
  if (!text && preview && !report.spoolPath.empty())
    ShowSpoolPreview(report.spoolPath, title, float(report.CurrentScale()) / 100, mPath);
  Modified();
  return true;
}

// ---- Saving ----

bool CAnalysis::SaveTo(const std::string& path) {
  // The path, the title and the modified mark change only after a successful write, so a failed
  // save leaves the document tied to its old file and still modified.
  if (SaveAnalysisFile(mSettings, path, &mPage) != noErr) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  mPath = path;
  modified = false;
  if (window) CWindow::SetTitle(window, TitleOfPath(mPath));
  return true;
}

// A document without a file has to ask for a place first, so this can return false because the
// user cancelled.
bool CAnalysis::Save() {
  if (mPath.empty()) return SaveAs();
  return SaveTo(mPath);
}

bool CAnalysis::SaveAs(bool intoCustomReports) {
  CFileSpec spec;
  Str255 prompt, name;
  StringToPStr("Save Analysis As:", prompt);
  StringToPStr(window ? CWindow::GetTitle(window) : std::string("Untitled Analysis"), name);
  // The dialog starts at the document's own file if it has one, and otherwise, or when signing
  // asks for it, in the Custom Reports folder.
  if (!mPath.empty() && !intoCustomReports) spec.SetPath(mPath.c_str());
  else if (EnsureCustomPluginsFolder()) spec = PlugInFolderSpec(PlugInFolder::CustomReports);
  const FourCharCode types[] = {kAnalysisFileType};
  std::string path = spec.IsEmpty() ? std::string() : spec.GetPathString();
  // Cancelling leaves mPath and the modified mark as they were.
  if (!AskSavePath(path, prompt, name, types, 1)) return false;
  return SaveTo(path);
}

void CAnalysis::After() {
  if (modified) Save();
  CForm::After();
}

// ---- Commands ----

void CAnalysis::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kSaveCommand:
      Save();
      return;
    case kSaveAsCommand:
      SaveAs();
      return;
    case kPrintCommand:
      DoAnalysis();
      return;
    case kDeleteCommand:
      // Sent through ItemHit so that the title is finished and the buttons and pane are updated
      // just as for a click.
      ItemHit(B_REMOVE);
      return;
    case kAppendColumnCommand:
      ItemHit(B_ADD);
      return;
    case kSettingsCommand:
      // The three settings are edited in place, and the result tells whether the document now
      // needs saving.
      if (EditAnalysisPreferences(mSettings.reportSettings, mSettings.customControls, mSettings.transactionFormat))
        Modified();
      return;
    case kPageSetupCommand:
      PageSetup();
      return;
    case kMarginsCommand:
      EditMargins();
      return;
    case kHelpTextCommand:
      EditHelpText();
      return;
    case kSigningCommand:
      Signing();
      return;
    default:
      CForm::DoCommand(command, a, b);
  }
}

// The form's own update runs first and this window's commands are enabled on top of it. Printing
// needs a document, and the column commands follow the same states as the buttons.
void CAnalysis::UpdateMenus() {
  CForm::UpdateMenus();
  if (!gBartender) return;
  gBartender->SetCmdText(kSaveAsCommand, "Save Analysis As...");
  gBartender->SetCmdText(kSaveCommand, "Save Analysis");
  gBartender->EnableMenuCommand(kSaveCommand);
  gBartender->EnableMenuCommand(kSaveAsCommand);
  gBartender->EnableMenuCommand(kSettingsCommand);
  gBartender->EnableMenuCommand(kPageSetupCommand);
  gBartender->EnableMenuCommand(kMarginsCommand);
  gBartender->EnableMenuCommand(kHelpTextCommand);
  if (HasDocument()) gBartender->EnableMenuCommand(kPrintCommand);
  const AnalysisButtonStates states = AnalysisButtons(mSettings);
  if (states.addColumn) gBartender->EnableMenuCommand(kAppendColumnCommand);
  if (states.removeColumn) {
    gBartender->EnableMenuCommand(kDeleteCommand);
    gBartender->SetCmdText(kDeleteCommand, "Delete Last Column");
  }
}

CAnalysis* OpenAnalysisWindow(const AnalysisWindowOpening& opening) {
  if (!gDesktop) return nullptr;
  if (!opening.path.empty()) {
    // Paths are compared as exact strings. A match brings the open window to the front and returns
    // it, so one file is not edited in two places; a new analysis has no path and gets a window of
    // its own each time.
    for (CAnalysis* open : sOpen) {
      if (open->Path() != opening.path) continue;
      if (open->window) gDesktop->SelectWindow(open->window);
      return open;
    }
  }
  auto* analysis = new CAnalysis;
  // InitForm takes a pointer it may write through, so it gets a copy of the caller's const
  // opening.
  AnalysisWindowOpening copy = opening;
  if (!analysis->InitForm(kAnalysisForm, &copy, nullptr)) return nullptr;
  return analysis;
}

bool NewAnalysisCommand() {
  if (!HasDocument()) return false;
  if (!RunNewAnalysisDialog()) return false;
  // The dialog leaves its choice to be read back here, and the empty path makes Setup start a new
  // analysis from it.
  return OpenAnalysisWindow({RememberedNewAnalysisChoice(), {}}) != nullptr;
}
