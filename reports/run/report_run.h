// Running a report: the road from a command to a finished report. A report-kind file is
// found by name (RunReportFile) and run by its type (RunReportDocument): a custom report
// (CREP, SREP) runs through the interpreter once per period of its range into the report
// device (RunCustomReport); a standard report (HREP) of kind 2 prints the tax return
// through the GST cycle; an analysis (ADF_) runs through the installed analysis runner; a
// chain (RCHN) runs its links (reports named by bare name, beside the chain or in the Reports
// folders) in order once per period into one report. Form layouts (REPT) are not run by this
// version: the run ends with a clear error.
//
// A custom report's run, in order: read the file; every Check Privilege control must be
// granted; the caller's request sets destination and range (a request is an automated
// run, without the settings dialog; a run without one takes the report's stored
// settings, or those its settings dialog asks for when the program shows windows); the
// report's Script controls are loaded (never one
// that holds "elevated") and their "SetupReport" handlers may refuse the run; the device
// is opened, the interpreter runs period by period (p = 100 * year + n, the period after
// the last of a year being the first of the next) and the device is closed, keeping the
// output only when the run succeeded and no other user posted meanwhile.
//
// Process-wide (main thread): the last period range, the name of the report being run and
// the remote-running-suppressed flag. A run's scripts live in a host of their own for the
// length of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/interp/report_interpreter.h"

class AssociativeList;
class CNameTable;

// Destinations a request may ask for beside the device's own (reports/report_device.h).
constexpr std::int32_t kReportPDFIntoMemory = 12;   // PDF bytes into the request's output
constexpr std::int32_t kReportRawTextInMemory = 13;  // text into memory, bytes as they are

// Results of a request beside the interpreter's error codes.
constexpr std::int16_t kReportRunFailed = 1;
constexpr std::int16_t kReportRunRefused = 24;  // a privilege, or "SetupReport", refused it

// What an automated caller passes to a run and gets back.
struct ReportRequest {
  std::string title;                    // at most 62 bytes; empty: the report's name
  std::int32_t destination = 4;         // a device destination, or 12 / 13 above
  std::string outputFile;               // the caller's output file (text, HTML, PDF, spool)
  std::uint32_t from = 0, to = 0;       // period numbers, or dates (seconds since 1904) above 9999
  bool interactive = false;             // requests never show the settings dialog: runs as not interactive
  std::int16_t result = 0;              // 0 not run, 1 failed, 24 refused, else the interpreter's code
  std::string* output = nullptr;        // receives the PDF bytes (12) or the text (4, 13)
  std::string message;                  // the text of a result other than 0
  bool rawText = false;                 // text output keeps its bytes as they are
  float fontScale = 1.0f;               // a factor on the device's canvas font scale
  std::string spoolPath;                // destination 1: the spool document left for the caller
  bool userRun = true;                  // "Do Last Report Again..." runs it next (not a panel's page)
  bool showsWaitWindow = true;          // the Spooling window while it runs (not a panel's page)
  LoopRecordHook loopRecordHook = nullptr;  // told of each record the report's loops reach
};

class CReport;
struct CCustomControl;

// The run of an analysis document (ADF_), which the analysis engine above the report
// writer installs at start-up; device is made and titled, from and to are the run's range
// (the runner leaves the range it used). Until one is installed such a run ends with
// "Custom analyses cannot be run by this version".
using AnalysisDocumentRunner = void (*)(const std::string& path, CReport& device, ReportRequest* request,
                                        CNameTable* names, std::int16_t& from, std::int16_t& to);
void SetAnalysisDocumentRunner(AnalysisDocumentRunner runner);

struct ReportParams;
struct ReportPageSetup;
struct SubSummarySpec;

// What the settings dialog of an interactive run edits: the run parameters (destination,
// range, options, breakdown), the report-level sub-summary and the custom controls'
// values. The report's option word says which settings it offers.
struct ReportSettingsRequest {
  std::string reportName;
  std::uint16_t reportFlags = 0;
  ReportParams* params = nullptr;
  SubSummarySpec* subSummary = nullptr;
  std::vector<CCustomControl>* controls = nullptr;
  // The page the output is laid out on, which the dialog's margins button edits; none
  // (the page is fixed by the caller) hides the button.
  ReportPageSetup* pageSetup = nullptr;
};
// The settings dialog, which the windowed program installs at start-up; false when the
// user cancelled (nothing runs). Without one an interactive run takes the stored settings;
// requests (the shell, links, scripts) never ask.
using ReportSettingsAsker = bool (*)(ReportSettingsRequest& request);
void SetReportSettingsAsker(ReportSettingsAsker asker);

