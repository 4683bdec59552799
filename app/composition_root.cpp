#include "app/composition_root.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "adminwin/password_window.h"
#include "adminwin/server_upload.h"
#include "adminwin/user_window.h"
#include "adminwin/users_window.h"
#include "app/application_chores.h"
#include "app/application_preferences_window.h"
#include "app/automation_host.h"
#include "app/document_commands.h"
#include "app/gst_finalise_window.h"
#include "app/gst_report_settings_window.h"
#include "app/link_commands.h"
#include "app/list_pane_types.h"
#include "app/list_window_types.h"
#include "app/new_period_window.h"
#include "app/open_notices.h"
#include "app/power_events.h"
#include "app/product_links.h"
#include "app/program_script_application.h"
#include "app/statement_window.h"
#include "app/stocktake_window.h"
#include "app/toolkit_books_port.h"
#include "banking/auto_allocation_rule_window.h"
#include "banking/bank_transfer_window.h"
#include "banking/cancel_confirmation_window.h"
#include "banking/receipts_window.h"
#include "banking/refund_forms.h"
#include "banking/write_off_window.h"
#include "controls/manual_window.h"
#include "controls/progress_window.h"
#include "controls/web_view.h"
#include "dialogs/cloud_connection_window.h"
#include "dialogs/connect_window.h"
#include "dialogs/file_prompt_dialogs.h"
#include "dialogs/preview_links.h"
#include "dialogs/rollback_window.h"
#include "dialogs/server_document_window.h"
#include "dialogs/spool_wait_window.h"
#include "dialogs/start_label_window.h"
#include "dialogs/transaction_info_window.h"
#include "dialogs/web_view_scripting.h"
#include "documents/document_hooks.h"
#include "documents/document_services.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "enquiry/windows/payments_history_window.h"
#include "formdesign/layout_thumbnail.h"
#include "forms/layout_preview.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/choice_list.h"
#include "dialogs/code_field_check.h"
#include "dialogs/custom_ask.h"
#include "lists/item_list.h"
#include "dialogs/list_script_windows.h"
#include "dialogs/list_view_options.h"
#include "dialogs/mail_attachment_window.h"
#include "lists/message_list_pane.h"
#include "lists/name_list.h"
#include "lists/select_record_window.h"
#include "dialogs/tabbed_file_list.h"
#include "lists/transaction_list.h"
#include "output/mail_values.h"
#include "output/pdf_document.h"
#include "output/preview_shower.h"
#include "output/printer_chooser.h"
#include "output/spool_file.h"
#include "output/spool_wait.h"
#include "platform/drawing/graphics.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_layer_handle.h"
#include "previewwin/page_setup_window.h"
#include "previewwin/preview_window.h"
#include "printwin/meta_form_doc.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/item_window.h"
#include "recwin/open_record_windows.h"
#include "recwin/record_window_types.h"
#include "recwin/script_record_windows.h"
#include "reports/gst_return_report.h"
#include "reportwin/report_preferences_window.h"
#include "reportwin/report_settings_dialog.h"
#include "script/builtins/output_hooks.h"
#include "script/builtins/script_application.h"
#include "script/builtins/script_sandbox.h"
#include "scriptwin/script_busy_cursor.h"
#include "scriptwin/script_debugger.h"
#include "scriptwin/script_editor.h"
#include "scriptwin/signing_window.h"
#include "selection/selection_operation.h"
#include "shell/command_line_app.h"
#include "storage/temp_folder.h"
#include "trnentry/transaction_window_types.h"
#include "ui/framework/desktop.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

// Scripts of the windowed program also reach its windows, the manual and the preferences.
constexpr std::int16_t kScriptSecurityTab = 6;
class CDesktopScriptApplication : public CProgramScriptApplication {
 public:
  std::int32_t LastClickCount() override { return LastNotedClickCount(); }
  void RedrawAllWindows() override {
    if (gDesktop) gDesktop->InvalidateAllWindows();
  }
  // The windowed program shows the page as the script editor's Help on this does.
  bool ShowHelpForKeywords(const std::string& word) override { return gDesktop && ShowScriptHelp(word); }
  std::string AddSafePath(const std::string& prompt) override {
    if (prompt.empty()) {
      RunApplicationPreferences(kScriptSecurityTab);
      return LastSafePathItem();
    }
    Str255 question;
    StringToPStr(prompt, question);
    CFileSpec folder;
    if (!AskFolderDialog(folder, question)) return {};
    const std::string path = folder.GetPathString();
    std::string& list = SafePathList();
    if (list.find(path) == std::string::npos) list += "\r" + path;
    return path;
  }
};
CDesktopScriptApplication sScriptApplication;

