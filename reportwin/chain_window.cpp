/*
 * Lets the user build, save and print a report chain held in memory as mChain. Setup reads the
 * chain file and Before fills both lists; after that, ItemHit serves the buttons and lists while
 * DoCommand serves the menus. The link list shows copies of the names in mChain.links, so a change
 * to the links is followed by MarkModified and ShowLinks, which also sets the buttons. Save, Print
 * and Accept decide by the chain's own modified flag and by whether mPath is empty, which means
 * untitled.
 */
#include "reportwin/chain_window.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/os_error.h"
#include "platform/ui_port.h"
#include "reports/report_folders.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reportwin/chain_link_settings.h"
#include "reportwin/report_page_editing.h"
#include "reportwin/report_document_windows.h"
#include "reportwin/report_preferences_window.h"
#include "scriptide/plugins/plugin_menus.h"
#include "storage/plugin_folders.h"
#include "storage/temp_folder.h"
#include "storage/text_file_prompts.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "ui/framework/bartender.h"
#include "ui/framework/pane.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kSaveCommand = 5, kSaveAsCommand = 6, kClearCommand = 21,
                       kSettingsCommand = 30704, kHelpTextCommand = 30705, kMarginsCommand = 30706;
// The folders of the popup: its items 1 (both), 3 (standard) and 4 (custom).
constexpr std::int16_t kStandardOnly = 3, kCustomOnly = 4;
constexpr char kChainExtension[] = ".rchn";

}  // namespace

void CChainReportsPane::PrintCommand() {
  if (supervisor) supervisor->DoCommand(kPrintCommand);
}

void CChainListPane::PrintCommand() {
  if (supervisor) supervisor->DoCommand(kPrintCommand);
}

// ---- The window ----

CPane* CChainForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_REPS) {
    mReports = static_cast<CChainReportsPane*>(InstallTextRows(*this, spec, item, new CChainReportsPane, false));
    // A double click runs the same ItemHit case as the button, so both share its checks and its
    // modified mark.
    mReports->onDoubleClick = [this] { ItemHit(B_COPY); };
    return mReports;
  }
  if (item == L_CHAIN) {
    mLinks = static_cast<CChainListPane*>(InstallTextRows(*this, spec, item, new CChainListPane, false));
    mLinks->onDoubleClick = [this] { ItemHit(B_SETTINGS); };
    mLinks->onReorder = [this](std::int32_t from, std::int32_t to) { MoveLink(from, to); };
    return mLinks;
  }
  return CDocumentForm::InstallListPane(spec, item);
}

void CChainForm::Setup(void* parameter) {
  if (parameter) mPath = *static_cast<const std::string*>(parameter);
  SetUpPlugInFolders();
  if (mPath.empty()) return;
  std::error_code missing;
  // The error_code overload does not throw; a path that cannot be examined is treated like a
  // missing file.
  if (!std::filesystem::is_regular_file(mPath, missing)) {
    ReportOSError(fnfErr);
    abortOpening = true;
    return;
  }
  // A file without a resource list returns early with mPath kept, so a later Save writes to that
  // same file. A wrong version is reported to the user and then falls through to the general
  // failure below, which logs it and stops the opening.
  const OSErr read = mChain.Read(mPath);
  if (read == kReportNoResourceList) {
    // A file without resources opens as an empty chain.
    ErrorAlert(2, 7);
    mChain = CReportChain();
    return;
  }
  if (read == kReportWrongVersion) {
    Owned<CXDataFile> file(new CXDataFile(mPath.c_str()));
    file->ReportWrongVersion();
  }
  if (read != noErr) {
    LogMessage("[ERROR] the report chain %s could not be read (%d)", mPath.c_str(), int(read));
    abortOpening = true;
  }
}

std::string CChainForm::Title() const {
  return mPath.empty() ? kUntitledChainTitle : std::filesystem::path(mPath).filename().string();
}

void CChainForm::Retitle() {
  if (!window) return;
  CWindow::SetTitle(window, Title());
  CWindow::SetModifiedMark(window, mChain.modified);
}

