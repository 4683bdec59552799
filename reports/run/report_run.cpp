#include "reports/run/report_run.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "accounting/gst_cycle.h"
#include "accounting/gst_reprint.h"
#include "accounting/last_posting_time.h"
#include "accounting/ledger_posting.h"
#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/associative_list.h"
#include "foundation/blob_list.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "output/font_names.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "reports/gst_return_report.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/run/report_chain.h"
#include "reports/run/report_run_parts.h"
#include "reports/run/report_settings.h"
#include "reports/run/report_signatures.h"
#include "reports/run/server_report.h"
#include "script/builtins/report_variables.h"
#include "script/builtins/script_sandbox.h"
#include "script/compiler/event_names.h"
#include "script/compiler/native_helper_script.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_scope.h"
#include "script/parser.h"
#include "scriptide/plugins/plugin_menus.h"
#include "storage/file_types.h"
#include "storage/special_folders.h"
#include "storage/temp_folder.h"
#include "storage/text_file_prompts.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace report_run {

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void Fail(ReportRequest* request, std::int16_t result, const std::string& message) {
  if (!request) return;
  request->result = result;
  request->message = message;
}

// A file destination of an interactive run asks for its file: "Please name the PDF file"
// for PDF, a text or HTML file otherwise, named after the title (at most 23 bytes, else
// "Untitled"). False when cancelled.
bool AskOutputFileFor(const std::string& title, std::int32_t destination, std::string& outputFile) {
  if (!outputFile.empty()) return true;
  if (destination != kReportTextFile && destination != kReportHTMLFile && destination != kReportPDF) return true;
  Str255 cut;
  StringToPStr(title, cut, 23);
  std::string name = PStrToString(cut);
  if (name.empty()) name = "Untitled";
  const bool pdf = destination == kReportPDF;
  name += pdf ? ".pdf" : destination == kReportHTMLFile ? ".html" : ".txt";
  outputFile = AskSaveFilePath(pdf ? "Please name the PDF file" : "Please name the file and choose a format", name,
                               UserDocumentsFolder());
  return !outputFile.empty();
}

}  // namespace report_run

using report_run::AskOutputFileFor;
using report_run::Fail;
using report_run::FileNameOf;
using report_run::kParamStandard;
using report_run::RunStandard;
using report_run::WithoutExtension;

namespace {

// An interactive run's preview goes to the preview window; without one the spool document
// stays for whoever asks for it.
void ShowInteractivePreview(const CReport& device, const std::string& reportPath) {
  if (device.spoolPath.empty()) return;
  if (!ShowSpoolPreview(device.spoolPath, device.title, float(device.CurrentScale()) / 100, reportPath))
    LogMessage("[INFO] the report's preview spool document is %s", device.spoolPath.c_str());
}

constexpr std::size_t kMaxTitle = 62;
constexpr std::int16_t kCheckPrivilegeControl = 10;
constexpr std::int16_t kScriptControl = 9;

// Run-parameter and ReportFlags bits the runner reads.
constexpr std::uint32_t kParamPrintTitle = 0x0010;
constexpr std::uint32_t kParamPrintDate = 0x0020;
constexpr std::uint32_t kParamPrintPageNumbers = 0x0040;
constexpr std::uint16_t kFlagsHiddenStandardSettings = 0x0040;

constexpr char kBadRangeLog[] = "[ERROR] bad date/period range for report";

std::int16_t gLastFrom = 0;
std::int16_t gLastTo = 0;
std::string gCurrentReportName = "ReadMe";
// The report "Do Last Report Again..." runs: its file and the name the menu shows.
std::string gLastReportPath, gLastReportName;
bool gNoRemote = false;
// Installed at start-up by the composition root; a service, not run state.
AnalysisDocumentRunner gAnalysisRunner = nullptr;
ReportSettingsAsker gSettingsAsker = nullptr;
// The host of the running report's Script controls, made on first use and disposed when
// the run ends.
std::unique_ptr<NativeHelperScript> gReportScripts;

const ProcessStateReset kResetReportRun([] {
  gLastFrom = gLastTo = 0;
  gCurrentReportName = "ReadMe";
  gLastReportPath.clear();
  gLastReportName.clear();
  gNoRemote = false;
  gReportScripts.reset();
});

FourCharCode FileTypeOfPath(const std::string& path) {
  const std::string name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? 0 : FileTypeFromExtension(name.substr(dot + 1));
}

// The name without a known extension.
std::string TitleName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || FileTypeFromExtension(name.substr(dot + 1)) == 0) return name;
  return name.substr(0, dot);
}

std::string CutTitle(const std::string& title) {
  Str255 cut;
  StringToPStr(title, cut, kMaxTitle);
  return PStrToString(cut);
}

