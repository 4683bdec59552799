/*
 * Turns what is highlighted in two lists, a tree of plug-in files and the document's logins, into
 * signing, checking, revoking, copying and uploading. The selected tab is the mode: it decides
 * which folders Refill lists, how many rows may be highlighted and which items show. Handlers read
 * the highlights afresh as row paths and user names and hand them to the functions of
 * signing_window_files.h, which find the files on disk. Clicks and list notices both end in
 * UpdateButtons, so the buttons follow the two selections.
 */
#include "scriptwin/signing_window.h"

#include "documents/sounds.h"
#include "controls/x_button.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_folders.h"
#include "scriptwin/signing_window_files.h"
#include "server/document_files.h"
#include "server/server_client_state.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window_factory.h"

namespace {

// The column declaration of the users list (the Users and Security window's).
constexpr std::int16_t kSigningUsersColumns = 14096;
// The second sound also follows unsigning, which makes no signature.
constexpr std::int16_t kSignedSound = 128, kNothingSignedSound = 129;
// Shown on the Sign tab and hidden on the Upload tab, as one group. B_UNSIGNALL is not in it, so a
// change of tab leaves that button as it is.
constexpr std::int16_t kSignItems[] = {CReportSigning::T_BLURB, CReportSigning::B_SIGN, CReportSigning::T_S1,
                                       CReportSigning::B_CHECK, CReportSigning::T_S2,   CReportSigning::T_S3,
                                       CReportSigning::T_1,     CReportSigning::T_2,    CReportSigning::T_3,
                                       CReportSigning::B_UNSIGN};

void Tell(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// Silent when there is no window system.
void PlaySigningSound(std::int16_t id) {
  if (gWindowSystem) PlaySoundResource(id);
}

}  // namespace

// Rows count from 0 and nodes from 1, so row 0 shows node 1. Each level below the first indents by
// four spaces: a node of level 3 gets (3 - 1) * 4 = 8. A row outside the tree gives an empty text.
std::string CSigningTreePane::GetText(std::int32_t row, std::int16_t) {
  if (row < 0 || row >= nodes.Count()) return {};
  const CHierListNode& node = nodes.Node(row + 1);
  return std::string(static_cast<std::size_t>(node.level - 1) * 4, ' ') + node.text;
}

// Must follow a refill of nodes, because the list keeps a row count and a scroll position of its
// own that would still describe the old tree. It scrolls to the top, so a row that has to be
// visible is revealed after this call.
void CSigningTreePane::NodesChanged() {
  topRow = 0;
  RowCountChanged(nodes.Count());
  Refresh();
}

CPane* CReportSigning::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_USERS) {
    CRecList* frame = mUsers.Install(this, window, kLoginTable, kSigningUsersColumns, spec.bounds, item);
    // The list shows the records of this selection, so all logins are selected first and the rows,
    // built before that, are loaded again.
    mUsers.records->Selection()->SelectAll();
    if (frame->list) frame->list->ReloadRows();
    return frame;
  }
  if (item != L_FILES) return CForm::InstallListPane(spec, item);
  mTree = new CSigningTreePane;
  ColumnTable table;
  RecordListColumn column;
  column.width = static_cast<std::int16_t>(spec.bounds.Width());
  table.columns.push_back(column);
  table.stretch = 0;
  mTree->Setup(window, this, this, spec.bounds, std::move(table), 0, item, spec.hSizing, spec.vSizing);
  // Refill sets these flags anew for each tab.
  mTree->selection.flags = kListSelectable | kListLiveNotify;
  return mTree;
}

// The form carries the items of both tabs, so those of the Upload tab are hidden here and the tree
// gets its first filling before the base form goes on.
bool CReportSigning::Before(void* parameter) {
  HideItem(B_LOAD);
  for (std::int16_t item : {B_UPLOADALL, B_UPLOADONE}) HideItem(item);
  Refill();
  return CForm::Before(parameter);
}

// Rebuilds the tree for the current tab. NodesChanged has to give the list its new row count
// before a row can be selected or revealed, and UpdateButtons comes last so that it sees the final
// selection.
void CReportSigning::Refill(const std::string& revealPath) {
  if (!mTree) return;
  const std::int32_t reveal = FillPluginList(mTree->nodes, UploadTab(), revealPath);
  // An upload takes a single path, so the Upload tab allows one highlighted row; signing works
  // through any number of files.
  mTree->selection.flags = UploadTab() ? (kListSelectable | kListSingle | kListLiveNotify) : (kListSelectable | kListLiveNotify);
  mTree->NodesChanged();
  // FillPluginList answers a node number from 1, with 0 for a file it did not list. Only a found
  // node with a row of its own is selected.
  if (const std::int32_t row = reveal > 0 ? mTree->nodes.RowOfNode(reveal) : -1; row >= 0) {
    mTree->selection.SelectRow(row, false, true);
    mTree->RevealRow(row);
  }
  UpdateButtons();
}

