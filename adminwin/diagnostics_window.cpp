/*
 * Runs the document's integrity checks from a modal window and shows their findings as they come.
 * Start reaches Run, which hands the window itself to each check as its feedback: Log gathers
 * lines in mPending, FlushReport moves them to the report field, and SetProgress draws the current
 * bar and handles waiting events, which is how a click on Stop can set mCancel in the middle of a
 * check. Repairs are offered from a menu built from the window's present state.
 */
#include "adminwin/diagnostics_window.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>

#include "accounting/gst_stamp_repair.h"
#include "admin/database_structure_checks.h"
#include "admin/diagnostic.h"
#include "admin/document_diagnostics.h"
#include "admin/ledger_integrity_check.h"
#include "admin/tech_support_lock.h"
#include "admin/transaction_integrity_check.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/progress_window.h"
#include "controls/static_text.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/global_stamps.h"
#include "documents/upgrade_on_open.h"
#include "foundation/app_flags.h"
#include "foundation/blob_list.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "platform/window/window_system.h"
#include "server/server_client_state.h"
#include "shell/program_version.h"
#include "storage/file_system.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"

namespace {

constexpr std::size_t kBatchBytes = 65536;
constexpr std::int32_t kReportLimit = 10000000;
// WM_APP messages begin at 0x8000, so one of those waiting alone does not make SetProgress take an
// event.
constexpr std::uint32_t kLastUserMessage = 0x7FFF;  // the messages a running check lets through
constexpr std::uint32_t kVisibleStepTicks = 1, kOtherStepTicks = 5;
const char kDashes[] = "-----------------------------------------------------";  // 53

std::string Now() {
  const std::time_t now = std::time(nullptr);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  return text;
}

std::uint32_t NowTicks() { return gWindowSystem ? gWindowSystem->TickCount() : 0; }

// Only button 1, the one labelled yes, counts as consent.
bool Ask(const char* message, const char* detail, const char* yes, const char* no) {
  return DoAlert(message, detail, 0, nullptr, yes, no, nullptr, 0) == 1;
}

void Tell(const char* message, const char* detail) {
  DoAlert(message, detail, 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// Whether a modifier key is held by the user at a window (never in a headless run).
bool Held(int key) { return !HeadlessFlag && CurrentUIPort().KeyIsDown(key); }

// The document's identity made anew; only a local document's can be.
void ResetDocumentUUID() {
  if (!DiagnosticsHaveLocalFile()) {
    Tell("Need local document access", "This document is remote");
    return;
  }
  Str255 uuid;
  // gGlobal is set here, because RepairEntries offers this entry only when it is.
  MakeGuidString(uuid);
  gGlobal->SetText("documentUUID", PStrToString(uuid));
  Tell("documentUUID reset", "");
}

// Removes every resource of those types from the document's resource list.
void RemoveSettings(std::initializer_list<FourCharCode> types) {
  if (!CurrentDocumentFile || !CurrentDocumentFile->resourceMap) return;
  for (FourCharCode type : types) CurrentDocumentFile->resourceMap->RemoveAllOfType(type);
}

// The mark of the support lock's entry (T_AUTH): a dot that answers a click.
class CAuthMark : public CXStaticText {
 public:
  // The click is passed to the owning form as a hit on this item, so the support lock is handled
  // in ItemHit like any button.
  bool DoClick(Point, const CMachineEvent&) override {
    if (auto* form = dynamic_cast<CForm*>(supervisor)) form->ItemHit(itemNumber);
    return true;
  }
};

}  // namespace

// Run passes *gFileSys to the block and index checks only when this holds; a server connection
// rules them out even if gFileSys is set.
bool DiagnosticsHaveLocalFile() { return gFileSys != nullptr && !IsConnectedToServer(); }

CPane* CDiagnosticsWindow::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == T_AUTH) {
    // The spec is const, so the dot goes into a copy that keeps the item's other settings.
    FormItemSpec dot = spec;
    dot.text = "·";
    auto* mark = new CAuthMark;
    mark->InitFromItem(window, *this, dot, item);
    mark->wantsClicks = true;
    return mark;
  }
  if (item != L_FSBAR && item != L_IXBAR && item != L_ACCBAR && item != L_TRNBAR) return CForm::InstallListPane(spec, item);
  auto* bar = new CProgressPane;
  bar->InitBar(window, this, spec.bounds);
  bar->maximum = 100;
  // A new bar is current only for the moment; FollowBox and RunCheck choose the right one later.
  mBar = bar;
  return bar;
}

