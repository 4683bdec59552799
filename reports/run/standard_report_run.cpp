// The standard reports (HREP files): the tax return of the current GST cycle, printed or
// finalised, or finalised cycles printed again; the kinds this version does not print.
#include "reports/run/report_run_parts.h"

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

using report_run::AskOutputFileFor;
using report_run::Fail;
using report_run::FileNameOf;
using report_run::kParamStandard;
using report_run::WithoutExtension;

namespace {

constexpr FourCharCode kStandardKindType = MakeFourCharCode("HREF");
constexpr std::int16_t kParamsId = 129;
// Standard-report privileges: "GST Report/Finalisation" and the other built-in reports'.
constexpr std::int16_t kTaxReturnKind = 2;
constexpr char kNotSupportedMessage[] = "Sorry, the built-in report is not supported by this version. It cannot be printed.";

// The reprint parameters of a GST report run, from the run's variables: ReprintCycle (0: the
// current cycle), UseReprintFigures, and ReprintCycles, a list of finalised cycles ("3,4,5")
// reprinted into one report with their grand total. A cycle without a finalisation log
// entry is left out.
SGSTReprintParams GSTReprintParamsOf(CNameTable* names) {
  SGSTReprintParams params;
  if (!names) return params;
  const std::int16_t cycle = std::int16_t(names->GetLong("ReprintCycle"));
  std::string list;
  names->GetStringValue("ReprintCycles", list);
  std::vector<std::int16_t> wanted;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const int n = std::atoi(list.substr(at, comma - at).c_str());
    if (n > 0) wanted.push_back(std::int16_t(n));
    at = comma + 1;
  }
  if (cycle > 0) wanted.insert(wanted.begin(), cycle);
  std::vector<std::int32_t> entries;
  for (std::int32_t entry : FinalisationLogEntries(true)) {
    SGSTReprintParams logged;
    if (!LoadGSTLogEntry(entry, logged)) continue;
    if (std::find(wanted.begin(), wanted.end(), logged.cycle) == wanted.end()) continue;
    if (logged.cycle == cycle && params.cycle == 0) params = logged;
    entries.push_back(entry);
  }
  if (cycle > 0 && params.cycle == 0) params.cycle = cycle;  // no log entry: the current settings
  if (wanted.size() > 1) params.entries = entries;
  params.useReprintFigures = names->GetLong("UseReprintFigures") != 0;
  return params;
}

// A tax return that did not print: the request's failure, and for a run from the Reports
// menu an alert that says why.
void FailGSTReturn(ReportRequest* request, const SGSTRunRequest& run) {
  Fail(request, kReportRunFailed, "The report could not be printed");
  if (request) return;
  const std::string why = run.outputFile.empty() ? std::string("The report's output could not be opened.")
                                                 : "The file " + run.outputFile + " could not be written.";
  DoAlert("The GST return could not be printed", why.c_str(), 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// The GST report file run on the server for a fresh return over the selection the server
// knows as source ("__source_sel"), into the run's output; true when the server ran it.
bool RunGSTFileOnServer(const std::string& path, const SGSTRunRequest& run, const std::string& source,
                        std::int16_t from, std::int16_t to) {
  CReport device;
  const std::string title = WithoutExtension(FileNameOf(path));
  device.Setup(title.c_str(), nullptr, nullptr);
  device.outputFile = run.outputFile;
  device.textResult = run.textResult;
  CNameTable names(nullptr, "gst");
  const StReportSettings settings(names);
  names.Insert(NewVariableWithText("__source_sel", source.c_str()));
  std::string result;
  const ServerReportOutcome outcome =
      RequestServerReport(path, kStandardReportType, device, from, to, title, &names, run.destination, result);
  if (outcome != ServerReportOutcome::kDelivered) return false;
  DeliverServerReport(result, path, device, title, run.destination, false);
  return true;
}

}  // namespace

namespace report_run {

void RunStandard(const std::string& path, ReportRequest* request, CNameTable* names, std::int16_t& from,
                 std::int16_t& to) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  if (file->ReadResourceMap(kStandardReportType) != noErr || !file->IsOpenWithResources()) {
    Fail(request, kReportRunFailed, "The report document could not be read");
    return;
  }
  ReportParams params = ReadReportParams(*file->resourceMap, kParamsId);
  params.flags |= kParamStandard;
  const std::int16_t kind = file->GetShortResource(kStandardKindType, 0, -1);
  std::int32_t destination = params.destination;
  if (request) {
    destination = request->destination == kReportPDFIntoMemory ? std::int32_t(kReportPDF) : request->destination;
    if (destination == kReportRawTextInMemory) destination = kReportTextInMemory;
    from = ReportRangePeriod(request->from);
    to = ReportRangePeriod(request->to);
  }
  if (kind == kTaxReturnKind) {
    if (!CheckPrivilege(kGSTReportPrivilege, request != nullptr)) {
      Fail(request, kReportRunRefused, "Privilege Required: " + PrivilegeName(kGSTReportPrivilege));
      return;
    }
    if (gGlobal && gGlobal->Boolean(kBooleanGSTProcessingSuppressed)) {
      DoAlert("This document is not set up for GST processing.", "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      Fail(request, kReportRunRefused, "This document is not set up for GST processing.");
      return;
    }
    SGSTRunRequest run;
    run.destination = destination;
    run.outputFile = request ? request->outputFile : std::string();
    run.textResult = request && destination == kReportTextInMemory ? request->output : nullptr;
    run.noFinalise = true;
    SGSTReprintParams reprint = GSTReprintParamsOf(names);
    // From the Reports menu the settings window chooses the output, the options and any
    // finalised cycles to print again.
    if (!request && InstalledGSTReportSettingsAsker() &&
        !InstalledGSTReportSettingsAsker()(WithoutExtension(FileNameOf(path)), run, reprint))
      return;
    // A file destination asks where, as a custom report's does; cancelled, nothing runs.
    if (!request && !AskOutputFileFor(WithoutExtension(FileNameOf(path)), run.destination, run.outputFile)) return;
    if (reprint.cycle != 0 || !reprint.entries.empty()) {
      if (!ReprintGSTCycles(run, reprint)) FailGSTReturn(request, run);
      return;
    }
    // From the Reports menu the Finalise GST window follows the printed return; a finalised
    // cycle may print the country's guide form.
    run.noFinalise = request != nullptr;
    run.askFinalise = !request;
    SGSTFinaliseChoice chosen;
    const EGSTOutcome outcome =
        ServerMayRunReports()
            ? RunGSTReportOnServer(run, [&](const std::string& source) { return RunGSTFileOnServer(path, run, source, from, to); },
                                   nullptr, &chosen)
            : RunGSTReport(run, nullptr, &chosen);
    if (outcome == EGSTOutcome::kNotCompleted) FailGSTReturn(request, run);
    std::string guide;
    if (outcome == EGSTOutcome::kFinalised && chosen.printGuide &&
        GetTaxGuideName(TaxDocumentSettings().CountryType(), guide))
      RunReportFile(guide, nullptr, nullptr);
    return;
  }
  if ((kind == 3 || kind == 5) && !CheckPrivilege(kAccountEnquiryPrivilege, request != nullptr)) {
    Fail(request, kReportRunRefused, "Privilege Required: " + PrivilegeName(kAccountEnquiryPrivilege));
    return;
  }
  DoAlert(kNotSupportedMessage, "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  Fail(request, kReportRunFailed, kNotSupportedMessage);
}

}  // namespace report_run
