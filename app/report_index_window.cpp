/*
 * Shows the reports of the plug-in folders as a tree and runs, opens or describes the highlighted
 * one. Rebuild fills mNodes and the tree pane together, so a node's position ties the two.
 * Describe turns the highlighted node into mShown, and the button handlers rely on mShown to
 * decide what is allowed. Whatever changes the nodes or the highlight must therefore be followed
 * by Describe. sOpen holds the one open form, from OpenReportIndex until Dispose.
 */
#include "app/report_index_window.h"

#include <filesystem>

#include "app/document_commands.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "dialogs/hier_list_pane.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "reports/report_folders.h"
#include "reports/run/report_run.h"
#include "server/server_client_state.h"
#include "storage/plugin_folders.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  L_LIST = 1, B_OK = 2, B_CANCEL = 3, T_WHAT = 4, B_OPEN = 5, T_KIND = 7, B_ICON = 8, T_NAME = 9, B_UPDATE = 10,
  B_CONVERT = 11, M_WHERE = 12, B_0 = 13, B_CUSTOM = 14, B_CLEARPRINTER = 15, B_SERVERREFRESH = 16
};
// GIO's command-line tool (libglib2.0-bin), whose "trash" moves a file to the desktop's trash.
constexpr char kGioProgram[] = "/usr/bin/gio";
// The privilege of editing reports, which Open asks.
// The tree's rows run the command of their node: this base plus the node's position.
constexpr std::int32_t kRowCommandBase = 0x7E000000;

CRepIndexForm* sOpen = nullptr;
const ProcessStateReset kResetOpen([] {
  sOpen = nullptr;
  CRepIndexForm::sControlHeld = false;
});

// Judges by the folder's spec alone, so SetUpPlugInFolders has to run before the answer means
// anything.
bool FolderExists(PlugInFolder folder) {
  const CFileSpec& spec = PlugInFolderSpec(folder);
  return spec.valid && !spec.GetPathString().empty();
}

}  // namespace

bool CRepIndexForm::sControlHeld = false;

CPane* CRepIndexForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  // The form keeps this pointer beside the framework's pane. It is null until the list item is
  // installed and again after Dispose, hence the null checks elsewhere.
  mTree = new CHierNavListPane;
  mTree->SetupNavigator(window, this, this, spec.bounds, item);
  return mTree;
}

void CRepIndexForm::Setup(void*) {
  HideItem(B_CONVERT);
  // A headless run never polls the keyboard, so there only sControlHeld can bring up the button.
  if (sControlHeld || (!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl))) ShowItem(B_CLEARPRINTER);
  SetUpPlugInFolders();
  if (!FolderExists(PlugInFolder::CustomReports)) ShowItem(B_CUSTOM);
  DisableItem(B_0);
  DisableItem(B_OPEN);
}

bool CRepIndexForm::Before(void* parameter) {
  // The tree must be filled before Describe reads the highlight, and the texts are set before the
  // base class goes on with the opening.
  Rebuild();
  ForceButtonName(B_CANCEL, "Close");
  Describe();
  const bool shown = CForm::Before(parameter);
  if (mTree) mTree->BecomeTarget();  // arrow keys move through the tree at once
  return shown;
}

void CRepIndexForm::Rebuild() {
  // Each flag excludes just the opposite choice, so kIndexAllReports leaves both true and lists
  // both folders.
  const bool custom = mWhere != kIndexStandardReports;
  const bool standard = mWhere != kIndexCustomReports;
  mNodes = BuildReportTree(custom, standard);
  if (!mTree) return;
  mTree->nodes.Clear();
  for (std::size_t i = 0; i < mNodes.size(); ++i) {
    CHierListNode& node = mTree->nodes.NewNode(mNodes[i].level, mNodes[i].name, mNodes[i].icon);
    // Commands are 1-based like the tree's node numbers: mNodes[0] gets 0x7E000001 and mNodes[4]
    // gets 0x7E000005. The base itself belongs to no node.
    node.command = kRowCommandBase + std::int32_t(i) + 1;
  }
  mTree->NodesChanged();
  // An old highlight would point into the new list at an unrelated report. mShown still describes
  // the old one until the caller runs Describe.
  mTree->selection.Set().RemoveAll();
}

