/*
 * Runs a report file without a window and puts either its answer or an error message in one
 * string, text. DoReportOperation turns the caller's parameters into report variables and passes
 * the request to APIDoReport, which finds the file, fills a ReportRequest, checks output and
 * range, and hands it to RunCustomReport. The runner's outcome comes back in that same request, as
 * a result code and a message. InstallReportOperation registers the entry points that other layers
 * call through.
 */
#include "reports/run/api_report.h"

#include <unistd.h>

#include <cstdio>

#include "accounting/periods.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "output/png_pages.h"
#include "platform/startup_code.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/report_preferences.h"
#include "reports/run/report_run.h"
#include "reports/run/report_settings.h"
#include "reports/run/report_signatures.h"
#include "script/builtins/report_operation.h"
#include "script/builtins/report_variables.h"
#include "script/name_table.h"
#include "storage/destination_file.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"
#include "storage/temp_folder.h"

namespace {

constexpr std::size_t kMaxReportTitle = 63;

// Gives false back so that a check can set the error and leave in one statement.
bool Refuse(std::string& text, const std::string& message) {
  text = message;
  return false;
}

FourCharCode TypeOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/Sales" has its dot at 2 and its slash
  // at 4, so the type is 0.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  return FileTypeFromExtension(path.substr(dot + 1));
}

// The report's file: a path as given, or the name in the Reports folders; "" when none.
std::string FindReport(const std::string& report) {
  // The path is not checked for existence here; APIDoReport does that with access().
  if (report.find('/') != std::string::npos) return report;
  SetUpPlugInFolders();
  Str255 name;
  StringToPStr(report, name);
  CFileSpec spec;
  if (!spec.SpecifyInMagicFolder(kMagicReports, name, kMagicAnyKnownExtension)) return "";
  return spec.GetPathString();
}

// Values below 10000 count as periods and larger ones as dates, which are not checked against the
// calendar here. Both arguments may be changed, so the caller must run with what comes back.
bool RangeAccepted(std::uint32_t& from, std::uint32_t& to, FourCharCode type) {
  if (from == 0) return to == 0 && type == kAnalysisType;
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return false;
  const std::int16_t current = periods->Current();
  // The size test comes first, so only values that fit 16 bits reach the cast.
  if (from < 10000 && (!periods->IsValidPeriod(std::int16_t(from)) || from > std::uint32_t(current))) return false;
  if (to < 10000) {
    // The second test looks at from, not to. With current period 202, a to of 203 passes, while a
    // from of 20240215 exceeds 202 and is refused.
    if (!periods->IsValidPeriod(std::int16_t(to)) || from > std::uint32_t(current)) return false;
    if (from > to) std::swap(from, to);
  }
  return true;
}

}  // namespace

bool DoReportOperation(const ReportOperationRequest& request, std::string& text) {
  CNameTable names(nullptr, "caller");
  // Declared after names and therefore destroyed before it; both stay in scope until the report
  // has run.
  const StReportSettings settings(names);
  SetReportSettingsFromPairs(names, request.parameters);
  return APIDoReport(request.report, request.format, request.output, request.from, request.to, request.title, &names,
                     text, request.noRemote, request.fontScale);
}

// The formats tested before hasOutput keep their kind without a path; "html" gives 5 with a path
// but 4 without one.
std::int32_t ReportOutputKind(const std::string& format, bool hasOutput) {
  if (format == "pdf") return kReportPDF;
  if (format == "xml" || format == "xml-noremote") return kReportXMLSpool;
  if (format == "png") return kReportCallerFile;
  if (!hasOutput) return kReportTextInMemory;
  if (format == "html") return kReportHTMLFile;
  if (format == "html-nocss") return kReportPlainHTML;
  return kReportTextFile;
}

bool APIDoReport(const std::string& report, const std::string& format, const std::string& output,
                 const std::string& from, const std::string& to, const std::string& title, CNameTable* names,
                 std::string& text, bool noRemote, float fontScale) {
  // Must start empty: after the pictures are drawn, a text that is not empty marks a failure.
  text.clear();
  const std::string path = FindReport(report.substr(0, 255));
  const FourCharCode type = TypeOfPath(path);
  if (path.empty() || type == kNonMenuReportType) {
    LogMessage("[ERROR] report not found: %s", path.empty() ? report.c_str() : path.c_str());
    return Refuse(text, "Report not found");
  }
  ReportRequest request;
  Str255 cut;
  StringToPStr(title, cut, kMaxReportTitle);
  request.title = PStrToString(cut);
  request.from = ReportRangeValue(from);
  request.to = ReportRangeValue(to);
  request.destination = ReportOutputKind(format, !output.empty());
  request.fontScale = fontScale;
  // Pictures are drawn from the pages spooled to a temporary file.
  const bool pictures = request.destination == kReportCallerFile;
  if (pictures && output.empty()) return Refuse(text, "png output needs an output file");
  if (!output.empty()) {
    // The writers put a new file in the output's place once it is whole; what may not be
    // replaced there (a link, a folder, a device, a FIFO) is refused before the run.
    std::string refusal;
    if (TryDestination(output, &refusal) != noErr) {
      if (!refusal.empty()) return Refuse(text, refusal);
      LogMessage("[ERROR] can't create output file");
      return Refuse(text, "can't create output file");
    }
    request.outputFile = output;
  }
  // A path given by the caller has so far been judged by its extension alone, so a missing file is
  // caught here.
  if (access(path.c_str(), R_OK) != 0) return Refuse(text, "Report not found");
  if (!RangeAccepted(request.from, request.to, type)) {
    LogMessage("[ERROR] period(s) out of range");
    return Refuse(text, "period(s) out of range");
  }
  if (pictures) {
    // The runner writes an XML spool in place of pictures, and from here outputFile names the
    // temporary file while output still names the picture. Coming after the checks, this leaves no
    // temporary file behind when one of them refuses.
    request.destination = kReportXMLSpool;
    const int spool = CreatePrivateTempFile("pages-", ".xml", request.outputFile);
    if (spool < 0) return Refuse(text, "can't create output file");
    close(spool);
  }
  // Set on each run that gets this far, so the choice of an earlier run does not carry over.
  SetReportNoRemoteFlag(format == "xml-noremote" || noRemote);
  request.rawText = format == "text-bin";
  std::string result;
  // Collected apart from text, so a failed run answers with its error and no partial report.
  if (request.destination == kReportTextInMemory) request.output = &result;
  RunCustomReport(path, &request, names);
  if (pictures) {
    std::string why;
    // No pages are drawn after a failed run; its error is reported further down. An empty list of
    // written pages means failure, with the reason in why.
    if (request.result == 0 && WriteSpoolPagesAsPNG(request.outputFile, output, why).empty()) {
      LogMessage("[ERROR] png output: %s", why.c_str());
      text = "png output could not be made: " + why;
    }
    // The spool is removed whether or not the pictures were made.
    std::remove(request.outputFile.c_str());
    if (!text.empty()) return false;
  }
  if (request.result != 0) {
    text = "Error generating report (" + std::to_string(request.result) + ") ";
    if (!request.message.empty()) text += " " + request.message;
    return false;
  }
  if (request.destination == kReportTextInMemory) text = result;
  return true;
}

BV_STARTUP_CODE void InstallReportOperation() {
  SetReportOperation(&DoReportOperation);
  SetSignatureListRoutine(&GetAllSignatures);
  SetReportOutputPreferencesRoutine(&SetReportOutputPreferences);
}