CProgressPane* CDiagnosticsWindow::Bar(std::int16_t item) const { return dynamic_cast<CProgressPane*>(GetPane(item)); }

bool CDiagnosticsWindow::Before(void* parameter) {
  mReindex = static_cast<bool*>(parameter);
  // The report: read-only, as long as the checks write.
  LimitField(*this, L_ERRS, kReportLimit, kEditReadOnly);
  if (HeadlessFlag || !CurrentUIPort().KeyIsDown(kKeyControl)) HideItem(C_VERBOSE);
  if (DiagnosticsHaveLocalFile()) {
    SetChecked(C_FSCHECK, true);
    SetChecked(C_IXCHECK, true);
  } else {
    DisableItem(C_FSCHECK);
    DisableItem(C_IXCHECK);
  }
  SetChecked(C_ACCCHECK, true);
  SetChecked(C_TRNCHECK, true);
  // This follows the ticking above, since FollowBox reads each box to enable or dim its bar and to
  // turn Start on.
  for (std::int16_t box : {C_FSCHECK, C_IXCHECK, C_TRNCHECK, C_ACCCHECK}) FollowBox(box);
  HideItem(B_STOP);
  // Stays hidden until the support lock is passed in ItemHit.
  HideItem(C_FORCE);
  // A read-only document gets neither the repairs nor the lock: ItemHit tests that T_AUTH is
  // visible before it asks for authentication.
  if (readOnly || DocumentHooks().IsReadOnly()) {
    HideItem(B_ACTION);
    HideItem(T_AUTH);
  }
  return CForm::Before(parameter);
}

// Makes the box's bar the current one and sets it back to 0 of 100, whether the box was ticked or
// unticked. Start is only turned on here; turning it off is left to ShowRunning.
void CDiagnosticsWindow::FollowBox(std::int16_t box) {
  const std::int16_t bar = box == C_FSCHECK ? L_FSBAR : box == C_IXCHECK ? L_IXBAR : box == C_ACCCHECK ? L_ACCBAR : L_TRNBAR;
  IsSet(box) ? EnableItem(bar) : DisableItem(bar);
  mBar = Bar(bar);
  if (mBar) {
    mBar->maximum = 100;
    mBar->SetValue(0);
  }
  if (IsSet(box)) EnableItem(B_OK);
}