// The pointer leads into mNodes and is good only until the next Rebuild replaces that vector.
const ReportIndexNode* CRepIndexForm::HighlightedNode() const {
  if (!mTree) return nullptr;
  const std::int32_t node = mTree->nodes.NodeOfRow(mTree->selection.First());
  // Node numbers start at 1, so node 1 is mNodes[0]. Anything outside 1 to the size, as with an
  // empty tree, counts as no highlight.
  return node >= 1 && node <= std::int32_t(mNodes.size()) ? &mNodes[std::size_t(node - 1)] : nullptr;
}

void CRepIndexForm::HighlightRow(std::int32_t row) {
  if (!mTree) return;
  if (row > 0) {
    // The pane counts rows from 0, so row 3 here selects its row 2.
    mTree->selection.SelectRow(row - 1, false, true);
  } else {
    mTree->selection.Set().RemoveAll();
  }
  mTree->Refresh();
  Describe();
}

void CRepIndexForm::Describe() {
  // DescribeReportIndexRow also takes a null node. The folder choice is passed along because the
  // text without a highlight depends on it.
  mShown = DescribeReportIndexRow(HighlightedNode(), mWhere);
  SetTextString(T_WHAT, mShown.text);
  SetTextString(T_NAME, mShown.name);
  SetTextString(T_KIND, mShown.kind);
  if (mShown.icon) ShowItem(B_ICON); else HideItem(B_ICON);
  if (mShown.canRun) EnableItem(B_OK); else DisableItem(B_OK);
  // Custom reports, chains and analyses open in their editors.
  if (mShown.canOpen) EnableItem(B_OPEN); else DisableItem(B_OPEN);
}

void CRepIndexForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case L_LIST:
      return Describe();
    case B_OPEN: {
      // The editor opens beside the index, which stays; the file becomes the first recent one.
      const ReportIndexNode* node = HighlightedNode();
      // The privilege is asked last, so nobody is asked about a row that could not be opened
      // anyway.
      if (!node || !mShown.canOpen || !CheckPrivilege(kSigningPrivilege, false)) return;
      // Copied because node points into mNodes, which a rebuild during the opening would replace;
      // the path is needed again afterwards.
      const std::string path = node->path;
      if (OpenDocumentCommand(path)) SaveRecentDocument(path);
      return;
    }
    case M_WHERE:
    case B_UPDATE: {
      const std::int16_t chosen = GetPopupItem(M_WHERE);
      // Any other popup value falls back to all reports, so mWhere holds one of the three known
      // choices.
      mWhere = chosen == kIndexStandardReports || chosen == kIndexCustomReports ? chosen : kIndexAllReports;
      // The reveal button needs a single folder to show, which the choice of all reports does not
      // give.
      if (mWhere == kIndexAllReports) DisableItem(B_0); else EnableItem(B_0);
      // On a server document the custom plug-ins are the server's copy, which can be
      // fetched again.
      if (item == M_WHERE) {
        if (mWhere != kIndexStandardReports && IsServerClient()) ShowItem(B_SERVERREFRESH);
        else HideItem(B_SERVERREFRESH);
      }
      Rebuild();
      // The custom title needs both a choice that includes custom reports and their folder. With
      // all reports chosen and no custom folder, the window carries the standard title.
      const bool customTitle = mWhere != kIndexStandardReports && FolderExists(PlugInFolder::CustomReports);
      CWindow::SetTitle(window, customTitle ? kCustomPlugInsName : kStandardPlugInsName);
      return Describe();
    }
    case B_0: {
      // The chosen folder shown by the desktop's file manager (nothing in a headless run).
      const PlugInFolder folder =
          mWhere == kIndexCustomReports ? PlugInFolder::CustomReports : PlugInFolder::StandardReports;
      if (!HeadlessFlag && FolderExists(folder)) OpenWithDesktop(PlugInFolderSpec(folder).GetPathString());
      return;
    }
    case B_CUSTOM:
      if (EnsureCustomPluginsFolder()) {
        HideItem(B_CUSTOM);
        Rebuild();
        Describe();
      }
      return;
    case B_SERVERREFRESH:
      // Only answer 1, the first button, goes on; any other result leaves the folder alone.
      if (DoAlert("Really delete your custom plugins?",
                  "The folder will be moved to the trash and a new copy will be downloaded form the server the next "
                  "time you log in.",
                  2, nullptr, "Yes", "No", nullptr, 0) == 1)
        RemoveCustomPlugins();
      return;
    case B_CLEARPRINTER:
      if (DoAlert("Clear Page Setups from all reports and forms?", "", 2, nullptr, "Clear", "Cancel", nullptr, 0) == 1)
        ClearPageSetups();
      return;
    default:
      return;
  }
}

