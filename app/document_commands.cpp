#include "app/document_commands.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>

#include "accounting/shared_locks.h"
#include "app/home_window.h"
#include "app/open_notices.h"
#include "app/product_links.h"
#include "banking/statement_coding_window.h"
#include "controls/edit_text.h"
#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "documents/document_rollback.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "documents/old_document_conversion.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "enquiry/analysiswin/analysis_window.h"
#include "formdesign/fm_doc.h"
#include "forms/form_group_file.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/code_cache.h"
#include "dialogs/tabbed_file_list.h"
#include "lists/transaction_list.h"
#include "platform/ui_port.h"
#include "printwin/meta_form_doc.h"
#include "records/data/tables/privilege_numbers.h"
#include "reports/plugin_install.h"
#include "reports/report_file.h"
#include "reports/report_file.h"
#include "reportwin/chain_window.h"
#include "reportwin/report_document_windows.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_name_tables.h"
#include "scriptwin/script_editor.h"
#include "scriptwin/script_editor_doc.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_document_save.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/record_file.h"
#include "storage/session.h"
#include "storage/session_rollback.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "ui/designer/forms_doc.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr FourCharCode kDocumentType = 'BVD8';
constexpr const char kProductName[] = "Brantovale Zint";
constexpr int kStopAlertKind = 2;
constexpr int kCannotOpenAlert = 26;
constexpr std::int32_t kReminderMessagesCommand = 2001;

DocumentCommandPrompts sPrompts;
void (*sChangedHook)() = nullptr;
// The record files' change counts at the last open, save or close.
std::int64_t sSavedChanges = 0;

const ProcessStateReset kReset([] {
  sPrompts = {};
  sChangedHook = nullptr;
  sSavedChanges = 0;
});

std::int64_t RecordChanges() {
  std::int64_t sum = 0;
  if (!gFileSys) return sum;
  for (std::int16_t table = 0; table < gFileSys->tableCount; ++table)
    if (const CLFile* file = gFileSys->Table(table)) sum += file->WriteCount();
  return sum;
}

void DocumentChanged() {
  sSavedChanges = RecordChanges();
  if (sChangedHook) sChangedHook();
}

OpenDocumentOptions WindowedOpen() {
  OpenDocumentOptions options;
  options.frontEnd = DocumentFrontEnd::kWindowed;
  return options;
}

void SetParam0(const std::string& text) {
  Str255 p = {};
  StringToPStr(text, p);
  ParamText(p, nullptr, nullptr, nullptr);
}

// The name users know the document by: its file name less the document extension.
std::string DisplayName(const std::string& path) {
  std::filesystem::path p(path);
  const std::string extension = "." + FileTypeExtension(kDocumentType);
  return p.extension() == extension ? p.stem().string() : p.filename().string();
}

std::string ExtensionType(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.empty() ? std::string() : extension.substr(1);
}

// A document on a file server: logged, and the user is told once it is open.
void CheckDocumentLocation(const std::string& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0 || !IsNetworkFileSystem(long(info.f_type))) return;
  LogMessage("[ERROR] File '%s' is not on local hard disk", path.c_str());
  const std::string text = "The document \"" + DisplayName(path) +
                           "\" is on a file server. Using Brantovale documents on a file server will adversely "
                           "affect performance and reliability, and may result in data-loss.";
  RunAlertDialog(text.c_str(), "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// The held document's path: the file a save puts the work back into.
std::string DocumentPath() { return DocumentFileSpec.GetPathString(); }

}  // namespace

void SetDocumentCommandPrompts(const DocumentCommandPrompts* prompts) {
  sPrompts = prompts ? *prompts : DocumentCommandPrompts();
}

void SetDocumentChangedHook(void (*hook)()) { sChangedHook = hook; }

std::string MainWindowTitle() {
  if (IsServerClient()) return gServerClient.documentDisplayName + " - " + kProductName;
  if (!LocalDocumentIsOpen()) return kProductName;
  const std::string path = DocumentPath();
  const std::string name = path.empty() ? std::string("<no document is open>") : path.substr(path.rfind('/') + 1);
  return name + " - " + kProductName;
}