bool CChainForm::Before(void* parameter) {
  Retitle();
  FillReports();
  for (std::int16_t item : {B_CLEAR, B_SETTINGS, B_OPEN, B_OPENCR, B_COPY}) DisableItem(item);
  ShowLinks(-1);
  const bool shown = CDocumentForm::Before(parameter);
  // Set after the base class's Before, so the form's flag matches the chain whatever that call
  // left in it.
  modified = mChain.modified;
  if (mReports) mReports->BecomeTarget();
  return shown;
}

void CChainForm::FillReports() {
  std::vector<std::string> names;
  // With mWhere 1 both arguments are true, with 3 they are false and true, with 4 true and false.
  ListReportFiles(names, mWhere != kStandardOnly, mWhere != kCustomOnly);
  if (!mReports) return;
  mReports->SetRows(std::move(names));
  // Old row numbers mean nothing for the new names. The buttons are not updated here, so a caller
  // has to do that afterwards, directly or through ShowLinks.
  mReports->selection.Set().RemoveAll();
  mReports->ScrollTo(0);
}

// Rebuilds the rows from the chain and highlights one 0-based row, or none for -1. Call it after
// the links have changed, or the rows and mChain.links no longer match by index.
void CChainForm::ShowLinks(std::int32_t highlighted) {
  if (!mLinks) return;
  std::vector<std::string> names;
  for (const CRepLink& link : mChain.links) names.push_back(link.name);
  mLinks->SetRows(std::move(names));
  HighlightOnly(*mLinks, highlighted, true);
  UpdateButtons();
}

void CChainForm::HighlightRow(std::int16_t list, std::int32_t row) {
  if (CTextRowsPane* pane = list == L_REPS ? static_cast<CTextRowsPane*>(mReports) : mLinks) HighlightOnly(*pane, row, false);
  // Highlighting from code sends no hit, so ItemHit is called here to bring the buttons up to
  // date.
  ItemHit(list);
}

void CChainForm::UpdateButtons() {
  const bool report = mReports && mReports->selection.First() >= 0;
  const bool link = mLinks && mLinks->selection.First() >= 0;
  for (std::int16_t item : {B_OPEN, B_COPY}) report ? EnableItem(item) : DisableItem(item);
  for (std::int16_t item : {B_SETTINGS, B_CLEAR, B_OPENCR}) link ? EnableItem(item) : DisableItem(item);
}

// Keeps three things in step: the chain's flag, the form's flag and the mark on the window.
void CChainForm::MarkModified() {
  mChain.modified = true;
  modified = true;
  if (window) CWindow::SetModifiedMark(window, true);
}

void CChainForm::MoveLink(std::int32_t a, std::int32_t b) {
  const std::int32_t count = std::int32_t(mChain.links.size());
  // A drop on the same row or outside the list returns before MarkModified, so it does not make
  // the chain count as changed.
  if (a == b || a < 1 || b < 1 || a > count || b > count) return;
  mChain.MoveLink(a, b);
  MarkModified();
  // Positions are 1-based but rows 0-based: dragging link 3 to place 1 highlights row 0.
  ShowLinks(b - 1);
}