void CRepIndexForm::RemoveCustomPlugins() {
  // Into the desktop's trash, through GIO's own tool, from where the user may restore it.
  const std::string folder = PlugInFolderSpec(PlugInFolder::CustomRoot).GetPathString();
  std::error_code error;
  // The "--" ends the options, so a path beginning with a dash is still taken as a file. An empty
  // path starts no process.
  const ProcessOutput trashed =
      folder.empty() ? ProcessOutput{} : RunProcessCaptureOutput({kGioProgram, "trash", "--", folder});
  // Success is judged by the folder being gone, not by the tool's exit status. The error argument
  // keeps exists from throwing.
  if (!trashed.started || std::filesystem::exists(folder, error)) {
    LogMessage("[ERROR] the custom plug-ins folder %s could not be moved to the trash: %s", folder.c_str(),
               trashed.output.c_str());
    if (!HeadlessFlag) SysBeep();
    return;
  }
  // The folder is made again first, so that the tree and then the menu are rebuilt from the new
  // state.
  EnsureCustomPluginsFolder();
  ItemHit(B_UPDATE);
  BuildReportsMenu();
}

void CRepIndexForm::HitDefaultButton() {
  const ReportIndexNode* node = HighlightedNode();
  if (!node || !mShown.canRun) return;
  RunReportFile(node->path, nullptr, nullptr);
}

void CRepIndexForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // With three nodes this takes 0x7E000001 to 0x7E000003 and leaves the rest to CForm. With no
  // nodes the range is empty.
  if (command > kRowCommandBase && command <= kRowCommandBase + std::int32_t(mNodes.size())) return Describe();
  CForm::DoCommand(command, a, b);
}

void CRepIndexForm::Dispose() {
  // A form that is not the registered one must not clear the pointer to the one that is.
  if (sOpen == this) sOpen = nullptr;
  mTree = nullptr;
  CForm::Dispose();
}

bool OpenReportIndex() {
  // A form without a window cannot be brought forward, so it does not count as open.
  if (sOpen && sOpen->window) {
    gDesktop->SelectWindow(sOpen->window);
    return true;
  }
  SetUpPlugInFolders();
  if (!FolderExists(PlugInFolder::CustomReports) && !FolderExists(PlugInFolder::StandardReports)) {
    ErrorAlert(2, 166);
    return false;
  }
  auto* form = new CRepIndexForm;
  // Registered before InitForm, so code running during the opening already finds this form; a
  // failed opening takes it back.
  sOpen = form;
  if (!form->InitForm(kReportIndexForm, nullptr, nullptr)) {
    sOpen = nullptr;
    return false;
  }
  return true;
}

CRepIndexForm* OpenedReportIndex() { return sOpen; }
