#include "app/composition_root.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "accounting/currency.h"
#include "accounting/gst_stamp_repair.h"
#include "admin/code_change.h"
#include "admin/utf8_conversion.h"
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
#include "app/statement_window.h"
#include "app/stocktake_window.h"
#include "app/toolkit_books_port.h"
#include "banking/auto_allocation_rule_window.h"
#include "banking/bank_transfer_window.h"
#include "banking/cancel_confirmation_window.h"
#include "banking/receipts_window.h"
#include "banking/refund_forms.h"
#include "banking/write_off_window.h"
#include "books/analysis/analysis_run.h"
#include "controls/manual_window.h"
#include "controls/progress_window.h"
#include "controls/web_view.h"
#include "dialogs/cloud_connection_window.h"
#include "dialogs/connect_window.h"
#include "dialogs/file_prompt_dialogs.h"
#include "dialogs/filter_menus.h"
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
#include "documents/new_document.h"
#include "documents/old_document_conversion.h"
#include "documents/password_required.h"
#include "documents/record_pictures.h"
#include "documents/service_addresses.h"
#include "documents/standard_plugins.h"
#include "documents/transaction_attachments.h"
#include "documents/upgrade_on_open.h"
#include "enquiry/windows/payments_history_window.h"
#include "export/api_export.h"
#include "export/custom_export_report.h"
#include "export/xml/document_xml_dump.h"
#include "export/xml/schema_xml_dump.h"
#include "export/xml/user_settings_xml_dump.h"
#include "formdesign/layout_thumbnail.h"
#include "forms/layout_preview.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "import/account_import.h"
#include "import/script_import.h"
#include "import/statement_import.h"
#include "dialogs/choice_list.h"
#include "dialogs/code_cache.h"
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
#include "output/mail_sending.h"
#include "output/mail_values.h"
#include "output/pdf_device.h"
#include "output/pdf_document.h"
#include "output/preview_shower.h"
#include "output/printer_chooser.h"
#include "output/spool_file.h"
#include "output/spool_wait.h"
#include "platform/alsa_sound_player.h"
#include "platform/drawing/graphics.h"
#include "platform/speech_dispatcher.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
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
#include "reports/api_form.h"
#include "reports/gst_return_report.h"
#include "reports/interp/report_interpreter.h"
#include "reports/run/api_report.h"
#include "reportwin/report_preferences_window.h"
#include "reportwin/report_settings_dialog.h"
#include "script/builtins/alert_builtins.h"
#include "script/builtins/builtin_dispatch.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/export_operation.h"
#include "script/builtins/mail_operation.h"
#include "script/builtins/network_builtins.h"
#include "script/builtins/output_hooks.h"
#include "script/builtins/record_code_builtins.h"
#include "script/builtins/record_fields.h"
#include "script/builtins/script_application.h"
#include "script/builtins/script_sandbox.h"
#include "script/builtins/script_windows.h"
#include "script/compiler/code_signing_builtins.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_clock.h"
#include "script/compiler/script_handler_services.h"
#include "script/compiler/script_host_services.h"
#include "script/count_expression.h"
#include "script/script_value.h"
#include "scriptide/packages/code_signature.h"
#include "scriptide/packages/script_loader.h"
#include "scriptwin/script_busy_cursor.h"
#include "scriptwin/script_debugger.h"
#include "scriptwin/script_editor.h"
#include "scriptwin/signing_window.h"
#include "selection/selection_engine.h"
#include "selection/selection_operation.h"
#include "server/client_connection.h"
#include "server/client_selection_pool.h"
#include "server/cloud_gateway.h"
#include "server/server_document.h"
#include "server/server_operation.h"
#include "shell/command_line_app.h"
#include "shell/program_version.h"
#include "storage/plugin_folders.h"
#include "storage/storage_services.h"
#include "storage/temp_folder.h"
#include "trnentry/transaction_window_types.h"
#include "ui/framework/desktop.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"
#include "web/http_request.h"
#include "web/trusted_authorities.h"

