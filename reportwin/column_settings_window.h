// CRGColForm: the modal "Column Settings" window (FORM 11565 "F_COLUMN") in which the user
// defines one report column: identifier and heading, what it shows (account code,
// description, accountant's code, an actual or budget figure for a period and year, a
// calculation, a blank or general column), number format, alignment, signs, width and
// insets. The content, value and year popups choose the column kind between them; the
// window shows the items of the kind chosen. It edits a working copy and writes the column
// back only on OK. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/report_document.h"
#include "reportwin/cell_settings_window.h"
#include "ui/framework/form.h"

constexpr std::int16_t kColumnSettingsForm = 11565;

// Lines of the content popup.
enum ColumnContent : std::int16_t {
  kContentAccountCode = 1, kContentDescription = 2, kContentAccountantsCode = 3, kContentActual = 5,
  kContentBudget = 6, kContentCalculation = 7, kContentBlank = 9, kContentGeneral = 10
};

// How the popups show a column kind: content, value (0 none) and year (0 none) lines, and
// the description shown for kinds without a value. Unknown kinds show as General.
struct ColumnKindLines {
  std::int32_t kind = 40;
  std::int16_t content = kContentGeneral, value = 0, year = 0;
  std::string description;
};
ColumnKindLines LinesOfColumnKind(std::int32_t kind);
// The Actual or Budget kind of a value and year line; -1 when there is none.
std::int32_t ColumnKindOfLines(std::int16_t content, std::int16_t value, std::int16_t year);
// The value lines that choose a period by number (Period X) and by offset (± N).
bool IsPeriodXValue(std::int16_t value);
bool IsOffsetValue(std::int16_t value);
// The operator character of an operator popup line (1-5), and back ('/' and the old 0xD6
// both show as line 4).
char OperatorOfLine(std::int16_t line);
std::int16_t LineOfOperator(char op);
// A column's name space: custom controls, the identifiers of the columns to its left, the
// report variables and the account fields.
ReportFormulaNames ColumnFormulaNameSpace(const CReportDocument& report, std::size_t column);

struct ColumnSettingsRequest {
  CReportDocument* report = nullptr;
  std::size_t column = 0;           // 0-based index into report->columns
  CRGColumn* prototype = nullptr;   // Make Default replaces it; null: Make Default is hidden
  bool changed = false;             // OK changed the report
};

class CRGColForm : public CForm {
 public:
  enum : std::int16_t {
    E_NAME = 3, E_HEADING = 4, M_CONTENT = 5, M_BUDSEL = 6, M_PERIOD = 7, E_COL1 = 8, E_EXPR = 9, M_OPER = 10,
    E_COL2 = 11, M_PERNUM = 12, E_PER = 13, M_YEAR = 14, M_SIGN = 15, M_ACCUMBEHAV = 16, E_WIDTH = 17,
    M_FORMAT = 18, M_ALIGN = 19, T_CALC = 22, B_CANCEL = 23, B_OK = 24, C_CURRENCY = 25, C_PERCENT = 26,
    B_EDIT = 27, C_BLANKZERO = 28, B_EDIT2 = 29, C_DEFAULT = 32, T_DESC = 33, E_LEFT = 34, E_RIGHT = 37
  };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // Shows, hides, enables and disables the items of the working copy's kind; contentChanged:
  // the content popup was just changed (the alignment follows it).
  void SetupForKind(bool contentChanged);
  // The content popup changed to its current line; calculation asks for the two-operand form.
  void ContentChanged(bool twoOperands);
  const CRGColumn& WorkingCopy() const { return mWork; }

 private:
  void ValueOrYearChanged();
  void EnableNumberBoxes(bool enable);
  void EditFormula(std::int16_t field, bool asHeading);

  ColumnSettingsRequest* mRequest = nullptr;
  CRGColumn mWork;
};

// Runs the window on the report's column (0-based); true when OK changed the report.
bool EditColumnSettings(CReportDocument& report, std::size_t column, CRGColumn* prototype = nullptr);
