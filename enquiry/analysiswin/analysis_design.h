// The design side of an analysis, without windows: the choice the New Analysis dialog
// remembers for the program's run, the settings a new analysis starts with, the rules the
// analysis window applies to its buttons, and the geometry of the layout diagram (one
// column per breakdown level, then one per value column). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/analysis/analysis_settings.h"
#include "platform/geometry.h"

// The New Analysis dialog's choice: the source table and the basis (neither flag:
// transaction details). It lasts for the program's run.
struct NewAnalysisChoice {
  std::int16_t sourceTable = 0;
  bool ledgerBasis = false;
  bool jobSheetBasis = false;
};
NewAnalysisChoice& RememberedNewAnalysisChoice();

// The settings of a new analysis over a source table for a basis: the report
// arrangement, one level in use of three defaults, two value columns in use, titles from
// their fields and kinds.
AnalysisSettings NewAnalysisSettings(const NewAnalysisChoice& choice);

// "General Ledger", "Job Sheet Items" or "Transaction Details".
std::string AnalysisBasisName(std::uint32_t flags);
// The name of a table of the schema ("" for none).
std::string AnalysisTableName(std::int16_t table);

// The field a level takes when it comes into use: Ledger.AccountCode, JobSheet.Job or
// Transaction.Analysis by the basis.
AnalysisLevel DefaultNewLevel(std::uint32_t flags);

// Levels: count 0 to 3. When levels come into use and the last of them has no field,
// each new one gets the default level. Returns whether anything changed.
bool SetAnalysisLevelCount(AnalysisSettings& settings, int count);
// Columns: +1 or -1 within 1 to 10; a column coming into use without a kind gets kind 2
// "Qty". False when the count would leave its range.
bool ChangeAnalysisColumnCount(AnalysisSettings& settings, int delta);
constexpr int kAnalysisMostColumns = 10;

// What the window's buttons allow for the settings.
struct AnalysisButtonStates {
  bool addColumn = false, removeColumn = false;
  bool table = false, chart = false;        // the arrangement radios
  bool grandTotalAndBreaks = false;         // "No Grand Total" and "Page Breaks"
  bool totalOnly = true, threeLevels = true;  // entries of the levels popup
};
AnalysisButtonStates AnalysisButtons(const AnalysisSettings& settings);
// The level count an arrangement needs: a table at least one, a chart at most two.
int LevelsForArrangement(std::int16_t arrangement, int levels);

// The diagram: whether the last level runs across (a table, or a chart of two levels), the
// boxes of each level and value column, and the scrollable size at scale s.
bool AnalysisLastLevelAcross(const AnalysisSettings& settings);
struct AnalysisDiagramBox {
  enum Kind { kLevelTitle = 1, kColumnTitle = 2, kLevelField = 3, kColumnKind = 4, kOther = 0 } kind = kOther;
  int index = 0;  // the level or column, 0-based
  Rect box;
  bool shaded = false;
  std::string label;
};
// Level boxes are labelled with their table's name before the field when withTable.
std::vector<AnalysisDiagramBox> AnalysisDiagram(const AnalysisSettings& settings, double scale, bool withTable = false);
Point AnalysisDiagramSize(const AnalysisSettings& settings, double scale);
// The box of the diagram under a point: a title or the first box of a level or column; a
// box of kind kOther for anything else.
AnalysisDiagramBox AnalysisDiagramHit(const AnalysisSettings& settings, double scale, Point point);
// A level's label: its field's name, or the expression of a calculated level; with the
// table's name before it when asked.
std::string AnalysisLevelLabel(const AnalysisLevel& level, bool withTable);