bool ContainsNoCase(const std::string& text, const std::string& word) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
  };
  return lower(text).find(lower(word)) != std::string::npos;
}

bool NamesHold(CNameTable* names, const char* name) {
  if (!names) return false;
  Str255 key;
  CToPStr(name, key);
  return CNameTable::Lookup(names, key, kWholeChain) != nullptr;
}

// ---- Report scripts ----

// Loads the Script controls' scripts into the reports' host; one holding "elevated" in any
// case is refused.
void LoadReportScripts(const std::vector<CCustomControl>& controls) {
  for (const CCustomControl& control : controls) {
    if (control.controlKind != kScriptControl) continue;
    if (ContainsNoCase(control.script, "elevated")) {
      LogMessage("[ERROR] script must not contain 'elevated' keyword");
      LogMessage("[ERROR] A script in this report failed to load");
      continue;
    }
    if (!gReportScripts) {
      gReportScripts = std::make_unique<NativeHelperScript>();
      gReportScripts->mName = "Report Scripts";
    }
    Str255 name;
    StringToPStr(control.label, name);
    if (!gReportScripts->LoadScript(name, control.script, true, false, 0, false, false)) {
      LogMessage("[ERROR] A script in this report failed to load");
    }
  }
}

// Calls every loaded "SetupReport" handler with the report's names in front of the global
// ones; false when one answered 0.
bool CallSetupReport(CRGTerp& terp) {
  if (!gReportScripts || !gReportScripts->HasHandler("SetupReport")) return true;
  const StNameTableScope reportNames(terp.ReportNames());
  // A veto event: a handler answering the number 0 stops the dispatch and refuses.
  return gReportScripts->NativeInvokeForCollection(kEventValidate, PStrConstant("pSetupReport"), {});
}

// ---- The period loop ----

// Runs the interpreter once per period from .. to; false at the first failure, and for a
// range that is not valid (logged).
bool RunPeriods(CRGTerp& terp, std::int16_t from, std::int16_t to) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods || from == 0 || to == 0 || !periods->IsValidPeriod(from) || !periods->IsValidPeriod(to) || from > to) {
    LogMessage("%s", kBadRangeLog);
    return false;
  }
  for (std::int16_t p = from;; p = NextPeriod(p, periods->PeriodsPerYear())) {
    if (!terp.Run(p, p == to)) return false;
    if (p == to) return true;
  }
}

// A report whose name, or a piece of it between at signs, begins with "balance" warns
// about postings during the run with OK only.
bool QuietPostingWarning(const std::string& name) {
  std::size_t start = 0;
  while (true) {
    if (strncasecmp(name.c_str() + start, "balance", 7) == 0) return true;
    const std::size_t at = name.find('@', start);
    if (at == std::string::npos) return false;
    start = at + 1;
  }
}

// ---- Custom reports ----

// A file not signed for the user (the privilege alert has been shown, or logged for a
// request).
void RefuseUnsigned(ReportRequest* request) {
  const std::string message = "Privilege Required: " + PrivilegeName(kSigningPrivilege);
  LogMessage("[ERROR] %s", message.c_str());
  Fail(request, kReportRunRefused, message);
}

// Every Check Privilege control's privilege must be granted; a number that names none
// (0, -1, not a number) is refused.
bool CheckReportPrivileges(const std::vector<CCustomControl>& controls, ReportRequest* request) {
  for (const CCustomControl& control : controls) {
    if (control.controlKind != kCheckPrivilegeControl) continue;
    char* end = nullptr;
    const long number = std::strtol(control.items.c_str(), &end, 10);
    const bool named = end != control.items.c_str() && number > 0 && number < 0x7FFF;
    if (named && CheckPrivilege(std::int16_t(number), request != nullptr)) continue;
    const std::string name = named ? PrivilegeName(std::int16_t(number)) : control.items;
    LogMessage("[ERROR] Privilege Required: %s", name.c_str());
    Fail(request, kReportRunRefused, "Privilege Required: " + name);
    return false;
  }
  return true;
}

// The print options a document keeps for the custom reports it runs: when it holds them,
// the device reads their title, date and page-number flags and stripes as it opens, and a
// run without a request takes their destination. A title the request names stays.
constexpr std::int16_t kReportRunOptionsId = 199;

void UseStoredPrintOptions(CReport& device, const ReportRequest* request, std::int32_t& destination) {
  if (!HasStoredPrintOptions(CurrentDocumentFile, kReportRunOptionsId)) return;
  // The run keeps its own page set-up: the stored scale is not used.
  CPrintOptions options;
  options.Load(CurrentDocumentFile, kReportRunOptionsId);
  if (request && !request->title.empty()) options.title.clear();
  device.UsePrintOptions(options);
  if (!request) destination = options.destination;
}