std::vector<std::string> CReportSigning::HighlightedPaths() const {
  std::vector<std::string> paths;
  if (!mTree) return paths;
  for (std::int32_t row = 0; row < mTree->Rows(); ++row)
    if (mTree->selection.IsSelected(row)) paths.push_back(mTree->nodes.GetRowPath(row));
  return paths;
}

std::vector<std::string> CReportSigning::HighlightedUsers() const {
  std::vector<std::string> users;
  if (!mUsers.frame || !mUsers.frame->list || mUsers.frame->list->selection.Count() == 0) return users;
  // KeepPositions narrows the selection it is called on, so it works on a clone; on the original
  // it would take the other logins out of the list. With rows 0 and 2 highlighted out of three,
  // the clone keeps two records, which are then loaded at positions 0 and 1.
  Owned<CSelection> chosen(static_cast<CSelection*>(mUsers.records->Selection()->Clone()));
  chosen->KeepPositions(mUsers.frame->list->selection.Set());
  // Declared after the selection it reads through, and so destroyed before it.
  OwnedRecord login(NewRecordForTable(kLoginTable));
  login->AttachSelection(chosen.get());
  for (std::int32_t i = 0; i < chosen->Count(); ++i)
    if (login->LoadAt(i)) users.push_back(login->GetFieldString(LoginFields::Name));
  return users;
}

void CReportSigning::UpdateButtons() {
  if (!mTree || !GetPane(B_UNSIGN, -1)) return;  // (the window is being built)
  const std::int32_t files = mTree->selection.Count();
  // Row 0 is the topmost root folder. It has no signature to check, and on the Upload tab its
  // upload path is empty, which Upload uses for the whole folder.
  const bool oneFile = files == 1 && !mTree->selection.IsSelected(0);
  for (std::int16_t item : {B_CHECK, B_UPLOADONE}) oneFile ? EnableItem(item) : DisableItem(item);
  const bool users = mUsers.frame && mUsers.frame->list && mUsers.frame->list->selection.Count() > 0;
  // Needs at least one row in both lists. A folder row counts here, unlike for B_CHECK.
  for (std::int16_t item : {B_SIGN, B_UNSIGN}) files > 0 && users ? EnableItem(item) : DisableItem(item);
}

void CReportSigning::SwitchTab() {
  if (UploadTab() && !IsConnectedToServer()) {
    // Puts the control back to the Sign tab before the tab is read again below, so the rest of the
    // method sets up that tab and the refused switch leaves no Upload items showing.
    SetControlValue(L_TABS, 1);
    GetPane(L_TABS)->Refresh();
    Tell("Not connected to a Vaulthaven Server", "Uploading of plugins to a Vaulthaven Server requires a Vaulthaven Server");
  }
  const bool upload = UploadTab();
  upload ? ShowItem(B_LOAD) : HideItem(B_LOAD);
  for (std::int16_t item : kSignItems) upload ? HideItem(item) : ShowItem(item);
  for (std::int16_t item : {B_UPLOADALL, B_UPLOADONE}) upload ? ShowItem(item) : HideItem(item);
  Refill();
}

void CReportSigning::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case L_TABS: SwitchTab(); break;
    case L_FILES:
    case L_USERS: UpdateButtons(); break;
    case B_SIGN: SignHighlighted(true); break;
    case B_UNSIGN: SignHighlighted(false); break;
    case B_CHECK: CheckSignature(); break;
    case B_UNSIGNALL: RevokeAll(); break;
    case B_UPLOADALL: Upload(true); break;
    case B_UPLOADONE: Upload(false); break;
    case B_LOAD: CopyIntoFolder(); break;
    default: break;
  }
}

// A list reports a changed selection as a command made of its item number and kListNoticeBit.
// These two commands end here; the others go to the base form.
void CReportSigning::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == static_cast<std::int32_t>(L_FILES | kListNoticeBit) ||
      command == static_cast<std::int32_t>(L_USERS | kListNoticeBit))
    return UpdateButtons();
  CForm::DoCommand(command, a, b);
}

// Applies the same users to each highlighted file. A file that fails raises its own alert and the
// loop goes on with the next, while written adds up over all of them.
void CReportSigning::SignHighlighted(bool sign) {
  const std::vector<std::string> users = HighlightedUsers();
  if (users.empty()) return;
  std::int32_t written = 0;
  for (const std::string& path : HighlightedPaths()) {
    switch (SignFileForUsers(SigningFilePath(path), users, sign, written)) {
      case ESigningResult::kUnreadable: Tell("Could not sign", "The document may be in an obsolete format."); break;
      case ESigningResult::kUnwritable: Tell("Could not sign", "The document may be read-only"); break;
      case ESigningResult::kRefused:  // the privilege alert has been shown
      case ESigningResult::kDone: break;
    }
  }
  PlaySigningSound(sign && written > 0 ? kSignedSound : kNothingSignedSound);
}