bool DocumentIsOpen() { return LocalDocumentIsOpen(); }

bool DocumentIsModified() {
  return LocalDocumentIsOpen() && (RecordChanges() != sSavedChanges || unsavedChangeCount != 0);
}

bool DocumentCanRevert() { return LocalDocumentIsOpen() && DocumentHoldFile != nullptr; }

std::string AskNewFilePath(const std::string& prompt, const std::string& proposedName) {
  return sPrompts.askNewPath ? sPrompts.askNewPath(prompt, proposedName) : std::string();
}

// The script that refuses has told the user why.
bool FinishDocumentOpen() {
  InitScriptNameTables();
  LoadDocumentScripts(nullptr);
  if (gHelperScript && !gHelperScript->UserLoggedIn()) {
    LogMessage("[ERROR] login aborted by script");
    CloseDocument(false);
    ShowWelcomeWindow();
    return false;
  }
  AutoOpenPeriod();
  ShowNavigator();
  ShowTodaysMessages(false);
  return true;
}

bool NewDocumentCommand(const std::string& given) {
  std::string path = given;
  if (path.empty()) {
    path = AskNewFilePath("Please name your new document", "Untitled." + FileTypeExtension(kDocumentType));
    if (path.empty()) return false;
  }
  if (LocalDocumentIsOpen() && !CloseDocumentCommand()) return false;
  if (!NewDocument(path.c_str(), WindowedOpen()).opened) {
    DocumentChanged();
    ShowWelcomeWindow();
    return false;
  }
  SetParam0(DisplayName(path));
  const bool accepted = sPrompts.runSetupAssistant && sPrompts.runSetupAssistant();
  if (!accepted) {
    // Nothing of a document that was never set up is kept.
    CloseDocument(false);
    unlink(path.c_str());
    LogMessage("new document %s abandoned", path.c_str());
    DocumentChanged();
    ShowWelcomeWindow();
    return false;
  }
  SaveRecentDocument(path);
  const bool saved = SaveDocumentCommand() && FinishDocumentOpen();
  DocumentChanged();
  return saved;
}

bool OpenServerDocumentCommand(const std::string& link) {
  if (!CloseDocumentCommand()) return false;
  bool opened = false;
  try {
    OpenServerDocument(link);
    opened = FinishDocumentOpen();
  } catch (const Exception& failure) {
    // The log-in has told the user already (or it was cancelled). The link is not logged: it
    // may hold a password.
    if (!failure.Message().empty()) LogMessage("[ERROR] could not open the server document: %s", failure.Message().c_str());
  }
  DocumentChanged();
  if (!AnyDocumentOpen()) ShowWelcomeWindow();
  return opened;
}

// A server entry of the recent list: the link itself, or the text, a tab and the link.
static std::string ServerLinkOf(const std::string& entry) {
  constexpr char kScheme[] = "brantovale://";
  if (entry.rfind(kScheme, 0) == 0) return entry;
  const std::size_t tab = entry.find('\t');
  return tab != std::string::npos && entry.compare(tab + 1, sizeof kScheme - 1, kScheme) == 0 ? entry.substr(tab + 1)
                                                                                              : std::string();
}

// An older document: converted into a current one beside it when the user agrees, its old
// file archived, and the converted document opened in its place.
static bool OpenOlderDocument(const std::string& path, FourCharCode type) {
  if (RunAlertDialog("Convert document to version 9?", "Do you want to convert this document to Brantovale 9 format?", 1,
                     nullptr, "Convert", "Don't Convert", nullptr, 0) != 1) {
    return false;
  }
  if (!CloseDocumentCommand()) return false;
  const std::string converted = TransmogrifyDocument(path, type);
  DocumentChanged();
  return !converted.empty() && OpenDocumentCommand(converted);
}

