// AnalysisSettings: everything that defines one analysis (its source table, up to three
// breakdown levels, up to fifteen value columns, the interval, the searches and the flags),
// with the helpers that make and edit it. The analysis document (analysis_file.h) stores
// it; loading (analysis_rows.h), values (analysis_values.h) and output read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_document.h"

// Bits of AnalysisSettings::flags.
enum AnalysisFlags : std::uint32_t {
  kAnalysisIncludeIncome = 0x1,
  kAnalysisIncludeOutgoings = 0x2,
  kAnalysisIncludeUnposted = 0x4,
  kAnalysisShowFullNames = 0x8,
  kAnalysisUseDateRange = 0x10,
  kAnalysisQuickInterval = 0xE0,
  kAnalysisPageBreaks = 0x200,
  kAnalysisBasisJobSheet = 0x400,
  kAnalysisIncludeUnbilled = 0x800,
  kAnalysisIncludeProcessed = 0x1000,
  kAnalysisNoGrandTotal = 0x2000,
  kAnalysisNoInterval = 0x4000,
  kAnalysisBasisOffLedger = 0x8000,
  kAnalysisBasisLedger = 0x10000,
  kAnalysisNamesInColumnHeadings = 0x20000,
  kAnalysisIncludeEmptyLedgers = 0x40000,
};

// AnalysisSettings::arrangement.
enum AnalysisArrangement : std::int16_t {
  kArrangementList = 1,
  kArrangementTable = 2,
  kArrangementReport = 3,
  kArrangementChart = 4,
};

// The value kinds of the transaction basis (positions in its list of value names).
enum TransactionValueKind : std::int32_t {
  kValueCount = 1,
  kValueQuantity = 2,
  kValueNet = 3,
  kValueGST = 4,
  kValueGross = 5,
  kValueUnitPrice = 6,
  kValueCostPrice = 7,
  kValueExtCostPrice = 8,
  kValueMargin = 9,
  kValueDiscount = 10,
  kValuePercentMargin = 11,
};
// The job sheet basis: 1 Count, 2 Quantity, 3 Cost, 4 Value, 5 Margin, 6 % Margin, 7 Budget,
// 8 Budget Variance. The ledger basis: 1 Count, 2 Movement, 3 Budget A, 4 Budget B, 5 Balance.
constexpr std::int32_t kJobValueCost = 3;
constexpr std::int32_t kJobValueValue = 4;
constexpr std::int32_t kJobValuePercentMargin = 6;

constexpr int kAnalysisMaxLevels = 3;
constexpr int kAnalysisMaxColumns = 15;
// Strings as stored: level titles 32 bytes, column titles 35, other texts 255.
constexpr std::size_t kLevelTitleMax = 32;
constexpr std::size_t kColumnTitleMax = 35;
constexpr std::size_t kAnalysisTextMax = 255;

// One breakdown level; field 0 is a calculated level (expression).
struct AnalysisLevel {
  std::int16_t table = 0;
  std::uint16_t field = 0;
  std::string title;
  std::string expression;
  bool operator==(const AnalysisLevel&) const = default;
};

// One value column: a value kind of the basis and its heading.
struct AnalysisColumn {
  std::int32_t kind = 0;
  std::string title;
  bool operator==(const AnalysisColumn&) const = default;
};

// The settings of one analysis. A new record holds zeros, destination 1 and no controls.
// Value type: copies are independent. Main thread.
struct AnalysisSettings {
  std::int16_t sourceTable = 0;
  std::int16_t arrangement = 0;
  std::int16_t levelCount = 0;
  std::array<AnalysisLevel, kAnalysisMaxLevels> levels;
  std::int16_t columnCount = 0;
  std::array<AnalysisColumn, kAnalysisMaxColumns> columns;
  std::string searchExpression;  // a last "?" asks the user for a value
  std::string askedValue;        // run time only: the value typed for an asking search
  bool showTransactions = false;
  std::int16_t fromPeriod = 0, toPeriod = 0;
  bool printTitle = false, printDate = false, printPageNumbers = false;
  std::int16_t destination = 1;
  std::uint32_t flags = 0;
  std::uint32_t fromDate = 0, toDate = 0;  // seconds since 1904
  std::string promptText;
  std::string filterExpression;  // on the basis records
  char chartKind = 0;            // 'L', 'C', 'S', 'P'
  std::array<std::uint16_t, 4> outputOptions{};
  std::string transactionFormat;  // a custom report file's bytes, empty: none
  // The report writer's custom controls; a Check Privilege control (kind 10) names a
  // privilege the user must have to run the analysis.
  std::vector<CCustomControl> customControls;
  std::int16_t reportSettings = 0;

  bool operator==(const AnalysisSettings&) const = default;
};

// The source tables an analysis accepts.
bool IsAnalysisSourceTable(std::int16_t table);

// The basis table the flags give: JobSheet, Ledger, OffLedger or Detail.
std::int16_t AnalysisBasisTable(std::uint32_t flags);

// The name of a value kind of the basis ("" beyond its list); "GST" is the document's tax
// label when the country uses another.
std::string AnalysisValueKindName(std::uint32_t flags, std::int32_t kind);

// A new record (zeros, destination 1, no controls).
void InitAnalysisSettings(AnalysisSettings& settings);

// Level 1 to 3: the level's table and field, its title following the field's name unless
// the user changed it. A negative level number: every level without a title takes its
// field's name.
void SetAnalysisLevelField(AnalysisSettings& settings, int level, std::int16_t table, std::uint16_t field);
// Column 1 to 15: its kind, its title following the kind's name unless the user changed it.
// Below 1: every column without a title takes its kind's name.
void SetAnalysisColumnKind(AnalysisSettings& settings, int column, std::int32_t kind);

// The name of a field of the current schema ("" for field 0 or an unknown one), without a
// "Table." prefix.
std::string AnalysisFieldName(std::int16_t table, std::uint16_t field);
