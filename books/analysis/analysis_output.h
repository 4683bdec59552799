// The writers of a loaded and sorted analysis. AnalysisOutput and AnalysisOutput_T give the
// tab-separated text of the built-in Analyse (a heading line, then one line per lowest-level
// group, or per row of a table); AnalysisPrint and AnalysisPrint_T print the List, Report
// and Table arrangements into an open report device with sub-totals and a grand total.
// Each walks the rows once, adds each row's values into per-level sums and closes groups
// where FirstChangedLevel reports a break.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "books/analysis/analysis_rows.h"
#include "books/analysis/analysis_settings.h"

class CReport;

// The heading text of a level's key cell: empty for the upper levels of the Report
// arrangement with more than one level, else its title; a tab follows for a name column.
std::string LevelHeading(const AnalysisSettings& settings, int level);

// The distinct keys of the last level (their first rows), in ascending order; none when
// there are more than 255 (the table cannot be made).
std::optional<std::vector<std::int64_t>> CollectColumnKeys(const AnalysisSettings& settings,
                                                           const AnalysisRows& rows);

// The text of the List and Report arrangements: the heading line, then per lowest-level
// group its key cells and "%1.f" counts or "%1.2f" values, tab-separated.
std::string AnalysisOutput(const AnalysisSettings& settings, const AnalysisRows& rows);
// The text of the Table arrangement: the last level goes across, the first column's kind
// in the cells, a "Total" column unless NoGrandTotal. Empty when the across level has more
// than 255 keys.
std::string AnalysisOutput_T(const AnalysisSettings& settings, const AnalysisRows& rows);

// Prints into report, which the caller has opened, and leaves it open: the heading lines,
// the lowest-level lines, "total for" lines at every break and the grand total. The table
// prints the rows of AnalysisOutput_T with its totals. False when the table cannot be made.
bool AnalysisPrint(const AnalysisSettings& settings, const AnalysisRows& rows, CReport& report);
bool AnalysisPrint_T(const AnalysisSettings& settings, const AnalysisRows& rows, CReport& report);

// The heading of a printed analysis: the company name, then (unless NoInterval) "<title>
// for period <from> to <to>" with the interval's dates or period names, then an empty line.
void PrintAnalysisHeading(const AnalysisSettings& settings, CReport& report, const std::string& title);