// The Check Privilege controls of a report-kind file: true when the user holds every
// privilege they name; otherwise "Privilege Required: <name>" is logged, the request (when
// given) gets result 24 and that message, and the answer is false.
bool CheckControlPrivileges(const std::vector<CCustomControl>& controls, ReportRequest* request);

class CReportDocument;

// A custom report held in memory, run as a report file is (the file road reads the file
// and comes here; the designer's trial run comes here with the window's report). What a
// caller may change of the road, and what it learns of the run.
struct ReportDocumentRun {
  std::string name;           // the report's name: the device's title, messages, the server's copy
  std::string path;           // the file the chosen settings are kept in; empty: only the document keeps them
  bool signedForUser = true;
  bool setupReportRefuses = true;  // a "SetupReport" answering 0 stops the run
  bool keepFailedOutput = false;   // the output of a failing pass is kept all the same
  std::vector<std::string>* trace = nullptr;  // receives the interpreter's trace
  bool timeParts = false;  // the parts are timed and their runs counted into the document's parts
  // What happened.
  bool asked = false;          // the settings were accepted (or not asked): the run went on
  bool passed = false;         // every pass ran to its end
  std::int32_t failedPart = 0;  // the part a failing pass stopped at (1-based), 0 none
  std::int32_t failedCellColumn = 0;  // the column of its failing cell, 0 none
};
// Runs the document on device (set up by the caller) as RunCustomReport runs a file's; the
// settings the dialog chooses are written into the document (and into run.path when given).
// An interactive run (no request) to a text, HTML or PDF file without an output file asks
// for one first. from and to are the range, which the request or the dialog may change.
void RunReportInMemory(CReportDocument& document, CReport& device, ReportRequest* request, CNameTable* names,
                       std::int16_t& from, std::int16_t& to, ReportDocumentRun& run);

// Finds name (a path, or a name in the custom then the standard Reports folder, any known
// extension) and runs it; false when there is no such file (a beep unless headless).
bool RunReportFile(const std::string& name, ReportRequest* request, CNameTable* names);
// Runs the file at path by its type (see above).
void RunReportDocument(const std::string& path, ReportRequest* request, CNameTable* names);
// The run of a report-kind file; request null: an interactive run with the stored
// settings. names (may be null) are the caller's variables; a name table holding
// "noremote" also suppresses remote running for the rest of the process.
void RunCustomReport(const std::string& path, ReportRequest* request, CNameTable* names);

// The link command that runs a report: pairs "report", "from", "to" and report variables,
// names matched without regard to case, the first of a name counting. A link may name
// only a bare report name of the Reports folders (no path, no "..", nothing absolute);
// anything else is refused with a logged error. The report goes to the preview spool,
// whose path is returned for the preview to show ("" when nothing ran).
std::string RunReportFromCommand(const AssociativeList& parameters);

// A range value as a caller writes it: empty gives today's date; 4 bytes or fewer a period
// number; a longer text holding '/' a date in the user's order; any other a YYYYMMDD date.
std::uint32_t ReportRangeValue(const std::string& text);
// A request's range value as a period: dates (above 9999) become the period holding them
// (0 when none does).
std::int16_t ReportRangePeriod(std::uint32_t value);

// The last run's from (to) period, or the period holding today before the first run.
std::int16_t GetFromPeriod();
std::int16_t GetToPeriod();
// Whether the output of a run that started with the posting counter at start stays: on a
// local document always. (Server documents, whose other users post, are not opened by
// this version.)
bool CheckPostingsDuringRun(std::int64_t start, bool quiet);

// The report being run, without its extension ("ReadMe" between runs).
const std::string& CurrentReportName();
// The report file the user last ran (runs of the windowed program whose file name does not
// begin with "~"), which "Do Last Report Again..." runs again and names; "" before one.
const std::string& LastReportPath();
const std::string& LastReportName();
// Remote running suppressed (set by a "noremote" name or the shell's noremote switch).
bool ReportNoRemoteFlag();
// A report may be handed to the server: a server document, remote running not suppressed
// (by the report flag above or the process's no-remote mode).
bool ServerMayRunReports();
void SetReportNoRemoteFlag(bool on);