// A page set-up on a device that prints on a real page (fixed pages, of headless runs and
// callers that size the page, keep theirs); a stored printer that has gone is replaced by
// the default.
void UsePageSetup(ReportPageSetup setup, CReport& device) {
  if (device.fixedPage) return;
  CheckPrintersAvailable(setup.record);
  device.printRecord = setup.record;
  device.margins = setup.margins;
  device.printScale = setup.scale;
}

// The settings dialog of an interactive run: the chosen destination, range and page
// switches go to the device; the choices are remembered in the document (its run
// parameters, sub-summary and custom control values) and in its file when it has one.
// False when cancelled.
bool AskSettings(const std::string& name, const std::string& path, CReportDocument& document, ReportParams& params,
                 std::vector<CCustomControl>& controls, CReport& device, std::int32_t& destination,
                 std::int16_t& from, std::int16_t& to) {
  params.destination = destination;
  params.fromPeriod = from;
  params.toPeriod = to;
  ReportSettingsRequest ask;
  ask.reportName = name;
  ask.reportFlags = document.reportFlags;
  ask.params = &params;
  ask.subSummary = &document.reportSubSummary;
  ask.controls = &controls;
  const ReportPageSetup stored = ReportPageSetupOf(document);
  ReportPageSetup setup = stored;
  if (!device.fixedPage) ask.pageSetup = &setup;
  if (!gSettingsAsker(ask)) return false;
  destination = params.destination;
  from = params.fromPeriod;
  to = params.toPeriod;
  device.printTitle = params.flags & kParamPrintTitle;
  device.printDate = params.flags & kParamPrintDate;
  device.printPageNumbers = params.flags & kParamPrintPageNumbers;
  // New margins or scale lay this run out and stay with the report.
  if (setup != stored) {
    SetReportPageSetup(document, setup);
    UsePageSetup(setup, device);
  }
  document.params = params;
  document.customControls = controls;
  if (!path.empty() && SaveReportFile(document, path) != noErr)
    LogMessage("[INFO] the report's settings could not be kept in %s", path.c_str());
  return true;
}

// A request's destination, switches and range on the device; the destination to open.
std::int32_t UseRequest(CReport& device, const ReportParams& params, ReportRequest* request, std::int16_t& from,
                        std::int16_t& to) {
  device.printTitle = params.flags & kParamPrintTitle;
  device.printDate = params.flags & kParamPrintDate;
  device.printPageNumbers = params.flags & kParamPrintPageNumbers;
  device.includesUnposted = params.flags & kOptIncludeUnposted;
  std::int32_t destination = request->destination;
  if (destination == kReportPDFIntoMemory) {
    destination = kReportPDF;
    device.pdfData = request->output;
    device.printTitle = device.printDate = device.printPageNumbers = false;
  } else if (destination == kReportRawTextInMemory) {
    destination = kReportTextInMemory;
    device.rawText = true;
  }
  if (request->destination != kReportPDFIntoMemory) UseStoredPrintOptions(device, request, destination);
  if (request->rawText) device.rawText = true;
  if (destination == kReportTextInMemory) device.textResult = request->output;
  device.outputFile = request->outputFile;
  from = ReportRangePeriod(request->from);
  to = ReportRangePeriod(request->to);
  return destination;
}

bool AskOutputFile(CReport& device, std::int32_t destination) {
  return AskOutputFileFor(device.title, destination, device.outputFile);
}

// A report held only in memory goes to the server as a temporary report file, which the
// preview is not tied to; true when the server ran it.
bool RunInMemoryOnServer(const CReportDocument& document, CReport& device, std::int16_t from, std::int16_t to,
                         const std::string& name, CNameTable* names, std::int32_t destination) {
  std::string file;
  const int fd = CreatePrivateTempFile("rep_for_server", ".crep", file);
  if (fd < 0) return false;
  close(fd);
  const bool ran = SaveReportFile(document, file) == noErr &&
                   FinishCustomReportOutput(file, kCustomReportType, device, from, to, name, names, destination, true);
  std::remove(file.c_str());
  return ran;
}

// The report's own printer, paper and margins.
void UseReportPageSetup(const CReportDocument& document, CReport& device) {
  UsePageSetup(ReportPageSetupOf(document), device);
}