void CDiagnosticsWindow::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case C_FSCHECK:
    case C_IXCHECK:
    case C_ACCCHECK:
    case C_TRNCHECK: FollowBox(item); break;
    case B_OK:
      // Run does not clear an earlier Stop itself, and with mCancel still set RunCheck would skip
      // every check.
      mCancel = false;
      verbose = IsSet(C_VERBOSE);
      Run();
      break;
    case B_STOP: mCancel = true; break;
    case B_PRINT: DoCommand(kPrintCommand); break;
    case B_CLOSE: CForm::CancelAndClose(); break;
    case T_AUTH:
      if (GetPane(T_AUTH)->IsVisible() && RequireTechSupportAuth()) {
        ShowItem(C_FORCE);
        authenticated = true;
        Log("Authenticated: Repair options available. Please follow instructions from Technical Support very carefully.");
        FlushReport();
        if (Held(kKeyShift) && Ask("Fix v2 -> v4 conversion?", "", "Yes", "No")) {
          // The object lives to the closing brace, so the whole upgrade runs within its scope.
          StSessionTransaction special(kTransSpecialOperation);
          UpgradeDocumentOnOpen(13);
        }
      }
      break;
    case B_ACTION: {
      const std::vector<RepairEntry> entries = RepairEntries();
      std::string items;
      // Titles are joined by semicolons, so one containing a semicolon would put the menu
      // positions out of step with the entries.
      for (const RepairEntry& entry : entries) items += (items.empty() ? "" : ";") + entry.title;
      const Hmenu menu = NewPopupMenu(0);
      AppendMenuItemsFromString(menu, items);
      const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(B_ACTION)), 0);
      DisposeMenu(menu);
      // The menu counts from 1 and the vector from 0: choice 2 runs entries[1], and a choice of 0
      // runs nothing.
      if (chosen >= 1 && chosen <= static_cast<std::int16_t>(entries.size())) entries[std::size_t(chosen - 1)].run();
      break;
    }
    // ShowRunning leaves this box alone, so the setting can change during a run, when SetProgress
    // lets the click through.
    case C_VERBOSE: verbose = IsSet(C_VERBOSE); break;
    default: break;
  }
}

void CDiagnosticsWindow::HitDefaultButton() {
  // B_OK is hidden while checks run, so a Return handled inside SetProgress cannot start a second
  // run within the first.
  if (const CPane* start = GetPane(B_OK); !start || !start->active || !start->IsVisible()) return;
  ItemHit(B_OK);
}

// The order of the entries is the order of the menu. The lambdas that capture this may only be run
// while the window exists.
std::vector<RepairEntry> CDiagnosticsWindow::RepairEntries() {
  std::vector<RepairEntry> entries;
  const bool local = DiagnosticsHaveLocalFile();
  if (local) {
    entries.push_back({"Reindex...", [this] {
                         if (!Ask("Are you sure you want to reindex the file?",
                                  "To reindex, I have to close the document and reopen it. Continue?", "Reindex",
                                  "Cancel"))
                           return;
                         // Only the caller's flag is set before closing; the caller of
                         // RunDiagnosticsWindow acts on it once the modal run has ended.
                         if (mReindex) *mReindex = true;
                         ItemHit(B_CLOSE);
                       }});
  }
  entries.push_back({"Clear print settings...", [] {
                       if (Ask("Remove all printer settings from this file?", "", "Remove", "Don't Remove"))
                         RemoveSettings({MakeFourCharCode("PREC"), MakeFourCharCode("DOCI"), MakeFourCharCode("MPPa")});
                     }});
  if (local) {
    entries.push_back({"Convert to UTF8...", [this] {
                         // This work does not go through ShowRunning, so the buttons that start
                         // checks, close the window or open the menu are hidden here until it is
                         // done.
                         for (std::int16_t item : {B_OK, B_CLOSE, B_ACTION}) HideItem(item);
                         CDiagnostic::ConvertToUTF8(*this);
                         FlushReport();
                         for (std::int16_t item : {B_OK, B_CLOSE, B_ACTION}) ShowItem(item);
                       }});
  }
  // Only the settings: the document's scripts and windows live in the same list.
  entries.push_back({"Clear all settings...", [] {
                       if (Ask("Remove ALL settings from this file?",
                               "This includes all window positions, page setups, logo, custom columns, preferred sort "
                               "order etc.",
                               "Remove", "Don't Remove"))
                         RemoveSettings({MakeFourCharCode("RECT"), MakeFourCharCode("WPLC"), MakeFourCharCode("PREC"),
                                         MakeFourCharCode("DOCI"), MakeFourCharCode("MPPa")});
                     }});
  entries.push_back({"Fix Inexact Zero Stock Quantities...", [this] {
                       CDiagnostic::FixZeroStock(*this);
                       FlushReport();
                     }});
  if (gGlobal && gGlobal->Text("documentSublocale") == "QC" && CDiagnostic::QSTRepairApplies()) {
    entries.push_back({"Repair Q tax code type", [this] {
                         CDiagnostic::FixQSTCode(*this);
                         FlushReport();
                       }});
  }
  // Set by the support lock in ItemHit; nothing in this window clears it, so these entries stay on
  // offer until it closes.
  if (authenticated) {
    entries.push_back({"Check and fix mis-finalised GST...", [] { FixBrokenVH7GST(); }});
    entries.push_back({"Check and fix PL End of Year Roll Over...", [this] {
                         if (!Ask("Check and fix PL End of Year Roll Over?", "", "Yes", "No")) return;
                         CDiagnostic::CheckYearEndRollover(*this);
                         FlushReport();
                       }});
    entries.push_back({"Check and fix Serial Inventory...", [this] {
                         if (!Ask("Check and fix Serial Inventory?", "", "Yes", "No")) return;
                         CDiagnostic::FixSerialQuantities(*this);
                         FlushReport();
                       }});
    entries.push_back({"Fix invoice completion...", [] { CDiagnostic::MarkPaidInvoicesComplete(); }});
    // A fixed-date document (the sample and its copies) keeps its identity.
    if (gGlobal && gGlobal->Long(kLongFixedDateMarker) == 0)
      entries.push_back({"Reset Doc UUID...", [] { ResetDocumentUUID(); }});
    // The key must be down while the list is being built, that is, when the menu button is hit;
    // pressing it with the menu open adds nothing.
    if (Held(kKeyShift)) {
      entries.push_back({"Transmogrify Product Codes", [] { CDiagnostic::RecodeProducts(); }});
      entries.push_back({"Transmogrify Job Codes", [] { CDiagnostic::RecodeJobs(); }});
    }
    if (Held(kKeyControl)) entries.push_back({"Install Debug menu", [] { EnterDebugMode(); }});
  }
  if (deltaSystemTypeFound) {
    entries.push_back({"Clear delta system types", [this] {
                         Log(FormatLine("Cleared the System of %d delta ledgers", int(CDiagnostic::ClearDeltaSystemTypes())));
                         FlushReport();
                       }});
  }
  return entries;
}