// Links of previewed pages run through the application's link commands (as links of a
// document, which may only navigate, but on the program's own pages), its commands and the
// selections of its tables; of a local or a server document.
class CPreviewLinkActions : public ReportLinkActions {
 public:
  bool DocumentOpen() override { return DocumentIsOpen() || DocumentHooks().IsServerClient(); }
  bool ModalLevelActive() override { return gModalRunning; }
  void RunLinkCommand(const LinkCommandParts& command) override {
    if (command.code.size() != 4) return;
    const FourCharCode code = FourCharCode(std::uint8_t(command.code[0])) << 24 | FourCharCode(std::uint8_t(command.code[1])) << 16 |
                              FourCharCode(std::uint8_t(command.code[2])) << 8 | FourCharCode(std::uint8_t(command.code[3]));
    ::RunLinkCommand(code, command.argumentOne, command.argumentTwo,
                     FollowingOwnPageLink() ? ELinkOrigin::kProgram : ELinkOrigin::kDocument);
  }
  void RunAppCommand(std::int32_t command) override { RunEnabledAppCommand(command); }
  void OpenRecord(CSelection* selection) override {
    // The record opens from its table's list, as a double click on its row opens it.
    const std::int16_t table = selection->TableNumber();
    std::int32_t slot = -1;
    if (selection->Count() > 0) {
      selection->GoToFirst();
      slot = std::int32_t(selection->CurrentSlot());
    }
    selection->Dispose();
    const std::int32_t list = ListCommandOfTable(table);
    if (slot < 0 || list == 0 || !OpenListWindow(list)) return;
    if (CTabbedFileList* window = OpenedListWindow(list)) {
      window->RevealRecord(slot);
      window->OpenSelection();
    }
  }
  void ShowNameHistory(CSelection* selection) override {
    {
      OwnedRecord name(NewRecordForTable(kNameTable));
      name->AttachSelection(selection);
      if (selection->Count() > 0 && name->LoadAt(0)) RequestPaymentsHistoryName(name->GetFieldString(NameFields::Code));
    }
    selection->Dispose();
    RunEnabledAppCommand(12516);
  }
  // The list window of a table whose records links open.
  static std::int32_t ListCommandOfTable(std::int16_t table) {
    switch (table) {
      case kTransactionTable: return 2007;
      case kNameTable: return 12514;
      case kProductTable: return 12520;
      case kJobTable: return 12521;
      case kJobSheetTable: return 12515;
      case kAssetTable: return 12522;
      case kAssetCatTable: return 12523;
      default: return 0;
    }
  }
  CSelection* Select(const std::string& specifier, std::string& remaining) override {
    return ApplySelectionOperation(specifier, &remaining, nullptr);
  }
  CSelection* RecordSet(std::int16_t table, const std::string& records) override {
    CSelection* selection = NewSelection(table);
    if (!selection) return nullptr;
    std::size_t at = 0;
    while (at < records.size()) {
      const std::size_t end = std::min(records.find(',', at), records.size());
      const long slot = std::strtol(records.substr(at, end - at).c_str(), nullptr, 10);
      if (slot > 0) selection->AddRecordBySlot(std::int32_t(slot));
      at = end + 1;
    }
    return selection;
  }
  void Alert(const std::string& text) override { DoAlert(text.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0); }
};
CPreviewLinkActions sPreviewLinkActions;

// A script's DoReport or DoForm "preview": the preview window takes a copy of the spool
// document, since the file whose path the script got stays the script's.
bool ShowScriptSpoolPreview(const std::string& title, const std::string& path, float scale) {
  std::string copy;
  const int fd = CreatePrivateTempFile("Script_Preview-", ".xml", copy);
  if (fd < 0) return false;
  ::close(fd);
  std::error_code error;
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
  if (!error && ShowSpoolFileInPreview(copy, title, scale)) return true;
  ::unlink(copy.c_str());
  return false;
}