bool OpenDocumentCommand(const std::string& given, std::int16_t objectToSelect) {
  std::string path = given;
  // A product link (a server document, an auth link for the scripts), or a server entry of
  // the recent documents.
  if (IsProductLink(path)) return OpenProductLink(path);
  if (!ServerLinkOf(path).empty()) return OpenServerDocumentCommand(ServerLinkOf(path));
  if (path.empty()) {
    if (!sPrompts.askOpenPath) return false;
    path = sPrompts.askOpenPath("");
    if (path.empty()) return false;
  }
  const FourCharCode type = FileTypeFromExtension(ExtensionType(path));
  // A window layout opens in the layout designer.
  if (type == MakeFourCharCode("Form")) return OpenFormsDocument(path) != nullptr;
  // A script opens in a script document window.
  if (type == MakeFourCharCode("BVsl")) return OpenScriptDocument(path) != nullptr;
  // A custom report opens in the report designer, a report chain in the chain window.
  if ((type == kCustomReportType || type == kNonMenuReportType) && gWindowSystem && !HeadlessFlag)
    return OpenReportDocumentWindow(path) != nullptr;
  if (type == kReportChainType && gWindowSystem) return OpenReportChainWindow(path) != nullptr;
  // An analysis opens in its window, for editing, over the books open.
  if (type == kAnalysisType && gWindowSystem && AnyDocumentOpen()) return OpenAnalysisWindow({{}, path}) != nullptr;
  // A Form Group opens in the Form Group window, any other form layout in the forms designer.
  if (gWindowSystem && !HeadlessFlag && IsFormLayoutType(type) && IsFormGroupFile(path))
    return OpenFormGroupWindow(type, path) != nullptr;
  if (IsFormLayoutType(type) && gWindowSystem && !HeadlessFlag) return OpenFormDocument(path, objectToSelect) != nullptr;
  // A bank statement opens in the Statement Coding window of the open document, loaded.
  if (IsStatementFilePath(path) && CurrentDocumentFile && gWindowSystem && !HeadlessFlag) return OpenStatementCodingWindow(path) != nullptr;
  if (IsOlderDocumentType(type)) return OpenOlderDocument(path, type);
  if (type != kDocumentType && !PluginInstallFolder(type).empty()) {
    // A report, chain, form or import map opened from elsewhere is offered to the custom
    // plug-ins folder, where the menus find it.
    SetUpPlugInFolders();
    const bool installed = InstallPlugin(path);
    return installed;
  }
  if (type != kDocumentType) {
    SetParam0(std::filesystem::path(path).filename().string());
    ErrorAlert(kStopAlertKind, kCannotOpenAlert);
    return false;
  }
  // The open document's scripts window closes with it.
  if (!CloseDocumentScriptEditor()) return false;
  const bool opened = OpenDocument(path.c_str(), WindowedOpen()).opened && FinishDocumentOpen();
  if (opened) CheckDocumentLocation(path);
  DocumentChanged();
  if (!AnyDocumentOpen()) ShowWelcomeWindow();
  return opened;
}

bool IsNetworkFileSystem(long type) {
  // NFS, SMB, CIFS, SMB2, Coda, AFS, 9P, FUSE, Ceph, GFS2, OCFS2.
  constexpr unsigned long kNetworkTypes[] = {0x6969,     0x517B,     0xFF534D42, 0xFE534D42, 0x73757245, 0x5346414F,
                                             0x01021997, 0x65735546, 0x00C36400, 0x01161970, 0x7461636F};
  for (unsigned long network : kNetworkTypes)
    if ((unsigned long)(type) == network) return true;
  return false;
}

bool OpenRecentCommand(std::size_t n) {
  const std::string path = RecentDocumentPath(n);
  if (path.empty()) return false;
  if (const std::string link = ServerLinkOf(path); !link.empty()) return OpenServerDocumentCommand(link);
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) {
    ReportOSError(fnfErr);
    RemoveRecentDocument(path);
    return false;
  }
  return OpenDocumentCommand(path);
}