// Switches between the running and the idle state. SetProgress handles events in the middle of a
// check, so while running, Close, Print, the repair menu, the lock and the check boxes are off;
// otherwise a click could close the window or change the ticks under a check.
void CDiagnosticsWindow::ShowRunning(bool running) {
  running ? HideItem(B_OK) : ShowItem(B_OK);
  running ? ShowItem(B_STOP) : HideItem(B_STOP);
  running ? EnableItem(B_STOP) : DisableItem(B_STOP);
  for (std::int16_t item : {B_CLOSE, B_PRINT, B_ACTION, C_ACCCHECK, C_TRNCHECK, T_AUTH})
    running ? DisableItem(item) : EnableItem(item);
  // These two come back after a run only for a local document.
  for (std::int16_t item : {C_FSCHECK, C_IXCHECK})
    running || !DiagnosticsHaveLocalFile() ? DisableItem(item) : EnableItem(item);
  if (running) return;
  for (std::int16_t bar : {L_FSBAR, L_IXBAR, L_ACCBAR, L_TRNBAR}) DisableItem(bar);
  // Start returns only if some box is still ticked: not after a full local run, but after a Stop
  // that left checks undone.
  bool any = false;
  for (std::int16_t box : {C_FSCHECK, C_IXCHECK, C_ACCCHECK, C_TRNCHECK}) any |= IsSet(box);
  any ? EnableItem(B_OK) : DisableItem(B_OK);
}