// The display whose bell the system beep rings, while a windowed run has one open.
MWindowHost* sBellHost = nullptr;
const ProcessStateReset kResetBellHost([] { sBellHost = nullptr; });

// What the windows add when they are shown: dialogs, record and list windows, preview, and
// the windows' answers to what the engine, scripts and reports ask.
BV_STARTUP_CODE void InstallWindowServices() {
  // Scripts redraw the windows, show the manual's page for a keyword and add safe folders
  // through the preferences and the folder dialog.
  InstallScriptApplication(&sScriptApplication);
  // Record classes and record windows ask the open record windows whether a code is in use.
  InstallRecordWindowServices();
  // Code fields of the framework's windows check their codes and offer choice lists.
  InstallCodeFieldChecks();
  // The window framework and the controls read the document's preferences and periods and
  // reach the script language through one port.
  InstallProgramToolkitBooks();
  // A field checked against a validation list offers the list's items in the Choices
  // window when what was typed matches several of them or none.
  SetFieldListChooserRoutine(&ChooseValidationListItem);
  // A new period that made recurring transactions shows the reminder messages due today.
  SetDueRemindersRoutine([] { ShowTodaysMessages(true); });
  // The transaction list's Electronic Payments opens the Electronic Payments window.
  InstallBankTransferWindow();
  // Write Off... asks for the credit notes' details in the Write Off Invoices window.
  InstallWriteOffWindow();
  // Cancel Transaction... asks for the reversal's period, date and description first.
  InstallCancelConfirmationWindow();
  // Send Refund to Debtor and Receive Refund from Creditor open Return Cheque and Reimbursement.
  InstallRefundForms();
  // Opening a period asks for its last day (and a new year's name) in the New Period window.
  InstallNewPeriodWindow();
  // The Form Group window's Open buttons open a layout or group as File > Open does.
  SetFormOpenRoutine([](const std::string& path) { return OpenDocumentCommand(path); });
  // A layout the print windows show without a preview picture gets its thumbnail printed.
  SetLayoutPreviewMakerRoutine(&MakeLayoutThumbnail);
  // The preview's Email addresses its message in the Mail Attachment window of the lists.
  InstallMailAttachmentWindow(&RunMailForm);
  // The cloud account's new password is typed in the administration's password window.
  SetCloudPasswordWindow([](const std::string& user, std::string& password, bool& addToVault) {
    SetPasswordRequest request;
    request.hadPassword = true;
    request.offerVault = true;
    const bool changed = RunSetPassword(user, request) && !request.password.empty();
    password = request.password;
    addToVault = request.addToVault;
    return changed;
  });
  // Scripts reach the web view items of windows.
  static CWebViewScripting webViews;
  InstallScriptWebViews(&webViews);
  // Product links in pages (web view items, the manual) go to the program's link handling.
  SetWebViewLinkHandler([](const std::string& link) { OpenProductLink(link); });
  // The prompts that ask for a file to write or read show the window layer's file dialog
  // (never in a run without windows).
  InstallFileDialogs();
  // Several files chosen in one open dialog are opened one after another by the main loop.
  SetOpenFileQueue(&PostOpenFileChore);
  // The GST report chosen from the Reports menu asks for its settings first.
  SetGSTReportSettingsAsker(&AskGSTReportSettings);
  // ...and, once the return of the current cycle has printed, whether to finalise it.
  SetGSTFinaliseAsker(&AskFinaliseGST);
  // A custom report chosen from the Reports menu or the index asks for its settings first.
  SetReportSettingsAsker(&AskReportSettings);
  // Page Setup of reports, forms and list prints: the printer, its paper, the orientation.
  SetPageSetupAsker(&EditPageSetup);
  // A sheet of labels asks where printing starts when windows are shown.
  SetStartLabelAsker(&AskStartLabelWindow);
  SetRollbackChooser(&ChooseRollbackWindow);
  // Commit Selection in the Items window asks for the Commit Stocktake window by its type.
  RegisterWindowType(kStocktakeWindowType, []() -> CBureaucrat* { return new CStocktake; });
  // An item that stops being stocked with stock leaves inventory through a confirmed journal.
  SetInventoryAdjustmentRoutines(&RunInventoryAdjustmentWindow, &CommitInventoryAdjustment);
  // Get Info in the Transactions window opens Transaction Info.
  SetTransactionInfoRoutine([](std::uint32_t sequence) { OpenTransactionInfo(sequence); });
  // A script's Ask and ChooseFromList show their dialogs (a run without windows binds both
  // to error 56 instead).
  InstallScriptDialogs();
  // Scripts stop at breakpoints and steps, and at a run-time error the user chooses to
  // debug, in the debugger window; "Edit" opens the Scripts window on the error.
  SetScriptDebugger(&TheWindowDebugger());
  // A busy script's progress window opens by the program's busy cursor: once it spins and
  // the busy period has lasted the script's threshold, and not while in the background.
  SetScriptBusyCursor(&TheWindowBusyCursor());
  // "Font..." of List View Options opens the preferences on their Fonts tab.
  SetListFontPreferencesOpener([] { RunApplicationPreferences(2); });
  // A document with named users asks who logs in with the "Log In" window.
  InstallDocumentLoginWindow();
  // Connecting to a server asks in the connect, server document and clone windows.
  InstallServerConnectWindows();
  // Script events name windows, their items and the lists inside them.
  InstallListEventQueries();
  // Long operations show the progress window when windows are shown.
  SetProgressDisplay(TheProgressWindowDisplay());
  // List windows open the record windows of accounts and the chart through the window
  // factory.
  InstallRecordWindowTypes();
  // The Show menu's lists of accounts, names, messages, assets, detail lines, transactions
  // and items open the list windows of their own classes.
  InstallListWindowTypes();
  // The factory makes the list panes of its table whose classes the program holds.
  InstallListPaneTypes();
  // The Users and Security window opens the user window through the window factory.
  InstallUserWindowType();
  // Its "Signing…" button, File > Signing... and the analysis window's Signing open the
  // Signing window through the window factory.
  InstallSigningWindowType();
  // The analysis window's Settings open the analysis preferences through the window factory.
  InstallAnalysisPreferencesWindowType();
  // Its "Upload to Server..." saves the document as File > Save does before sending it.
  InstallDocumentSaver(&SaveDocumentCommand);
  // Today's Messages shows what a notice speaks of through the notice's link command.
  SetMessageLinkRunner([](const std::string& link) { RunLinkText(link, ELinkOrigin::kProgram); });
  // Reports and forms for the Preview destination open in the preview window (when windows
  // are shown), whose links run through the application.
  InstallSpoolPreviewShower(&ShowSpoolFileInPreview);
  // Reports show the Spooling window while they make their pages; its Cancel stops them.
  InstallSpoolWaitWindow(&TheSpoolWaitWindow());
  SetSpoolFilePreviewRoutine(&ShowScriptSpoolPreview);
  InstallReportLinkActions(&sPreviewLinkActions);
  // The Transactions list, enquiries and scripts open transactions in the transaction window.
  InstallTransactionWindowType();
  // The Auto Allocations list and the statement window open rules in the rule windows.
  InstallAutoAllocationRuleWindows();
  // The Names list's Print Statements opens the Print Statements window on its names.
  InstallNameStatementsPrinter(&PrintStatementsOfNames);
  // Its Batch Debtor Receipts offers the highlighted debtors in the Debtor Receipts window.
  InstallNameReceiptsWindow([](const std::vector<std::string>& codes) { RunDebtorReceiptsWindow(codes); });
  // Its Payments History shows the one highlighted name.
  InstallNameHistoryRequest(&RequestPaymentsHistoryName);
}
}  // namespace

BV_STARTUP_CODE void InstallProgramServices() {
  InstallShellServices();
  InstallWindowServices();
}

WindowLayerHandle OpenWindowLayer(bool windowed) {
  WindowLayerHandle layer = OpenWindowLayerHandle(windowed);
  sBellHost = WindowLayerDisplay(*layer);
  // Scripts reach the windows of a windowed run, the lists inside them (the lists' panes
  // a window asks for come from the list layer) and the record windows they run modally;
  // a run that fell back to the shell has none.
  if (sBellHost || !windowed) InstallRecordScriptWindows();
  // A windowed run serves automation on the session bus, when there is one.
  if (sBellHost) StartAutomationService(layer->Windows());
  // And it watches the machine's sleep, power source and lid on the system bus.
  if (sBellHost) StartPowerNotices(layer->Windows());
  SetBeepHook(sBellHost ? +[] {
    if (sBellHost) RingDisplayBell(*sBellHost);
  } : nullptr);
  return layer;
}
