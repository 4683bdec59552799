// The custom report as a document in memory: parts (instructions run top to bottom),
// columns (the tab stops of every printed line), cells (overrides on one part x column
// crossing) and the report-level values. The designer edits one copy, the interpreter runs
// its own; report_file.h stores them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/types.h"

// ReportFlags bits (a new report starts with kNewReportFlags).
constexpr std::uint16_t kReportFromToPeriod = 0x0001;
constexpr std::uint16_t kReportOnePeriod = 0x0002;
constexpr std::uint16_t kReportYearOnly = 0x0004;
constexpr std::uint16_t kReportStandardFont = 0x0010;
constexpr std::uint16_t kReportCustomSettings = 0x0200;
constexpr std::uint16_t kReportRunOnly = 0x0800;
constexpr std::uint16_t kReportRunOnServer = 0x2000;
constexpr std::uint16_t kNewReportFlags = 0x2011;

enum PartKind : std::int32_t {
  kPartHeading = 0,
  kPartAccountCode = 1,
  kPartAccountsOfType = 2,
  kPartAccountsOfCategory = 3,
  kPartAccountRange = 4,
  kPartBlank = 5,
  kPartPageBreak = 6,
  kPartLogo = 7,
  kPartLine = 8,
  kPartAccumulatorOp = 9,
  kPartColumnHeadings = 10,
  kPartFindAccounts = 11,
  kPartIf = 12,
  kPartElseIf = 13,
  kPartEndIf = 14,
  kPartForEach = 15,
  kPartEndFor = 16,
  kPartBreak = 17,
  kPartContinue = 18,
  kPartRemark = 19,
  kPartFindLedgers = 20,
  kPartChart = 21,
};

// One level of a sub-summary: the break field and the heading and subtotal expressions.
struct SubSummaryLevel {
  std::int16_t table = 0;
  std::int16_t field = 0;
  std::int16_t length = 0;
  std::string headingExpression;   // at most 255 bytes
  std::string subtotalExpression;  // at most 255 bytes
  bool operator==(const SubSummaryLevel&) const = default;
};

constexpr int kMaxSubSummaryLevels = 5;

struct SubSummarySpec {
  std::int16_t levelCount = 0;  // 0..5 as read; only that many levels are meaningful
  std::array<SubSummaryLevel, kMaxSubSummaryLevels> levels{};
  bool operator==(const SubSummarySpec&) const = default;
};

// The two-level default: category then department (InitDefaultSubSummary).
SubSummarySpec InitDefaultSubSummary();

// One instruction of the report. Spec holds the kind's operands as raw bytes: a
// length-prefixed string for most kinds, two strings back to back for an account range,
// the operation character then two strings for an accumulator operation.
struct CRGPart {
  std::int32_t partKind = kPartHeading;
  std::array<unsigned char, 256> spec{};
  std::uint32_t partFlags = 0;
  std::uint16_t fontNumber = 0;
  std::int16_t fontSize = 10;
  std::int16_t fontStyle = 0;
  char alignment = 'L';
  std::uint32_t lineColour = 0;
  std::uint32_t secondColour = 0xFFFFFF;
  std::uint16_t adornment = 0;
  float lineWidth = 0.5f;
  std::int32_t loopSource = 0;
  std::string loopName;  // at most 31 bytes
  std::int8_t sortField1 = 0;
  std::uint8_t sortDescending1 = 0;
  std::int8_t sortField2 = 0;
  std::uint8_t sortDescending2 = 0;
  char chartType = 0;
  std::optional<SubSummarySpec> subSummary;
  // Working values, never stored.
  std::int16_t nestLevel = 0;
  std::int16_t ifDepthSeen = -1;
  std::int32_t runCount = 0;     // times the part ran in the last run
  double runMicroseconds = 0;    // time spent in it then, when the run timed its parts

  // The part's text field as one string (kinds other than 4 and 9).
  std::string SpecText() const;
  void SetSpecText(std::string_view text);
  // Kind 4: the first and last code.
  void SetRange(std::string_view first, std::string_view last);
  std::string RangeFirst() const;
  std::string RangeLast() const;
  // Kind 9: the operation character, the accumulator name and the operand.
  void SetAccumulatorOp(char operation, std::string_view name, std::string_view operand);
  char AccumulatorOperation() const { return char(spec[0]); }
  std::string AccumulatorName() const;
  std::string AccumulatorOperand() const;
  // Whether an accumulator operation of this character keeps name and operand whole in the
  // bytes the stored record holds (the operation's character code).
  static bool AccumulatorOpFits(char operation, std::size_t nameLength, std::size_t operandLength);

