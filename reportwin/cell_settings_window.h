// CRGCellForm: the modal "Cell" window (FORM 27780 "F_CELL") in which the user defines one
// cell of a custom report: a value that overrides what its column would print in one part,
// with its own identifier, number format, alignment, font, adornment, colours, display kind
// and hot link. It edits a working copy and writes the cell back only on OK; Cancel leaves
// the report untouched. The Edit… buttons open the calculation editor on the value, the
// colour formulas and the hot link; their names are the ones a cell formula may use
// (CellFormulaNames). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/auto_fill.h"
#include "reports/report_document.h"
#include "ui/framework/form.h"

constexpr std::int16_t kCellSettingsForm = 27780;

// The lines of the number format popups from the first format on: the twenty patterns of
// formats 0-19, each "." of the first nineteen shown as the decimal separator.
std::vector<std::string> NumberFormatPopupLines();
// Fills a form's number format popup: its first two lines, then the twenty patterns.
void FillNumberFormatPopup(CForm& form, std::int16_t item, const std::string& firstLines);
// A popup line from a format (−1 or anything outside 0-32764: 1 "None"), and back; the
// first two lines are "None" and a separator.
std::int16_t FormatPopupLine(std::int32_t format);
std::int32_t FormatFromPopupLine(std::int16_t line);
// The alignment a format line chooses: 'L' for none, 'D' for the decimal formats, 0 (left
// as it is) for the integer formats "0;-0" and "0;(0)".
char AlignmentForFormatLine(std::int16_t line);
// 'L' 1, 'C' 2, 'R' 3, 'D' 4 (anything else 1), and back.
std::int16_t AlignmentPopupLine(char alignment);
char AlignmentFromPopupLine(std::int16_t line);
// The currency symbol of the open document (or of the system) without its leading blanks.
std::string CurrencyCheckBoxTitle();
// The number flags from the three boxes: currency wins over percent.
std::uint8_t NumberFlagsFromBoxes(bool currency, bool percent, bool blankZero);

// The names a report formula may use while it is edited, so that it compiles at design
// time: names entered as constants, and tables whose fields are entered under a prefix
// ("" none) when a document is open.
struct ReportFormulaNames {
  std::vector<std::string> names;
  std::vector<std::pair<std::int16_t, std::string>> recordTables;
};
// The names of the report's custom controls as formulas see them: the label up to its first
// colon that is not its last character, every character other than a letter, digit (not
// first) or underscore made '_'; kinds that hold no value give none.
std::vector<std::string> CustomControlNames(const CReportDocument& report);
// The 24 report variables.
std::vector<std::string> ReportVariableNames();
// A cell's name space: the custom controls, its own identifier when a formula other than
// the value is edited, the account fields in a Find Accounts part, the report variables,
// the accumulator columns and loop variables of the parts above that enclose it, the
// identifiers of earlier cells and of the cells to its left, and "self".
ReportFormulaNames CellFormulaNameSpace(const CReportDocument& report, std::size_t cell, bool ownIdentKnown,
                                        const std::string& ownIdent);
// Compiles a formula against the names (and the global names); the findings say what is
// wrong.
ExpressionFindings ExamineReportFormula(const std::string& text, const ReportFormulaNames& names);
// Leaving a formula field: as CheckExpressionField against the names; true when it may be left.
bool CheckReportFormulaField(CXEditText& field, const ReportFormulaNames& names);
// The "Calculation" editor on a formula: true with the edited result when the user
// accepted a formula that compiles (a "[" link passes unchecked); one that does not is
// shown and refused.
bool EditReportFormula(const std::string& text, const ReportFormulaNames& names, std::string& result);

struct CellSettingsRequest {
  CReportDocument* report = nullptr;
  std::size_t cell = 0;        // 0-based index into report->cells
  CRGCell* prototype = nullptr;  // Make Default replaces it; null: Make Default is hidden
  bool changed = false;          // OK changed the report
};

class CXEditText;

class CRGCellForm : public CForm {
 public:
  enum : std::int16_t {
    E_NAME = 3, E_TEXT = 4, B_OK = 6, B_CANCEL = 7, B_FONT = 9, M_FORMAT = 10, M_ALIGN = 11, B_EDIT = 12,
    E_WIDTHDELTA = 13, C_BOLD = 15, C_DEFAULT = 16, C_USCORE = 17, C_DUSCORE = 18, C_BOX = 19, C_OSCORE = 20,
    C_DOSCORE = 21, C_CURRENCY = 22, C_PERCENT = 23, C_BLANKZERO = 24, E_TEXTC = 26, B_TEXTCPOP = 28,
    B_TEXTCEDIT = 29, E_LINEC = 30, B_LINECPOP = 32, B_LINECEDIT = 33, C_SHADE = 34, E_FILLC = 35,
    B_FILLCPOP = 37, B_FILLCEDIT = 38, C_CELLADORN = 39, C_WRAP = 40, C_ITALIC = 41, E_DRILL = 42, C_DRILL = 43,
    C_ACCUM = 44, B_DRILLEDIT = 45, M_DISPLAY = 46
  };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The calculation editor on a formula field; true when it changed the field.
  bool EditFormulaField(std::int16_t field);
  // A colour choice (1-based entry of the button's list) put into its field.
  void ChooseColour(std::int16_t button, std::int16_t entry);
  // Font…: false when the user kept the standard report font.
  bool ChooseFont();

  const CRGCell& WorkingCopy() const { return mWork; }

 private:
  void ApplyCellAdornment();
  void ApplyHotLink(bool focus);

  CellSettingsRequest* mRequest = nullptr;
  CRGCell mWork;
  std::vector<std::string> mFontList;  // the report's font table as the font dialog extends it
  bool mKeepStandardFont = true;       // Font… was not allowed to turn the standard font off
  bool mChanged = false;
};

// The colour choices of a colour button (B_TEXTCPOP, B_LINECPOP or B_FILLCPOP): the entries
// and the formula each puts into the field.
std::vector<std::pair<std::string, std::string>> CellColourChoices(std::int16_t button);

// Runs the window on the report's cell (0-based); true when OK changed the report.
bool EditCellSettings(CReportDocument& report, std::size_t cell, CRGCell* prototype = nullptr);