// The run of a custom report (CREP, SREP) once the device is made; from and to are the
// run's range, which the request may change.
void RunCustom(const std::string& path, CReport& device, ReportRequest* request, CNameTable* names,
               std::int16_t& from, std::int16_t& to) {
  CReportDocument document;
  const OSErr read = LoadReportFile(path, document);
  if (read == kReportNoResourceList) {
    DoAlert("This report document is in an obsolete format. It cannot be used.", FileNameOf(path).c_str(), 2,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  if (read != noErr) {
    if (read != kReportNoResourceList && read != kReportWrongVersion) LogMessage("[ERROR] failed to read report document");
    Fail(request, kReportRunFailed, "The report document could not be read");
    return;
  }
  ReportDocumentRun run;
  if (!IsPathSignedForUser(path, &run.signedForUser, request != nullptr)) {
    RefuseUnsigned(request);
    return;
  }
  run.name = TitleName(FileNameOf(path));
  run.path = path;
  UseReportPageSetup(document, device);
  RunReportInMemory(document, device, request, names, from, to, run);
}

}  // namespace

void RunReportInMemory(CReportDocument& document, CReport& device, ReportRequest* request, CNameTable* names,
                       std::int16_t& from, std::int16_t& to, ReportDocumentRun& run) {
  ReportParams params = document.params;
  params.flags &= ~kParamStandard;
  device.fontRegistry = document.fontList;
  // A report drawn in the standard font keeps quiet about fonts the computer lacks.
  SubstituteMissingFonts(device.fontRegistry, (document.reportFlags & kReportStandardFont) != 0);

  std::vector<CCustomControl> controls = document.customControls;
  if (!CheckReportPrivileges(controls, request)) return;
  const std::uint16_t reportFlags = document.reportFlags;
  std::int32_t destination = params.destination;
  if (request) {
    destination = UseRequest(device, params, request, from, to);
  } else if ((reportFlags & kFlagsHiddenStandardSettings) && (reportFlags & 0x1000) && !(reportFlags & 0x0200)) {
    // Nothing to set: the preview with the stored range.
    destination = kReportPreview;
    device.printTitle = device.printDate = device.printPageNumbers = false;
  } else {
    UseStoredPrintOptions(device, request, destination);
    // With windows the settings dialog asks; without, the stored settings stand.
    if (gSettingsAsker &&
        !AskSettings(run.name, run.path, document, params, controls, device, destination, from, to))
      return;
  }
  run.asked = true;
  params.destination = destination;
  params.fromPeriod = from;
  params.toPeriod = to;

  // Read after the dialog, whose sub-summary the run uses.
  CRGTerp terp;
  terp.Init(&device);
  if (request) terp.loopRecordHook = request->loopRecordHook;
  terp.traceLines = run.trace;
  std::uint16_t flags = 0;
  if (!terp.ReadReport(document, &flags)) {
    LogMessage("[ERROR] failed to read report document");
    Fail(request, kReportRunFailed, terp.errorText);
    return;
  }
  const std::int64_t postingStart = GetLastPostingTime();
  // The run owns the scripts it loads: a report's handlers never answer for another's.
  struct UnloadScripts {
    ~UnloadScripts() { gReportScripts.reset(); }
  } unloadScripts;
  LoadReportScripts(controls);

  terp.ApplySettings(params, flags, run.signedForUser, &controls, names);
  if ((flags & kFlagsHiddenStandardSettings) && NamesHold(terp.ReportNames(), "Include_Unposted")) {
    Str255 key;
    CToPStr("Include_Unposted", key);
    CIdentifier* found = CNameTable::Lookup(terp.ReportNames(), key, kWholeChain);
    if (CVariable* variable = found ? found->AsVariable() : nullptr) device.includesUnposted = variable->GetLong() != 0;
  }
  if (!CallSetupReport(terp) && run.setupReportRefuses) {
    Fail(request, kReportRunRefused, "SetupReport aborted the report");
    terp.ReleaseParts();
    return;
  }
  if (!request) device.SetTitle(run.name.c_str());
  device.CheckPageFit(terp.ColumnRuler().TotalWidth());
  // A run the server makes leaves no timings here: the last local run's are dropped.
  if (run.timeParts)
    for (CRGPart& part : document.parts) {
      part.runCount = 0;
      part.runMicroseconds = 0;
    }
  // On a server document the server may run the report next to the data.
  if (ServerMayRunReports() && RunOnServer(document.reportFlags) &&
      (run.path.empty() ? RunInMemoryOnServer(document, device, from, to, run.name, names, destination)
                        : FinishCustomReportOutput(run.path, FileTypeOfPath(run.path), device, from, to, run.name,
                                                   names, destination, false))) {
    if (request && destination == kReportPreview) request->spoolPath = device.spoolPath;
    terp.ReleaseParts();
    return;
  }
  if ((!request && !AskOutputFile(device, destination)) || !device.OpenReport(destination, 1)) {
    Fail(request, kReportRunFailed, "The report could not be opened");
    terp.ReleaseParts();
    return;
  }
  terp.timeParts = run.timeParts;
  bool ok = RunPeriods(terp, from, to);
  run.passed = ok;
  if (run.timeParts && terp.RunParts().size() == document.parts.size())
    for (std::size_t i = 0; i < document.parts.size(); ++i) {
      document.parts[i].runCount = terp.RunParts()[i].runCount;
      document.parts[i].runMicroseconds = terp.RunParts()[i].runMicroseconds;
    }
  if (!ok) {
    // Where the failing pass stopped (the interpreter has reported the error).
    run.failedPart = terp.partNumber;
    run.failedCellColumn = terp.failedCell ? terp.failedCell->columnNumber : 0;
  }
  const bool keep = (ok || run.keepFailedOutput) && CheckPostingsDuringRun(postingStart, QuietPostingWarning(run.name));
  device.CloseReport(keep);
  if (ok && device.errorCode != 0) ok = false;
  if (request) {
    if (destination == kReportPreview) request->spoolPath = device.spoolPath;
    if (!ok) Fail(request, std::int16_t(terp.errorCode ? terp.errorCode : kReportRunFailed), terp.errorText);
  } else if (destination == kReportPreview) {
    ShowInteractivePreview(device, run.path);
  }
  terp.ReleaseParts();
}

namespace {

// ---- Report chains ----

// The link's report: a bare name, looked for beside the chain, then in the Reports folders.
std::string FindLinkReport(const std::string& chainPath, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    LogMessage("[ERROR] a chain link may name only a report of the Reports folders: %s", name.c_str());
    return "";
  }
  const std::size_t slash = chainPath.rfind('/');
  if (slash != std::string::npos) {
    for (const char* extension : {"", ".crep", ".srep"}) {
      const std::string beside = chainPath.substr(0, slash + 1) + name + extension;
      if (FileTypeOfPath(beside) != 0 && access(beside.c_str(), R_OK) == 0) return beside;
    }
  }
  return OpenDataFileAtPath(name, true, true);
}

// The file a chain's n-th separate report is written to: the caller's file for the
// first, the same name with "-n" before its extension for the others.
std::string SeparateOutputFile(const std::string& file, std::int32_t n) {
  if (file.empty() || n == 1) return file;
  const std::size_t slash = file.rfind('/');
  const std::size_t dot = file.rfind('.');
  const std::size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? file.size() : dot;
  return file.substr(0, at) + "-" + std::to_string(n) + file.substr(at);
}

// A request's font scale is a factor on the device's own (0.75, with which a size-s font
// is s units high: s pixels on screen and in the preview, s points in a PDF), never a
// replacement for it, so a report run by a command or a script prints its fonts at the
// sizes a window's run does.
void ScaleFontsForRequest(CReport& device, const ReportRequest* request) {
  if (request) device.mFontScale *= request->fontScale;
}

// One link of a chain of separate reports for period p: a report of its own with the
// link file's page set-up, title and switches, its Script controls loaded and asked
// ("SetupReport"), opened without a print dialog and closed with its output when the run
// succeeded. Text in memory is appended to the request's. A link that ends early (its
// scripts refuse, its report cannot be opened) answers true so that the chain goes on.
bool RunSeparateLink(const CReportDocument& document, ReportParams params, bool signedForUser,
                     const std::string& linkPath, std::int16_t p, std::int32_t destination, std::int32_t n,
                     ReportRequest* request, CNameTable* names, CRGTerp& failed) {
  CReport device;
  device.Setup(CutTitle(TitleName(FileNameOf(linkPath))).c_str(), nullptr, nullptr);
  UseReportPageSetup(document, device);
  ScaleFontsForRequest(device, request);
  device.fontRegistry = document.fontList;
  SubstituteMissingFonts(device.fontRegistry, (document.reportFlags & kReportStandardFont) != 0);
  device.printTitle = params.flags & kParamPrintTitle;
  device.printDate = params.flags & kParamPrintDate;
  device.printPageNumbers = params.flags & kParamPrintPageNumbers;
  device.includesUnposted = params.flags & kOptIncludeUnposted;
  std::string text;
  if (request) {
    device.rawText = request->rawText || request->destination == kReportRawTextInMemory;
    if (destination == kReportTextInMemory) device.textResult = &text;
    device.outputFile = SeparateOutputFile(request->outputFile, n);
  }
  CRGTerp terp;
  terp.Init(&device);
  if (request) terp.loopRecordHook = request->loopRecordHook;
  std::uint16_t flags = 0;
  if (!terp.ReadReport(document, &flags)) return true;
  std::vector<CCustomControl> controls = document.customControls;
  terp.ApplySettings(params, flags, signedForUser, &controls, names);
  struct UnloadScripts {
    ~UnloadScripts() { gReportScripts.reset(); }
  } unloadScripts;
  LoadReportScripts(controls);
  if (!CallSetupReport(terp)) {
    LogMessage("[ERROR] report aborted by SetupReport");
    terp.ReleaseParts();
    return true;
  }
  if (!device.OpenReport(destination, 0)) {
    terp.ReleaseParts();
    return true;
  }
  bool ok = terp.Run(p, true);
  device.CloseReport(ok && CheckPostingsDuringRun(GetLastPostingTime(), false));
  ok = ok && device.errorCode == 0;
  if (ok && request && request->output && destination == kReportTextInMemory) request->output->append(text);
  if (ok && request && destination == kReportPreview && request->spoolPath.empty()) request->spoolPath = device.spoolPath;
  if (!ok) {
    failed.errorCode = terp.errorCode;
    failed.errorText = terp.errorText;
  }
  terp.ReleaseParts();
  return ok;
}

// The settings window of an interactive chain run (the report settings dialog without the
// account options and sort, which are the links' own): the destination, the page switches,
// the period range and the page break between periods. The choices go to the device and
// the chain's parameters (its separate-reports switch kept); false when cancelled.
bool AskChainSettings(CReportChain& chain, const std::string& name, CReport& device, std::int32_t& destination,
                      std::int16_t& from, std::int16_t& to) {
  constexpr std::uint16_t kChainDialogFlags = 0x0040 | 0x0100;  // no standard settings, no sub-summaries
  ReportParams params = chain.params;
  params.destination = destination;
  params.fromPeriod = from;
  params.toPeriod = to;
  SubSummarySpec noSubSummary;
  std::vector<CCustomControl> noControls;
  ReportSettingsRequest ask;
  ask.reportName = name;
  ask.reportFlags = std::uint16_t((chain.reportFlags & 0x0007) | kChainDialogFlags);
  ask.params = &params;
  ask.subSummary = &noSubSummary;
  ask.controls = &noControls;
  // The one report of the chain is laid out on the chain's page; separate reports on their own.
  ReportPageSetup setup = chain.pageSetup;
  if (!chain.Separate() && !device.fixedPage) ask.pageSetup = &setup;
  if (!gSettingsAsker(ask)) return false;
  if (ask.pageSetup) UsePageSetup(setup, device);
  params.flags = (params.flags & ~kChainSeparateReports) | (chain.params.flags & kChainSeparateReports);
  chain.params = params;
  destination = params.destination;
  from = params.fromPeriod;
  to = params.toPeriod;
  device.printTitle = params.flags & kParamPrintTitle;
  device.printDate = params.flags & kParamPrintDate;
  device.printPageNumbers = params.flags & kParamPrintPageNumbers;
  return true;
}

// A chain runs its links in order once per period, into one report: A and B over two
// periods print A1, B1, A2, B2. A missing link stops the run (message 186); a link the user
// may not use is skipped; a link that fails stops the run.
void RunChain(const std::string& path, CReport& device, ReportRequest* request, CNameTable* names,
              std::int16_t& from, std::int16_t& to) {
  CReportChain chain;
  const OSErr read = chain.Read(path);
  if (read == kReportWrongVersion) {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    file->ReportWrongVersion();
  }
  if (read != noErr) {
    if (read != kReportWrongVersion)
      DoAlert("This document is in an obsolete format. You should use Save As to save it in the new format.", "", 2,
              nullptr, kDefaultButtons, nullptr, nullptr, 0);
    Fail(request, kReportRunFailed, "The report chain could not be read");
    return;
  }
  const std::vector<CRepLink>& links = chain.links;
  const ReportParams& chainParams = chain.params;
  std::int32_t destination = chainParams.destination;
  if (!chain.Separate()) UsePageSetup(chain.pageSetup, device);
  if (request) {
    destination = UseRequest(device, chainParams, request, from, to);
  } else if (gSettingsAsker &&
             !AskChainSettings(chain, TitleName(FileNameOf(path)), device, destination, from, to)) {
    return;
  }
  const CPeriods* periods = CPeriods::Installed();
  if (!periods || (from != 0 && !periods->IsValidPeriod(from)) || (to != 0 && !periods->IsValidPeriod(to))) {
    LogMessage("%s", kBadRangeLog);
    Fail(request, kReportRunFailed, "bad date/period range for report");
    return;
  }
  const bool separate = chain.Separate();
  if (separate && request && request->destination == kReportPDFIntoMemory) {
    Fail(request, kReportRunFailed, "A chain of separate reports cannot be returned as one PDF");
    return;
  }
  CRGTerp terp;
  terp.Init(&device);
  if (request) terp.loopRecordHook = request->loopRecordHook;
  if (!separate && !device.OpenReport(destination, 1)) {
    Fail(request, kReportRunFailed, "The report could not be opened");
    return;
  }
  const std::int64_t postingStart = GetLastPostingTime();
  bool ok = true;
  std::int32_t separateCount = 0;
  for (std::int16_t p = from; ok && to >= from; p = NextPeriod(p, periods->PeriodsPerYear())) {
    for (std::size_t i = 0; ok && i < links.size(); ++i) {
      const CRepLink& link = links[i];
      const std::string linkPath = FindLinkReport(path, link.name);
      if (linkPath.empty()) {
        const std::string missing = "Missing component: \u201c" + link.name + "\u201d";
        DoAlert("Could not find one of the components of this report chain. Report aborted.", missing.c_str(), 2,
                nullptr, kDefaultButtons, nullptr, nullptr, 0);
        Fail(request, kReportRunFailed, "Missing component: " + link.name);
        ok = false;
        break;
      }
      bool signedForUser = false;
      if (!IsPathSignedForUser(linkPath, &signedForUser, true)) {
        LogMessage("[ERROR] chain link not signed for this user: %s", link.name.c_str());
        continue;
      }
      CReportDocument document;
      if (LoadReportFile(linkPath, document) != noErr) continue;  // an unreadable link ends itself
      if (!CheckReportPrivileges(document.customControls, request)) continue;
      ReportParams params = link.params;
      params.pageBreakBetween = 0;
      params.flags &= ~kParamStandard;
      if (params.breakdownCodes.empty() && params.allCodes == 0) params.breakdownKind = 0;
      params.period = params.fromPeriod = params.toPeriod = p;
      params.destination = destination;
      if (separate) {
        ok = RunSeparateLink(document, params, signedForUser, linkPath, p, destination, ++separateCount, request,
                             names, terp);
        continue;
      }
      std::uint16_t flags = 0;
      if (!terp.ReadReport(document, &flags)) continue;
      std::vector<CCustomControl> controls = document.customControls;
      terp.ApplySettings(params, flags, signedForUser, &controls, names);
      ok = terp.Run(p, p == to && i + 1 == links.size());
      terp.ReleaseParts();
    }
    if (p == to) break;
    if (ok && !separate && chainParams.pageBreakBetween) device.ForcePageBreak();
  }
  if (separate) {
    if (!ok && request && request->result == 0)
      Fail(request, std::int16_t(terp.errorCode ? terp.errorCode : kReportRunFailed), terp.errorText);
    return;
  }
  const bool keep = ok && CheckPostingsDuringRun(postingStart, false);
  device.CloseReport(keep);
  if (ok && device.errorCode != 0) ok = false;
  if (request) {
    if (destination == kReportPreview) request->spoolPath = device.spoolPath;
    if (!ok && request->result == 0)
      Fail(request, std::int16_t(terp.errorCode ? terp.errorCode : kReportRunFailed), terp.errorText);
  } else if (destination == kReportPreview) {
    ShowInteractivePreview(device, path);
  }
}
}  // namespace