namespace {

// Seconds a reachability test waits on the socket and for the connection.
constexpr int kProbeSocketSeconds = 120;
constexpr int kProbeConnectSeconds = 12;

// ServerReachability: one connection of the server client, opened and closed again.
bool ProbeServer(const std::string& host, int port, bool useTLS, std::string& error) {
  auto connection = std::make_unique<CClientConnection>();
  try {
    connection->Connect(host, static_cast<std::uint16_t>(port), useTLS, kProbeSocketSeconds, kProbeConnectSeconds,
                        false);
    connection->Close();
    return true;
  } catch (const Exception& failure) {
    error = std::to_string(failure.Code()) + " " + failure.Message();
    return false;
  }
}

// A certificate failure is explained by the built-in script's handler, when it is loaded.
std::string CertificateInfoFromBuiltInScript(const std::string& url) {
  ScriptValue argument;
  argument.SetText(url);
  ScriptValue result;
  CallIntrinsic(PStrConstant("Built_In:GetServerCertificateInfo"), &result, {&argument});
  std::string info = result.IsText() ? std::string(result.Text()) : std::string();
  argument.Clear();
  result.Clear();
  return info;
}

// HavePicture: the record pictures of the open document.
bool ProbeRecordPicture(PictureKind kind, const std::string& key) {
  std::string data;
  switch (kind) {
    case PictureKind::kTransaction:
      return GetTransactionImage(std::int32_t(std::strtol(key.c_str(), nullptr, 10)), data);
    case PictureKind::kUser:
      return GetUserImage(key, data);
    case PictureKind::kProduct:
      return GetProductImage(key, data);
  }
  return false;
}

// What the built-ins of scripts ask of the script hosts, the package loader, the output
// layer and the windows.
constexpr std::int16_t kScriptSecurityTab = 6;
class CProgramScriptApplication : public MScriptApplication {
 public:
  bool LoadScriptFile(const std::string& path, const ScriptValue*, bool appDomain) override {
    auto* host = new NativeHelperScript;
    host->mDomain = appDomain ? kProgrammedLoadAppDomain : kProgrammedLoadDocDomain;
    AppendHost(host);
    const TrustedSigners trusted = TrustedSignerList();
    return LoadExternalScriptOrPackage(host, path, false, false, &trusted, nullptr);
  }
  void UnloadPackage(const std::string& path) override {
    LogMessage("Unloading package %s", path.c_str());
    UnloadPackageByPath(nullptr, path);
  }
  bool ScriptText(ConstStr255Param caller, const std::string& name, std::string& text) override {
    Str255 wanted;
    CToPStr(name.c_str(), wanted, 255);
    CNativeScript* script = FindScriptInChain(HeadHost(), wanted);
    if (!script || script->mUnloading) return false;
    // A package's scripts are walled off from other packages' scripts.
    CNativeScript* calling = caller[0] ? FindScriptInChain(HeadHost(), caller) : nullptr;
    if (script->mExternal && !(calling && calling->mHost == script->mHost)) return false;
    text = script->mSource;
    return true;
  }
  std::string LoadedScripts(bool selectedOnly) override {
    // No script editor yet: nothing is selected.
    if (selectedOnly) return {};
    std::string list;
    for (NativeHelperScript* host = HeadHost(); host; host = host->mNext)
      for (const CNativeScript* script : host->mScripts)
        list += std::string(script->mLoaded ? "active:" : "inactive:") + PStrToString(script->mName) + "\n";
    return list;
  }
  void DumpLoadedScripts(bool detail) override { DumpScripts(detail); }
  bool UserBreakRequested() override { return ShellInterrupted(); }
  std::int32_t LastClickCount() override { return LastNotedClickCount(); }
  std::string SpoolToPdf(const std::string& path) override {
    Owned<CSpoolFile> spool(new CSpoolFile);
    if (spool->SetPath(path.c_str()) != noErr || spool->Open(GENERIC_READ) != noErr) return {};
    if (spool->IndexSpoolPages() != noErr || spool->PageCount() == 0) return {};
    const std::string pdf = MakePdfFileSpec(false, "XMLtoPDF");
    if (pdf.empty()) return {};
    std::int32_t first = 1;
    spool->ignoreEjects = true;
    if (spool->Replay(spool->PaperRect(), spool->PageRect(), spool->Scale(), pdf, first, spool->PageCount(),
                      nullptr) != noErr)
      return {};
    return pdf;
  }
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
CProgramScriptApplication sScriptApplication;

// The clipboard of scripts: the process's own until the window layer lends its display's.
MClipboard* ScriptClipboard() {
  static CMemoryClipboard clipboard;
  return &clipboard;
}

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

// The engine under every run: files, records, selections, expressions, documents.
BV_STARTUP_CODE void InstallEngineServices() {
  // Alerts and questions of the headless UI port go to the log.
  InstallUIPortHooks();
  // Files and folders: known extensions, temporary files, progress texts.
  InstallStorageServices();
  // Selections of record files: the local search, sort and find engine.
  InstallSelectionEngine();
  // The record tables of documents of the current version.
  InstallCurrentSchema();
  // The built-in functions in every name table the parser fills.
  InstallBuiltinFunctions();
  // Scripts that a custom report runs change its columns' widths.
  SetReportColumnWidthRoutine(&ResizeRunningReportColumn);
  // Counters whose count is an expression work it out in the expression language.
  InstallScriptCountExpression();
  // Change notices raise the server connection's pending-notice flag.
  InstallChangeNoticeFlag();
  // Record fields and record methods of loop variables in expressions.
  InstallRecordFields();
  // Record writes keep the code lookup cache in step; the field codec looks codes up in it.
  InstallListServices();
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
  // Documents of older versions are converted to UTF-8 as they are opened.
  InstallUTF8Conversion();
  // Documents of older versions get the GST cycle stamps of faulty versions repaired.
  SetFixBrokenTaxStampsRoutine(&FixBrokenVH7GST);
  // The GST cycle's report prints through the report writer.
  InstallGSTReturnReport();
  // A new period that made recurring transactions shows the reminder messages due today.
  SetDueRemindersRoutine([] { ShowTodaysMessages(true); });
  // The standard plug-ins the program carries are written out when the set on disk differs.
  InstallStandardPlugInsExtractor(&ExtractStandardPlugins);
  // A document protected by a single password asks for it in "Password Required".
  InstallPasswordRequiredWindow();
  // Fonts for drawing through fontconfig, loaded at the first font request; without any,
  // text draws as boxes.
  InstallDrawingLayer([] { LogMessage("[ERROR] no fonts found: text cannot be drawn"); });
}

// Scripts: their hosts, signing, safe folders, servers and web requests.
BV_STARTUP_CODE void InstallScriptServices() {
  // Scripts keep their code-signing identities in the user's credential store.
  InstallIdentityStore(&CredentialsFilePath);
  // The head script host: the document's scripts and the handlers of its events (log-in,
  // posting), loaded after a command-line open with -z or -Z and unloaded at close.
  InstallScriptHosts();
  // Script packages: signatures are checked against the trusted signers of the settings
  // and made with the identities of the credential store.
  InstallSigningStores(&SettingsFilePath, &CredentialsFilePath);
  // CallHandler finds other loaded scripts and GetCallingModuleName the calling handler
  // through the run time.
  InstallRunTimeHandlerServices();
  // A running script's busy time (its stop test, its progress window's threshold) is
  // measured on the machine's monotonic clock.
  SetScriptClockSource(&TheRealScriptClock());
  // Scripts' safe folders are the document globals' list; ServerReachability connects
  // through the server client; web requests explain certificate failures through the
  // built-in script. The web client (and the TLS library under it) is made ready at the
  // first web request, not at every start.
  InstallSafePathList([] { return gGlobal->PreferenceString(kPrefSafeScriptingPathsOffset); });
  InstallServerReachabilityProbe(&ProbeServer);
  // A server document's general data travel by request, and closing the server connection
  // (also on a fatal stop) closes the server client's connection.
  InstallServerClient();
  // Caches kept beside the server selections follow their tables' changes: the filter
  // menus and the currency rate last looked up.
  AddTableCacheInvalidator([](std::int16_t table) {
    if (table == kFilterTable) GetFilterMenuText(-1, -1, -1);
    if (table == kOffLedgerTable) Currencies().cachedPeriod = 0;
  });
  InstallCertificateInfoSource(&CertificateInfoFromBuiltInScript);
  // A private server's own authority, when the user put its file in the settings folder.
  InstallTrustedAuthorities();
  // The settings file, loaded once for the start-up's readers: the cloud service's gateways
  // as it names them, then the preferences, which start from the same store while the file
  // holds what was read.
  auto settings = std::make_unique<CSettingsStore>(SettingsFilePath());
  settings->Load();
  SetCloudGateways(CloudGatewayAddress(*settings), CloudGatewaySecondaryAddress(*settings));
  HandStartupSettings(std::move(settings));
}

// Import, export, reports, forms, mail and analysis for scripts and the shell.
BV_STARTUP_CODE void InstallExchangeAndOutputServices() {
  // PDF output names the program and its version as its creator.
  InstallPdfCreator(ProgramVersionText());
  // The script built-in Import runs the import subsystem's shared import operation,
  // answering the last sequence number written.
  InstallScriptImport();
  // AddStatementTransaction adds its lines to the statement an importer script fills, and
  // that script's File_Open("STDIN") reads the statement's file.
  InstallStatementLineReceiver();
  // A new document made empty gets the import subsystem's built-in chart of accounts.
  SetImportBuiltinChartRoutine(&ImportBuiltinChartOfAccounts);
  // Older documents are converted through the export subsystem's whole-document dump.
  SetDocumentDumpRoutine(&DumpOldDocumentForConversion);
  // The script built-in Export runs the shared export operation of the export subsystem.
  SetExportOperation(&APIExport);
  SetDocumentXMLDumper(static_cast<bool (*)(CTextFile&, bool, bool)>(&DumpDocumentXML));
  SetSchemaAndUserDumpers(&DumpSchemaXML, &DumpUserSettingsXML);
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
  // The script built-in DoForm prints through the report writer's form operation.
  InstallFormOperation();
  // The printed-forms windows check and edit expressions as the list windows do.
  // The script built-in DoReport runs the shared report operation of the report writer,
  // which also keeps the output preferences (font, size, leading) its parameters set.
  InstallReportOperation();
  // The script built-in Mail sends through the output layer's mail sending (SMTP over TLS).
  SetMailOperation(&SendMailFromScript);
  // The preview's Email addresses its message in the Mail Attachment window of the lists.
  InstallMailAttachmentWindow(&RunMailForm);
  // The script built-in Analyse and the report runner's analysis documents run through the
  // analysis engine.
  InstallAnalysisEngine();
  // Code changes (renames, merges, ledger structure) made by record windows, imports and
  // scripts run through the administration layer's ChangeCode.
  InstallCodeChange();
}

// What the windows add when they are shown: dialogs, record and list windows, preview, sound.
BV_STARTUP_CODE void InstallWindowServices() {
  // Scripts' window and list built-ins find no window open: the program has none yet.
  InstallWindowlessScriptWindows();
  // The script built-in HavePicture looks for the document's record pictures.
  SetPictureProbe(&ProbeRecordPicture);
  // Scripts load, unload and read other scripts through the script hosts and the package
  // loader, and turn spool documents into PDF through the output layer; their clipboard
  // is the process's own.
  InstallScriptApplication(&sScriptApplication);
  InstallScriptClipboard(&ScriptClipboard);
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
  // Lists and scripts speak through the desktop's speech service.
  SetSpeechEngine(&SpeechDispatcherEngine());
  // The program's sounds play through the desktop's sound system; without a sound device
  // they fail quietly, logged once.
  static AlsaSoundPlayer sSoundPlayer("default", [](const std::string& reason) {
    LogMessage("[ERROR] sounds are not played: %s", reason.c_str());
  });
  SetSoundPlayer(&sSoundPlayer);
}

}  // namespace

BV_STARTUP_CODE void InstallProgramServices() {
  InstallEngineServices();
  InstallScriptServices();
  InstallExchangeAndOutputServices();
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