bool CloseDocumentCommand() {
  if (!CloseDocumentScriptEditor()) return false;
  if (IsServerClient() || gServerClient.connected) {
    LogMessage("Closing server document");
    CloseServerDocument();
    DocumentChanged();
    return true;
  }
  if (!LocalDocumentIsOpen()) return true;
  LogMessage("Closing document");
  const bool closed = CloseDocument(true) && !LocalDocumentIsOpen();
  if (closed) LogMessage("closed document");
  DocumentChanged();
  return closed;
}

bool SaveDocumentCommand() {
  if (IsServerClient()) {
    // The field being typed in is finished first, so the commit takes its value; a value
    // that fails its check keeps the user there and saves nothing.
    if (CXEditText* field = CXEditText::ActiveText(); field && !field->FinishEditing()) return false;
    return RemoteSaveServerDocument();
  }
  if (!LocalDocumentIsOpen()) return false;
  if (gFileSys->readOnly || !DocumentHoldFile) {
    // Nothing to put back: the working copy is only read through, as a check.
    if (CurrentDocumentFile) CurrentDocumentFile->CopyTo(nullptr, kOpeningProgressMessage, false);
    return true;
  }
  gGlobal->SetDocumentVersion(kCurrentDocumentVersion);
  // Today's reminders move on before the save, and an open Reminder Messages list shows them so.
  DocumentHooks().ProcessRecurringMessages(DateToday(), false);
  if (CTabbedFileList* reminders = OpenedListWindow(kReminderMessagesCommand)) reminders->ReselectList();
  if (gPeriods && gPeriods->YearNamesChanged()) gPeriods->SaveYearNames();
  if (gTaxTab && gTaxTab->Changed()) gTaxTab->Save();
  try {
    if (!SaveAndReopenWorkingCopy()) return false;
  } catch (const Exception& failure) {
    // The document file holds the saved work; the working copy could not be made again.
    LogMessage("[FAIL] Sorry, can't recover from this file system error. Please reopen the document (%d, %s)",
               int(failure.Code()), failure.Message().c_str());
    RunAlertDialog("Sorry, can't recover from this file system error. Please reopen the document",
                   failure.Message().c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    CloseDocument(false);
    DocumentChanged();
    return false;
  }
  LogMessage("saved document: %s", DocumentPath().c_str());
  if (CurrentDocumentFile) LogMessage("working file at: %s", CurrentDocumentFile->GetPath());
  // An open Transactions list names the document as it was saved, by the title it opened with.
  if (CTabbedFileList* transactions = OpenedListWindow(kShowTransactionsCommand); transactions && transactions->window)
    CWindow::SetTitle(transactions->window, TransactionsListTitle());
  DocumentChanged();
  return true;
}

namespace {

// The server keeps the document: the user chooses how far the server rolls it back, while
// no other client may change it.
bool RollbackServerDocumentCommand() {
  if (!CheckPrivilege(kRevertPrivilege, false)) return false;
  StSingleUser singleUser;
  if (!singleUser.held) return false;
  const bool rolledBack = RollbackServerDocument();
  ClearCodeCaches();
  if (rolledBack) DocumentChanged();
  return rolledBack;
}

}  // namespace

bool RevertDocumentCommand() {
  if (IsServerClient()) return RollbackServerDocumentCommand();
  if (!DocumentCanRevert()) return false;
  if (!CheckPrivilege(kRevertPrivilege, false)) return false;
  if (gSession && gSession->recording) {
    const int result = RollBackDocumentSession();
    // The codes of the dropped changes must not be offered again; the reopened file system
    // may even lie where the old one did, so the caches cannot tell by themselves.
    if (result != kRollbackNothing) ClearCodeCaches();
    DocumentChanged();
    return result != kRollbackNothing;
  }
  const std::string path = DocumentPath();
  SetParam0(DisplayName(path));
  if (DoAlert("Are you sure you want to discard all changes made to \"^0\" since the last Save?", "", 0,
                     nullptr, "Revert", "Cancel", nullptr, 0) != 1)
    return false;
  CloseDocumentScriptEditor();
  CloseDocument(false);
  ClearCodeCaches();
  const bool reopened = OpenDocument(path.c_str(), WindowedOpen()).opened && FinishDocumentOpen();
  DocumentChanged();
  return reopened;
}
