// Running an analysis: choosing its source records, loading and sorting its rows, and
// handing them to the output of its arrangement. AnalyseToText serves the script built-in
// Analyse; RunAnalysisToReport prints into a report device; RunAnalysisDocument runs a
// saved analysis document for the report runner (the Reports folders, the shell's
// doreport, report links), writing back the interval it ran with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "books/analysis/analysis_settings.h"

class CNameTable;
class CReport;
class CSelection;
struct AnalysisSpec;
struct ReportRequest;

// The message of a run that found no source records.
constexpr char kNoSourceRecordsMessage[] = "No records were selected in the source file for analysis.";
// The alert of a preset search that cannot be run.
constexpr char kSearchNotUnderstoodMessage[] =
    "Sorry, I could not understand the search criterion. Analysis cancelled.";

// The text of the analysis (AnalysisOutput_T for the Table arrangement, else
// AnalysisOutput); empty text when no records are selected or a "[...]" selection names
// none or one of another table; nothing when the search cannot be run. names: the
// caller's names (selection variables).
std::optional<std::string> AnalyseToText(const AnalysisSettings& settings, CNameTable* names);

// The settings the built-in Analyse's parameters make (arrangement 1 or 2, levels titled
// by their fields, destination 4).
AnalysisSettings SettingsFromSpec(const AnalysisSpec& spec);

// The source records of a printed run: the records in view for an empty search (the report
// context selection, else the whole table), else those the search finds. A search ending in
// "?" compares with settings.askedValue, quoted and escaped as a text. A search that cannot
// be run alerts kSearchNotUnderstoodMessage and gives an empty selection; null when no
// document is open.
CSelection* FindAnalysisSourceRecords(const AnalysisSettings& settings);

// Prints the analysis into report, which it opens for report's destination and closes:
// the heading, then the arrangement's output (a chart prints its table). False when no
// records are selected (an alert), the report cannot be opened or the load fails.
bool RunAnalysisToReport(const AnalysisSettings& settings, CReport& report, const std::string& title);

// The report runner's road for analysis documents (reports/run/report_run.h's
// AnalysisDocumentRunner).
void RunAnalysisDocument(const std::string& path, CReport& device, ReportRequest* request, CNameTable* names,
                         std::int16_t& from, std::int16_t& to);

// Start-up: the engine of the built-in Analyse, the report runner's analysis road, and the
// context selection behind record-set specifiers in searches and exports.
void InstallAnalysisEngine();