// Runs one ticked check and unticks it, even if Stop ended it early. Checks skipped because of
// Stop keep their ticks, so the next Start takes up the rest: after a Stop during the index check,
// the block and index boxes are clear while the ledger and transaction boxes are still ticked.
void CDiagnosticsWindow::RunCheck(std::int16_t box, const char* heading, const std::function<void()>& check) {
  if (!IsSet(box) || mCancel) return;
  Log(heading);
  // This relies on each bar directly following its box in Item: C_TRNCHECK is 12 and L_TRNBAR 13.
  // A new item must not come between such a pair.
  mBar = Bar(static_cast<std::int16_t>(box + 1));
  RunDiagnosticCheck(*this, heading, check);
  SetChecked(box, false);
  DisableItem(static_cast<std::int16_t>(box + 1));
}

void CDiagnosticsWindow::Run() {
  ShowRunning(true);
  Log(FormatLine("Diagnostic run started: %s", Now().c_str()));
  Log(kDashes);
  Log(FormatLine("^4 version: %s", ProgramVersionText()));
  Log(FormatLine("Diagnosing document: %s", GetDocumentDisplayName(false).c_str()));
  Log("");
  CFileSys* file = DiagnosticsHaveLocalFile() ? gFileSys : nullptr;
  if (file) {
    RunCheck(C_FSCHECK, "File system integrity...", [&] { WalkBlocks(*this, *file); });
    RunCheck(C_IXCHECK, "Index integrity...", [&] { CheckIndexes(*this, *file); });
  }
  // Read once per run, before the ledger check; a click on C_FORCE during the run counts only for
  // the next one.
  forceBalances = IsSet(C_FORCE);
  RunCheck(C_ACCCHECK, "Ledger integrity...", [&] { CheckChartStructure(*this); });
  if (IsSet(C_TRNCHECK) && !mCancel) {
    RunCheck(C_TRNCHECK, "Transaction integrity...", [&] {
      // The repost question depends on balanceErrors, so it comes after the cross-check. Being in
      // the same lambda, a repost still has the transaction bar as its current bar.
      CrossCheckTransactions(*this);
      // A repost only for support staff, and only when asked.
      if (balanceErrors > 0 && authenticated &&
          Ask("Fix account balances?", "Repost transactions in all open periods to GL", "Yes", "No"))
        CDiagnostic::RepostAll(*this);
    });
  }
  ShowRunning(false);
  Log(kDashes);
  Log(Now());
  Log("");
  // With batching on, the last lines may still be in mPending.
  FlushReport();
}

// The line goes through a Str255 for LocaliseSpelling, and a Pascal string's length byte allows at
// most 255 bytes, so a longer line loses its end. Without batching each line is flushed at once;
// with it, lines wait until more than 65536 bytes are pending or something else flushes.
void CDiagnosticsWindow::Log(std::string_view line) {
  Str255 text = {0};
  StringToPStr(CutUTF8(std::string(line), 255), text);
  LocaliseSpelling(text);
  mPending += PStrToString(text);
  mPending += "\r\n";
  if (!batching || mPending.size() > kBatchBytes) FlushReport();
}

// The field's whole text is read, extended and set again, so each flush costs more as the report
// grows; batching keeps their number down.
void CDiagnosticsWindow::FlushReport() {
  if (mPending.empty()) return;
  if (auto* report = dynamic_cast<CXEditText*>(GetPane(L_ERRS))) {
    const std::string text = report->GetText() + mPending;
    report->SetText(text);
    // The caret at the end keeps the last line in view, so the report follows the checks.
    const auto end = static_cast<std::int32_t>(text.size());
    report->SetSelection(end, end);
  }
  mPending.clear();
}

// Flushes first, so Copy and Print also get the lines still pending.
std::string CDiagnosticsWindow::ReportText() {
  FlushReport();
  auto* report = dynamic_cast<CXEditText*>(GetPane(L_ERRS));
  return report ? report->GetText() : std::string();
}