// ---- Ranges ----

std::uint32_t ReportRangeValue(const std::string& text) {
  std::string value = text.substr(0, 31);
  if (value.empty()) return DateToday();
  if (value.size() < 5) return std::uint32_t(std::atoi(value.c_str()));
  Str255 pascal;
  StringToPStr(value, pascal);
  if (value.find('/') != std::string::npos) return StartNumFormatter().ParseDate(pascal);
  return ParseDateByFormat(kDateStyleDigits, pascal);
}

std::int16_t ReportRangePeriod(std::uint32_t value) {
  if (value <= 9999) return std::int16_t(value);
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->DateToPeriod(value, false) : 0;
}

std::int16_t GetFromPeriod() {
  if (gLastFrom != 0) return gLastFrom;
  return ReportRangePeriod(DateToday());
}

std::int16_t GetToPeriod() {
  if (gLastTo != 0) return gLastTo;
  return ReportRangePeriod(DateToday());
}

bool CheckPostingsDuringRun(std::int64_t start, bool quiet) {
  // Every document this version opens is local: its own postings cannot happen during a
  // run of the main thread, so the output stays.
  (void)start;
  (void)quiet;
  return true;
}

const std::string& CurrentReportName() { return gCurrentReportName; }
const std::string& LastReportPath() { return gLastReportPath; }
const std::string& LastReportName() { return gLastReportName; }
bool ReportNoRemoteFlag() { return gNoRemote; }
void SetReportNoRemoteFlag(bool on) { gNoRemote = on; }