void CChainForm::ItemHit(std::int16_t item) {
  CDocumentForm::ItemHit(item);
  const std::int32_t link = mLinks ? mLinks->selection.First() : -1;
  switch (item) {
    case L_REPS:
    case L_CHAIN:
      return UpdateButtons();
    case B_COPY: {
      const std::int32_t row = mReports ? mReports->selection.First() : -1;
      if (row < 0) return;
      // A report that cannot be added leaves the chain unmarked; the beep is left out when running
      // headless.
      if (!mChain.CopyReport(mReports->rows[std::size_t(row)])) {
        if (!HeadlessFlag) SysBeep();
        return;
      }
      MarkModified();
      return ShowLinks(std::int32_t(mChain.links.size()) - 1);
    }
    case B_CLEAR:
      if (link < 0) return;
      mChain.RemoveLink(std::size_t(link));
      MarkModified();
      // The link that moved up into the gap is highlighted, or the new last one. Removing row 2 of
      // three links gives min(2, 1) = 1; removing the only link gives min(0, -1) = -1, no
      // highlight.
      return ShowLinks(std::min(link, std::int32_t(mChain.links.size()) - 1));
    case B_SETTINGS: {
      if (link < 0) return;
      // A reference into mChain.links, so the settings window writes straight into the chain and
      // nothing is copied back.
      CRepLink& chosen = mChain.links[std::size_t(link)];
      // The question comes up only when no document is open and the link has stored codes. Any
      // answer but 1, Continue, returns with the link unchanged.
      if (!CurrentDocumentFile && !chosen.params.breakdownCodes.empty() &&
          DoAlert("There is no context for breakdown settings. Continue?",
                  "The settings for this part of the report chain have a breakdown which is dependent on a particular "
                  "document, but there is no document open. If you change the settings, the old breakdown will be "
                  "lost. You can only change the breakdown to All or None.",
                  0, nullptr, "Continue", "Cancel", nullptr, 0) != 1)
        return;
      if (EditLinkSettings(chosen)) MarkModified();
      return;
    }
    case B_OPEN:
    case B_OPENCR: {
      // The highlighted report, or the highlighted link's report, opens in the designer.
      const std::int32_t row = mReports ? mReports->selection.First() : -1;
      std::string name;
      if (item == B_OPEN && row >= 0) name = mReports->rows[std::size_t(row)];
      if (item == B_OPENCR && link >= 0) name = mChain.links[std::size_t(link)].name;
      // With nothing highlighted the name is empty, and so is the path; the test below then beeps
      // without trying to open a window.
      const std::string path = name.empty() ? std::string() : OpenDataFileAtPath(name, true, true);
      if (path.empty() || !OpenReportDocumentWindow(path)) {
        if (!HeadlessFlag) SysBeep();
      }
      return;
    }
    case M_WHERE:
    case B_REFRESH: {
      const std::int16_t chosen = GetPopupItem(M_WHERE);
      // Any popup item other than 3 or 4 counts as both folders, so 2 becomes 1. Refresh shares
      // this case and rereads the folders for the current choice.
      mWhere = chosen == kStandardOnly || chosen == kCustomOnly ? chosen : 1;
      FillReports();
      return UpdateButtons();
    }
    default:
      return;
  }
}

bool CChainForm::SaveTo(const std::string& path) {
  // mPath changes only after a successful write, so a failed Save As leaves the window tied to its
  // earlier file. Retitle has to follow the assignment because Title takes the name from mPath.
  const OSErr written = mChain.Write(path);
  if (written != noErr) {
    ReportOSError(written);
    return false;
  }
  mPath = path;
  modified = false;
  Retitle();
  BuildReportsMenu();
  SaveRecentDocument(path);
  return true;
}

bool CChainForm::Save() {
  if (mPath.empty()) {
    // The folder is made before SaveAs points the save dialog at the Reports folder.
    EnsureCustomPluginsFolder();
    return SaveAs();
  }
  return SaveTo(mPath);
}

bool CChainForm::SaveAs() {
  if (mPath.empty()) UseReportsFolderForDialogs();
  std::string name = Title();
  // An untitled chain is offered as "Untitled Report Chain.rchn"; a saved one already has its full
  // file name as title.
  if (mPath.empty()) name += kChainExtension;
  const std::string path = AskSaveFilePath("Save Report Chain As:", name);
  // Cancelling the dialog gives an empty path, so the answer is false and nothing is written.
  return !path.empty() && SaveTo(path);
}

