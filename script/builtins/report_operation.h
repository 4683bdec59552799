// The shared report operation as the layers below the report writer see it: the shell's
// "doreport" command (and later the script built-in DoReport) hand it a request; the
// report writer installs the real operation, and the routine that applies the output
// preferences a request carries, at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/associative_list.h"

// Texts as the caller gave them.
struct ReportOperationRequest {
  std::string report;  // a report name (looked for in the Reports folders) or a path
  std::string format;  // "pdf", "html", "html-nocss", "xml", "xml-noremote", "png", "text", "text-bin", ...
  std::string output;  // an output path, or empty: the report's text is the answer
  std::string from;    // a period number (4 characters or fewer) or a date; empty: today
  std::string to;
  std::string title;
  bool noRemote = false;      // run on this machine even for a server document
  float fontScale = 1.0f;     // the canvas font scale of this run (25/24 for "dpi=72")
  AssociativeList parameters;  // every parameter of the caller: the report's variables
};

// Runs the report; true on success. text receives the report's text (in-memory output),
// "" when it went to a file, or the error text on failure.
using ReportOperation = bool (*)(const ReportOperationRequest& request, std::string& text);

// Installed by the composition root; null until then.
void SetReportOperation(ReportOperation operation);
// Runs the installed operation; without one, false with the text "Not implemented".
bool RunReportOperation(const ReportOperationRequest& request, std::string& text);

// The signature listing of a report-kind file (GetSignatures): the users a valid signature
// names, or with privileges set the privileges its Check Privilege controls require; one
// per line. Installed by the composition root; without one the listing is "".
using SignatureListRoutine = std::string (*)(const std::string& path, bool privileges);
void SetSignatureListRoutine(SignatureListRoutine routine);
std::string ListSignatures(const std::string& path, bool privileges);

// Output preferences of report runs that outlast the command that sets them.
struct ReportOutputPreferences {
  std::string fontName;      // empty: unchanged
  std::int16_t fontSize = 0;  // 0: unchanged
  std::int16_t leading = -1;  // below 0: unchanged
};
using ReportOutputPreferencesRoutine = void (*)(const ReportOutputPreferences& preferences);
// Installed by the composition root; null until then (the preferences are then dropped).
void SetReportOutputPreferencesRoutine(ReportOutputPreferencesRoutine routine);
void ApplyReportOutputPreferences(const ReportOutputPreferences& preferences);