// ---- Runs ----

bool ServerMayRunReports() { return DocumentHooks().IsServerClient() && !gNoRemote && !gNoRemoteMode; }

void SetAnalysisDocumentRunner(AnalysisDocumentRunner runner) { gAnalysisRunner = runner; }
void SetReportSettingsAsker(ReportSettingsAsker asker) { gSettingsAsker = asker; }

bool CheckControlPrivileges(const std::vector<CCustomControl>& controls, ReportRequest* request) {
  return CheckReportPrivileges(controls, request);
}

void RunCustomReport(const std::string& path, ReportRequest* request, CNameTable* names) {
  std::int16_t from = GetFromPeriod();
  std::int16_t to = GetToPeriod();
  if (NamesHold(names, "noremote")) gNoRemote = true;
  const FourCharCode type = FileTypeOfPath(path);
  const std::string name = FileNameOf(path);
  // A report run by the user (not a command-line run, one of the hidden "~" reports or a
  // Navigator panel's page) is the one "Do Last Report Again..." runs next.
  if (!HeadlessFlag && !name.empty() && name[0] != '~' && (!request || request->userRun)) {
    gLastReportPath = path;
    gLastReportName = TitleName(name);
  }
  CReport device;
  const std::string title = request && !request->title.empty() ? request->title : TitleName(name);
  device.Setup(CutTitle(title).c_str(), nullptr, nullptr);
  device.showsWaitWindow = !request || request->showsWaitWindow;
  ScaleFontsForRequest(device, request);
  if (type == kAliasType) {
    DoAlert("Obsolete report file", "Please use the new version of this report", 2, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    Fail(request, kReportRunFailed, "Obsolete report file");
  } else if (type == kCustomReportType || type == kNonMenuReportType) {
    RunCustom(path, device, request, names, from, to);
  } else if (type == kStandardReportType) {
    RunStandard(path, request, names, from, to);
  } else if (type == kReportChainType) {
    RunChain(path, device, request, names, from, to);
  } else if (type == kAnalysisType && gAnalysisRunner) {
    if (IsPathSignedForUser(path, nullptr, request != nullptr)) {
      gAnalysisRunner(path, device, request, names, from, to);
    } else {
      RefuseUnsigned(request);
    }
  } else if (type == kAnalysisType) {
    LogMessage("[ERROR] custom analyses cannot be run by this version: %s", name.c_str());
    Fail(request, kReportRunFailed, "Custom analyses cannot be run by this version");
  } else {
    LogMessage("[ERROR] unknown report type");
    Fail(request, kReportRunFailed, "unknown report type");
  }
  gLastFrom = from;
  gLastTo = to;
}

void RunReportDocument(const std::string& path, ReportRequest* request, CNameTable* names) {
  const FourCharCode type = FileTypeOfPath(path);
  if (type == kFormLayoutType) {
    // The form-printing window does not exist in this version.
    LogMessage("[ERROR] report forms cannot be printed by this version: %s", FileNameOf(path).c_str());
    Fail(request, kReportRunFailed, "Report forms cannot be printed by this version");
    return;
  }
  if (type == kAnalysisType || type == kAliasType || type == kCustomReportType || type == kNonMenuReportType ||
      type == kStandardReportType || type == kReportChainType) {
    RunCustomReport(path, request, names);
    return;
  }
  if (!HeadlessFlag) SysBeep();
  Fail(request, kReportRunFailed, "unknown report type");
}

bool RunReportFile(const std::string& name, ReportRequest* request, CNameTable* names) {
  const std::string path = OpenDataFileAtPath(name, true, true);
  if (path.empty()) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  gCurrentReportName = TitleName(FileNameOf(path));
  RunReportDocument(path, request, names);
  gCurrentReportName = "ReadMe";
  return true;
}

namespace {

// A link names a report of the Reports folders by its bare name only.
bool IsBareReportName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find(':') == std::string::npos;
}

// The title of a link's run: the file name, cut at its last '.' when its first '.' lies
// within its last 11 characters, at most 62 bytes.
std::string LinkTitle(const std::string& path) {
  if (path.find('/') == std::string::npos) LogMessage("[ERROR] bad path: %s", path.c_str());
  std::string name = FileNameOf(path);
  const std::size_t first = name.find('.');
  if (first != std::string::npos && name.size() - first <= 11) name.resize(name.rfind('.'));
  return CutTitle(name);
}

}  // namespace

std::string RunReportFromCommand(const AssociativeList& parameters) {
  AssociativeList pairs = parameters;
  pairs.Add("override_doc_custom", "true");
  CNameTable names(nullptr, "caller");
  const StReportSettings settings(names);
  SetReportSettingsFromPairs(names, pairs);
  Str255 cut;
  StringToPStr(parameters.Lookup("report"), cut);
  const std::string report = PStrToString(cut);
  const std::string path = IsBareReportName(report) ? OpenDataFileAtPath(report, true, true) : std::string();
  if (!IsBareReportName(report)) LogMessage("[ERROR] a report link may name only a report of the Reports folders: %s", report.c_str());
  std::string spool;
  if (!path.empty()) {
    ReportRequest request;
    request.destination = kReportPreview;
    request.from = ReportRangeValue(parameters.Lookup("from"));
    request.to = ReportRangeValue(parameters.Lookup("to"));
    request.title = LinkTitle(path);
    RunCustomReport(path, &request, &names);
    spool = request.spoolPath;
  }
  return spool;
}
