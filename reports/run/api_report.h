// APIDoReport: the shared report operation of the shell's "doreport" (and the script
// built-in DoReport): runs a report-kind file without a window, found by name in the
// Reports folders or by path, over a checked period or date range, into the output kind
// the format and output path choose, and answers with the report's text, with success and
// a written file, or with an error text. InstallReportOperation hands it, and the routine
// that keeps the output preferences of later runs, to the layers below at start-up.
#pragma once

#include <cstdint>
#include <string>

class CNameTable;
struct ReportOperationRequest;

// Output kinds by format: no output path and a format other than pdf, xml, xml-noremote
// and png: 4 (the text is the answer); else "html" 5, "html-nocss" 16, "pdf" 11, "xml" and
// "xml-noremote" 14, "png" 17, any other 2 (a text file).
std::int32_t ReportOutputKind(const std::string& format, bool hasOutput);

// Runs the report; true on success, text then holding the report's text for output kind
// 4 and "" otherwise. On failure text is the error: "Report not found" (no such report, a
// non-menu report (SREP), or a file that vanished), "can't create output file", "period(s)
// out of range", "png output needs an output file", "png output could not be made: ...",
// or "Error generating report (code) message" from the runner. Format png writes the
// report's pages as pictures (output/png_pages.h): page 1 at the output, the others beside it. A report text holding '/' is a path; any other
// is a name in the custom, then the standard Reports folder (any known extension).
// Range: from and to as ReportRangeValue reads them; a from of 0 runs only a custom
// analysis with a to of 0; a period from must be valid and not after the current period;
// a period to must be valid and the from not above the current period (so a date from
// with a period to is refused). Two valid periods in the wrong order run swapped.
bool APIDoReport(const std::string& report, const std::string& format, const std::string& output,
                 const std::string& from, const std::string& to, const std::string& title, CNameTable* names,
                 std::string& text, bool noRemote, float fontScale = 1.0f);

// The request of the shell's "doreport" and the script built-in DoReport: its parameters
// become the report's variables for the run of APIDoReport.
bool DoReportOperation(const ReportOperationRequest& request, std::string& text);

// Installs the shared report operation and the output-preferences routine
// (script/builtins/report_operation.h).
void InstallReportOperation();