void CChainForm::Print() {
  // A saved, unchanged chain runs from its own file; in any other state the file would lack what
  // the window shows.
  if (!mPath.empty() && !mChain.modified) {
    RunReportDocument(mPath, nullptr, nullptr);
    return;
  }
  // The chain as the window holds it, written where only this user can read it, under the
  // window's title (the report's title).
  std::string folder = PrivateTempFolder() + "/chainXXXXXX";
  // mkdtemp replaces the six X's in place, so it needs the string's writable buffer, and folder
  // then holds the real name.
  if (!mkdtemp(folder.data())) {
    LogMessage("[ERROR] no temporary folder for the report chain");
    return;
  }
  std::string name = Title();
  if (std::filesystem::path(name).extension() != kChainExtension) name += kChainExtension;
  // Writing a copy keeps any change that Write makes to its chain away from the one being edited.
  CReportChain copy = mChain;
  if (copy.Write(folder + "/" + name) == noErr) RunReportDocument(folder + "/" + name, nullptr, nullptr);
  std::error_code ignored;
  // The folder goes as soon as RunReportDocument returns, so the run must be finished with the
  // file by then. It is removed after a failed write too.
  std::filesystem::remove_all(folder, ignored);
}

void CChainForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kSaveCommand:
      Save();
      break;
    case kSaveAsCommand:
      SaveAs();
      break;
    case kPrintCommand:
      if (CurrentDocumentFile) Print();
      break;
    // Handled by doing nothing, so the command does not reach CDocumentForm; links are removed
    // through B_CLEAR.
    case kClearCommand:
      break;
    case kSettingsCommand: {
      // A chain keeps the low eight bits of the flags and "Run on server if possible".
      ReportPrefsRequest prefs{mChain.reportFlags, mChain.Separate(), false};
      if (EditChainPreferences(prefs)) {
        // For example, flags 0x2141 are stored as 0x2041: bit 0x2000 and the low byte stay, 0x0100
        // is dropped.
        mChain.reportFlags = std::uint16_t(prefs.flags & 0x20FF);
        mChain.SetSeparate(prefs.separate);
        MarkModified();
      }
      break;
    }
    case kHelpTextCommand:
      if (EditReportHelpText(mChain.description, mChain.versionLabel)) MarkModified();
      break;
    // The page the chain's one report is laid out on (separate reports keep their own).
    case kPageSetupCommand:
      // The test comes first, so the page dialog does not open for a chain of separate reports;
      // UpdateMenus enables the page commands under the same condition.
      if (!mChain.Separate() && EditReportPageSetup(mChain.pageSetup)) MarkModified();
      break;
    case kMarginsCommand:
      if (!mChain.Separate() && EditReportPageMargins(mChain.pageSetup)) MarkModified();
      break;
    default:
      CDocumentForm::DoCommand(command, a, b);
      return;
  }
  // Reached by the commands handled above; the default case returns earlier and leaves the mark
  // alone.
  if (window) CWindow::SetModifiedMark(window, mChain.modified);
}

void CChainForm::UpdateMenus() {
  CDocumentForm::UpdateMenus();
  EnableMenuCommand(kSaveCommand);
  EnableMenuCommand(kSaveAsCommand);
  SetMenuCommandText(kSaveCommand, "Save Report Chain");
  SetMenuCommandText(kSaveAsCommand, "Save Report Chain As...");
  if (CurrentDocumentFile) EnableMenuCommand(kPrintCommand);
  EnableMenuCommand(kHelpTextCommand);
  EnableMenuCommand(kSettingsCommand);
  if (!mChain.Separate()) {
    EnableMenuCommand(kPageSetupCommand);
    EnableMenuCommand(kMarginsCommand);
  }
}

void CChainForm::Accept() {
  if (mChain.modified) Save();
  // Taken from the chain instead of assuming that Save worked: if the name dialog is cancelled,
  // the form still counts as modified.
  modified = mChain.modified;
}

void CChainForm::Dispose() {
  // Cleared before the base class disposes of the form, so a late call finds null and is stopped
  // by the pane checks.
  mReports = nullptr;
  mLinks = nullptr;
  CDocumentForm::Dispose();
}

CChainForm* OpenReportChainWindow(const std::string& path) {
  auto* form = new CChainForm;
  // InitForm takes a non-const pointer, hence the copy. Setup copies the string into mPath, so the
  // local need not outlive the call.
  std::string given = path;
  if (!form->InitForm(kChainForm, &given, nullptr)) return nullptr;
  return form;
}
