#include "app/shell_services.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "accounting/currency.h"
#include "accounting/gst_stamp_repair.h"
#include "admin/code_change.h"
#include "admin/utf8_conversion.h"
#include "app/program_script_application.h"
#include "books/analysis/analysis_run.h"
#include "dialogs/code_cache.h"
#include "dialogs/filter_menus.h"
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
#include "export/api_export.h"
#include "export/custom_export_report.h"
#include "export/xml/document_xml_dump.h"
#include "export/xml/schema_xml_dump.h"
#include "export/xml/user_settings_xml_dump.h"
#include "forms/start_label.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "import/account_import.h"
#include "import/script_import.h"
#include "import/statement_import.h"
#include "output/mail_sending.h"
#include "output/pdf_document.h"
#include "platform/alsa_sound_player.h"
#include "platform/drawing/graphics.h"
#include "platform/progress.h"
#include "platform/speech_dispatcher.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "records/schema_tables.h"
#include "reports/api_form.h"
#include "reports/gst_return_report.h"
#include "reports/interp/report_interpreter.h"
#include "reports/run/api_report.h"
#include "reports/run/report_run.h"
#include "script/builtins/alert_builtins.h"
#include "script/builtins/builtin_dispatch.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/export_operation.h"
#include "script/builtins/mail_operation.h"
#include "script/builtins/network_builtins.h"
#include "script/builtins/output_hooks.h"
#include "script/builtins/record_code_builtins.h"
#include "script/builtins/record_fields.h"
#include "script/builtins/script_sandbox.h"
#include "script/builtins/script_windows.h"
#include "script/compiler/code_signing_builtins.h"
#include "script/compiler/script_clock.h"
#include "script/compiler/script_debugging.h"
#include "script/compiler/script_handler_services.h"
#include "script/compiler/script_host_services.h"
#include "script/compiler/script_progress.h"
#include "script/count_expression.h"
#include "script/script_value.h"
#include "scriptide/packages/code_signature.h"
#include "selection/selection_engine.h"
#include "server/client_connection.h"
#include "server/client_selection_pool.h"
#include "server/cloud_gateway.h"
#include "server/server_document.h"
#include "server/server_operation.h"
#include "shell/program_version.h"
#include "storage/plugin_folders.h"
#include "storage/session_rollback.h"
#include "storage/storage_services.h"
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

CProgramScriptApplication sScriptApplication;

// The clipboard of scripts: the process's own until the window layer lends its display's.
MClipboard* ScriptClipboard() {
  static CMemoryClipboard clipboard;
  return &clipboard;
}

// What the window layer's parts answer in a run without windows, for the engine's questions
// they would otherwise answer: the windowed program installs the parts themselves over these.
// The progress window never opens, and its clock stands still as the window's does without a
// window system (so a long operation is drawn as often as it always was: never).
class CWindowlessProgressDisplay : public ProgressDisplay {
 public:
  bool Open() override { return false; }
  void Close() override {}
  void SetMessage(const std::string&) override {}
  void Show() override {}
  void DrawBar(std::int32_t, std::int32_t, bool) override {}
  void Yield() override {}
  std::int32_t BarWidth() const override { return kStandardBarWidth; }
  std::uint32_t Ticks() override { return 0; }

 private:
  static constexpr std::int32_t kStandardBarWidth = 283;
};

// No busy cursor spins, so a busy script never opens its progress window.
class CWindowlessBusyCursor : public MScriptBusyCursor {
 public:
  void Spin() override {}
  bool Busy() override { return false; }
  bool Spinning() override { return false; }
  std::uint32_t BusyTicks() override { return 0; }
  void Stop() override {}
  bool Suspended() override { return false; }
  bool SpoolWaitShowing() override { return false; }
  void PumpSpoolWait() override {}
};

// A stop at a breakpoint or step goes on: there is no debugger window to wait in.
class CWindowlessDebugger : public MScriptDebugger {
 public:
  void Stop(BreakContext&) override {}
  void PostShowScriptError() override {}
  void CloseIdle() override {}
};