  // Cells are allowed on headings, account parts, Remark, the finders and the accumulator
  // operations ' ', 'P' and 'p'.
  bool AcceptsCells() const;
  bool operator==(const CRGPart&) const = default;
};

struct CRGColumn {
  std::int32_t columnType = 40;
  std::string ident;    // at most 31 bytes
  std::string heading;  // at most 255 bytes
  char alignment = 'D';
  std::int32_t format = 3;
  std::int16_t width = 90;
  // Type 17: operand, the byte 1, operator, operand (strings of at most 31 bytes); type 18:
  // one length-prefixed expression; empty otherwise.
  std::array<unsigned char, 258> formula{};
  std::uint32_t reserved1 = 0;
  std::uint32_t reserved2 = 0;
  std::uint8_t signs = 2;
  std::uint8_t numberFlags = 0;
  std::int16_t periodParameter = 0;
  std::int16_t budget = 0;
  std::uint8_t accumMode = 0;
  std::int16_t insetLeft = 0;
  std::int16_t insetRight = 0;

  void SetCalculation(std::string_view first, char op, std::string_view second);
  std::string FormulaFirst() const;
  std::string FormulaSecond() const;
  char FormulaOperator() const;
  bool operator==(const CRGColumn&) const = default;
};

struct CRGCell {
  std::int32_t columnNumber = 0;  // 1-based
  std::int32_t partNumber = 0;    // 1-based
  std::string ident;              // at most 31 bytes
  std::int16_t fontNumber = 0;
  std::int16_t fontSize = 10;
  std::int16_t fontStyle = 0;
  char alignment = 'D';
  std::int32_t format = 3;
  std::string text;     // at most 255 bytes each
  std::string hotLink;
  std::int16_t numberFlags = 0;
  std::int16_t adornment = 0;
  std::uint8_t ownAdornment = 0;
  std::string textColour;
  std::string lineColour;
  std::string fillColour;
  std::uint8_t addToAccumulators = 0;
  std::int16_t extraWidth = 0;
  std::int16_t display = 0;

  std::int32_t Key() const { return partNumber * 65536 + columnNumber; }
  bool operator==(const CRGCell&) const = default;
};

struct CCustomControl {
  std::int16_t controlKind = 1;
  std::string label;      // at most 63 bytes
  std::string items;      // at most 255 bytes
  std::string valueText;  // at most 255 bytes
  std::string script;
  bool operator==(const CCustomControl&) const = default;
};

// The run parameters of a report, a chain or a chain link.
struct ReportParams {
  std::uint32_t flags = 0x0071;
  std::int32_t breakdownKind = 0;
  std::uint8_t allCodes = 0;
  std::vector<std::string> breakdownCodes;
  std::int16_t period = 101;
  std::int16_t fromPeriod = 101;
  std::int16_t toPeriod = 101;
  std::int32_t destination = 1;
  std::uint8_t pageBreakBetween = 0;
  std::int16_t shadingInterval = 0;
  std::array<std::uint16_t, 3> shadingWords{0xFFFF, 0xEEEE, 0x8000};
  bool operator==(const ReportParams&) const = default;
};

// The whole report. Cells stay sorted by Key with at most one per crossing.
class CReportDocument {
 public:
  std::vector<CRGPart> parts;
  std::vector<CRGColumn> columns;
  std::vector<CRGCell> cells;
  std::uint16_t reportFlags = kNewReportFlags;
  SubSummarySpec reportSubSummary = InitDefaultSubSummary();
  ReportParams params;
  std::vector<CCustomControl> customControls;
  std::optional<std::string> templateFile;  // the bytes of another custom-report file
  std::optional<std::string> description;
  std::vector<std::string> fontList;
  // The page set-up resources (printer settings, name, margins, orientation, scale) as
  // stored: type and bytes.
  std::vector<std::pair<FourCharCode, std::string>> pageSetup;
  std::string versionText;  // at most 33 bytes

  // The cell on (part, column), or null; by bisection on the sorted list.
  CRGCell* FindCell(std::int32_t part, std::int32_t column);
  // Adds a cell in key order. False when its part accepts no cells or one already stands
  // on that crossing.
  bool AddCell(const CRGCell& cell);
  // A new column with the defaults and the first free "COL%d" ident.
  CRGColumn NewColumn() const;
  std::string NextFreeColumnIdent() const;
  bool operator==(const CReportDocument&) const = default;
};

// Sets every part's nestLevel from the If / For Each pairing (never fails).
void ComputeNestLevels(std::vector<CRGPart>& parts);