// Starts a stage with a new total on the current bar. Setting mLastRedraw to 0 makes the time
// since the last redraw look long, so the first step is normally drawn at once.
void CDiagnosticsWindow::SetProgressMax(std::uint32_t maximum) {
  if (!mBar) return;
  mBar->maximum = static_cast<std::int32_t>(maximum);
  mBar->SetValue(0);
  mStageStart = NowTicks();
  mLastRedraw = 0;
}

// Limits how often drawing and event handling interrupt a check: a call that comes too soon only
// stores the value. The wait is 1 tick when the step is about a pixel or more and 5 ticks
// otherwise. Reaching the maximum is drawn regardless of time, so a finished bar shows full.
void CDiagnosticsWindow::SetProgress(std::uint32_t done) {
  if (!mBar) return;
  const std::int32_t width = std::max<std::int32_t>(1, mBar->frame.Width());
  // With a maximum of 1000 on a bar 200 wide, a pixel stands for 5 units: 40 to 45 is visible, 40
  // to 43 is not. A maximum below the width divides to 0, so then every forward step counts. The
  // 64-bit cast keeps a backward step negative instead of wrapping.
  const bool visible = static_cast<std::int64_t>(done) - mBar->value >= mBar->maximum / width;
  const std::uint32_t now = NowTicks();
  // Unsigned subtraction gives the right interval even when the tick counter wraps round.
  if (now - mLastRedraw < (visible ? kVisibleStepTicks : kOtherStepTicks) &&
      static_cast<std::int32_t>(done) < mBar->maximum) {
    mBar->value = static_cast<std::int32_t>(done);
    return;
  }
  mBar->SetValue(static_cast<std::int32_t>(done));
  FlushReport();
  // Let Stop be clicked.
  Msg msg;
  // An event is taken only when one is waiting, and at most one per redraw.
  if (gApplication && gWindowSystem && gWindowSystem->PeekMessage(msg, 0, 0, kLastUserMessage, false))
    gApplication->GetNextEvent();
  mLastRedraw = now;
}

void CDiagnosticsWindow::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kCopyCommand:
      if (MClipboard* clipboard = ListClipboard()) clipboard->SetText(ReportText());
      return;
    case kPageSetupCommand:
      // Without Shift the command ends here and does not reach CForm.
      if (!HeadlessFlag && (CurrentUIPort().KeyIsDown(kKeyShift) || HeldAsOfInput(VK_SHIFT))) ToggleUseDefaultPrinter();
      return;
    case kPrintCommand:
      // The report as it stands, to a PDF where the user says.
      PrintTextAsPdf("Diagnostics", ReportText());
      return;
    default: CForm::DoCommand(command, a, b);
  }
}

void CDiagnosticsWindow::UpdateMenus() {
  // The base goes first, so the three commands enabled below have the last word.
  CForm::UpdateMenus();
  EnableMenuCommand(kPageSetupCommand);
  EnableMenuCommand(kPrintCommand);
  EnableMenuCommand(kCopyCommand);
}

void CDiagnosticsWindow::ToggleUseDefaultPrinter() {
  if (!gGlobal) return;
  PreferencesBlock prefs = PreferencesOf(*gGlobal);
  const bool on = !prefs.Boolean(PreferenceOffset("dPtr"));
  SysBeep();
  prefs.SetBoolean(PreferenceOffset("dPtr"), on);
  // Twice for on, once for off: the window shows nothing else of it.
  if (on) SysBeep();
}

void CDiagnosticsWindow::Dispose() {
  // Done before CForm::Dispose, while the report field can still be found.
  FlushReport();
  CForm::Dispose();
}

bool RunDiagnosticsWindow(bool& reindex) {
  // Cleared first, so the caller reads false even when no window can be shown. The form keeps this
  // variable's address in mReindex, which holds good because the run is modal.
  reindex = false;
  if (!gWindowSystem) return false;
  RunModalForm(new CDiagnosticsWindow, kDiagnosticsForm, &reindex, nullptr);
  // True says the window was run, not that a reindex was asked for.
  return true;
}