void CReportSigning::CheckSignature() {
  const std::vector<std::string> paths = HighlightedPaths();
  // B_CHECK is enabled for a single file, so the first path is the one meant.
  if (paths.empty()) return;
  const std::string users = SignedUsersText(SigningFilePath(paths.front()));
  if (users.empty()) {
    return Tell("Not signed",
                "The file is not signed for use by any unprivileged users of this document. It can only be used by "
                "users with signing privileges.");
  }
  const std::string detail = users + ".\r\rIt can also be used by any user who holds signing privileges.";
  Tell("File is signed for use with this document by the following users:", detail.c_str());
}

void CReportSigning::RevokeAll() {
  if (gWindowSystem) SysBeep();
  // DoAlert answers the number of the chosen button, 1 being Revoke. Any other answer leaves the
  // identity, and with it the signatures, as they were.
  if (DoAlert("Revoke All Signatures",
              "Are you really sure you want to revoke all report and form signatures for this document?", 0, nullptr,
              "Revoke", "Cancel", nullptr, 0) != 1)
    return;
  RevokeAllSignatures();
  Tell("Signatures revoked",
       "Revocation will take effect immediately. You will need to re-sign and redistribute any forms and reports you "
       "want non-privileged users to be able to use.");
}

void CReportSigning::Upload(bool all) {
  const std::vector<std::string> paths = HighlightedPaths();
  if (!all && paths.empty()) return;
  // An empty path means the whole folder, so Upload All passes one without looking at the
  // highlights.
  const std::string path = all ? std::string() : SigningUploadPath(paths.front());
  const bool go = all ? DoAlert("Upload Brantovale Custom Plugins folder from this workstation to the server?",
                                "All custom reports, forms, scripts and import maps will be uploaded, replacing any "
                                "existing files on the server.",
                                0, nullptr, "Upload All", "Cancel", nullptr, 0) == 1
                      : DoAlert("Upload selected file/folder from this workstation to the server?",
                                "Only the selected file/folder will be uploaded, replacing the existing file(s) (if "
                                "any) on the server.",
                                0, nullptr, "Upload One", "Cancel", nullptr, 0) == 1;
  if (!go) return;
  // Caught here so that a failed request does not end the form by leaving ItemHit as an exception.
  try {
    UploadPluginsToServer(path.c_str());
  } catch (const Exception&) {
    // The request has shown its failure.
  }
}

bool CReportSigning::ControlHeld() const {
  // GetKeyState sets the high bit of its 16-bit result while the key is down, which makes it
  // negative. A key that is merely toggled gives 1 and does not count as held.
  return !HeadlessFlag && (gWindowSystem ? gWindowSystem->GetKeyState(VK_CONTROL) < 0 : CurrentUIPort().KeyIsDown(kKeyControl));
}

void CReportSigning::Dawdle(std::uint32_t& wantedTicks) {
  // Ctrl turns Copy into Folder into a choice of the folder.
  const std::string title = ControlHeld() ? "Copy into Folder..." : "Copy into Folder";
  // The titles are compared first, so the button is renamed only when the state of Ctrl has
  // changed.
  if (auto* button = dynamic_cast<CXButton*>(GetPane(B_LOAD, -1)); button && button->GetTitle() != title)
    ForceButtonName(B_LOAD, title);
  CForm::Dawdle(wantedTicks);
}

void CReportSigning::CopyIntoFolder() {
  // With Ctrl the folder is chosen from a menu; else the file's extension decides.
  std::uint32_t type = 0;
  if (ControlHeld()) {
    // In the order of the menu's items. The menu counts from 1, so its third item gives kTypes[2],
    // 'IMPO'.
    static constexpr std::uint32_t kTypes[] = {MakeFourCharCode("CREP"), MakeFourCharCode("INVC"),
                                               MakeFourCharCode("IMPO"), MakeFourCharCode("APPL")};
    const Hmenu menu = NewPopupMenu(0);
    AppendMenuItemsFromString(menu, "Load into Reports Folder...;Load into Forms Folder...;Load into Maps Folder...;Load into "
                                    "Scripts Folder...");
    const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(B_LOAD)), 0);
    // Disposed of before the answer is tested, so that the early return does not leave the menu
    // behind.
    DisposeMenu(menu);
    if (chosen < 1 || chosen > 4) return;
    type = kTypes[chosen - 1];
  }
  const std::string source = AskOpenFilePath("Select a file to copy", kAnyFileKind);
  if (source.empty()) return;
  int error = 0;
  const std::string copied = CopyIntoPluginFolder(source, type, error);
  if (copied.empty()) {
    ReportOSError(static_cast<OSErr>(-error));
    return;
  }
  BuildReportsMenu();
  // The full path of the copy lets Refill highlight the new file, which also enables Upload One
  // for it.
  Refill(copied);
  Tell("File has been copied successfully", "You may now use Upload One to upload it to the server");
}

void CReportSigning::Dispose() {
  OwnedRecord logins = mUsers.Release();  // outlives the list that shows it
  CForm::Dispose();
}

// Has to run before a window of this type is asked for.
void InstallSigningWindowType() {
  RegisterWindowType(kSigningWindowType, []() -> CBureaucrat* { return new CReportSigning; });
}