// A run without windows keeps every session transaction of a journal it recovers, prints
// labels from the first and runs reports with their stored settings.
bool KeepEverySessionTransaction(RollbackRequest&) { return false; }
bool StartAtFirstLabel(StartLabelRecord&) { return true; }
bool RunWithStoredSettings(ReportSettingsRequest&) { return true; }

// The engine under every run: files, records, selections, expressions, documents.
void InstallEngineServices() {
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
  // Documents of older versions are converted to UTF-8 as they are opened.
  InstallUTF8Conversion();
  // Documents of older versions get the GST cycle stamps of faulty versions repaired.
  SetFixBrokenTaxStampsRoutine(&FixBrokenVH7GST);
  // The GST cycle's report prints through the report writer.
  InstallGSTReturnReport();
  // The standard plug-ins the program carries are written out when the set on disk differs.
  InstallStandardPlugInsExtractor(&ExtractStandardPlugins);
  // A document protected by a single password asks for it in "Password Required".
  InstallPasswordRequiredWindow();
  // Fonts for drawing through fontconfig, loaded at the first font request; without any,
  // text draws as boxes.
  InstallDrawingLayer([] { LogMessage("[ERROR] no fonts found: text cannot be drawn"); });
}

// Scripts: their hosts, signing, safe folders, servers and web requests.
void InstallScriptServices() {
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
void InstallExchangeAndOutputServices() {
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
  // The script built-in DoForm prints through the report writer's form operation.
  InstallFormOperation();
  // The printed-forms windows check and edit expressions as the list windows do.
  // The script built-in DoReport runs the shared report operation of the report writer,
  // which also keeps the output preferences (font, size, leading) its parameters set.
  InstallReportOperation();
  // The script built-in Mail sends through the output layer's mail sending (SMTP over TLS).
  SetMailOperation(&SendMailFromScript);
  // The script built-in Analyse and the report runner's analysis documents run through the
  // analysis engine.
  InstallAnalysisEngine();
  // Code changes (renames, merges, ledger structure) made by record windows, imports and
  // scripts run through the administration layer's ChangeCode.
  InstallCodeChange();
}

// What scripts, long operations and reports have in every run, windowed or not.
void InstallRunServices() {
  // Scripts' window and list built-ins find no window open: the program has none yet.
  InstallWindowlessScriptWindows();
  // The script built-in HavePicture looks for the document's record pictures.
  SetPictureProbe(&ProbeRecordPicture);
  // Scripts load, unload and read other scripts through the script hosts and the package
  // loader, and turn spool documents into PDF through the output layer; their clipboard
  // is the process's own.
  InstallScriptApplication(&sScriptApplication);
  InstallScriptClipboard(&ScriptClipboard);
  // Lists and scripts speak through the desktop's speech service.
  SetSpeechEngine(&SpeechDispatcherEngine());
  // The program's sounds play through the desktop's sound system; without a sound device
  // they fail quietly, logged once.
  static AlsaSoundPlayer sSoundPlayer("default", [](const std::string& reason) {
    LogMessage("[ERROR] sounds are not played: %s", reason.c_str());
  });
  SetSoundPlayer(&sSoundPlayer);
  // Until the windows come: no progress window, busy cursor or debugger window, journal
  // recovery keeps every session transaction, labels start at the first, reports run as stored.
  static CWindowlessProgressDisplay sProgressDisplay;
  SetProgressDisplay(&sProgressDisplay);
  static CWindowlessBusyCursor sBusyCursor;
  SetScriptBusyCursor(&sBusyCursor);
  static CWindowlessDebugger sDebugger;
  SetScriptDebugger(&sDebugger);
  SetRollbackChooser(&KeepEverySessionTransaction);
  SetStartLabelAsker(&StartAtFirstLabel);
  SetReportSettingsAsker(&RunWithStoredSettings);
}

}  // namespace

BV_STARTUP_CODE void InstallShellServices() {
  InstallEngineServices();
  InstallScriptServices();
  InstallExchangeAndOutputServices();
  InstallRunServices();
}
