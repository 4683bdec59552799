/*
 * Runs the modal window that edits one column of a report. EditColumnSettings packs report and
 * column into a request; Before copies the column into mWork and fills the panes, ItemHit keeps
 * mWork.columnType in step with the popups, and After writes the result back, the only place here
 * that changes the report. The column kind ties it together: a table pairs each kind with lines of
 * the content, value and year popups, LinesOfColumnKind and ColumnKindOfLines read it in opposite
 * directions, and SetupForKind shows the panes the kind needs.
 */
#include "reportwin/column_settings_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "reportwin/data/column_settings_window_kinds_table.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

using reportwin_data::kColumnSettingsWindowKindsTable;

namespace {

// Popup lines count from 1. kYrEndPeriod is not a line but the period parameter stored in the
// column when the last line, Yr End, is chosen.
constexpr std::int16_t kNonNumericLine = 1, kYrEndPeriod = 99;
// Lines of the M_PERIOD popup, which must agree with the value column of the kinds table.
constexpr std::int16_t kValueBalance = 5, kValueAnnual = 4, kValueBalanceToX = 8, kValueBalanceOffset = 9;
constexpr std::int16_t kNextYearLine = 3;
constexpr char kOperators[] = "+-*/%";
constexpr unsigned char kOldDivide = 0xD6;

// The items shown only for some kinds.
constexpr std::int16_t kKindItems[] = {CRGColForm::M_BUDSEL, CRGColForm::M_SIGN, CRGColForm::T_CALC,
                                       CRGColForm::E_COL1, CRGColForm::E_EXPR, CRGColForm::M_OPER,
                                       CRGColForm::E_COL2, CRGColForm::M_PERNUM, CRGColForm::E_PER,
                                       CRGColForm::M_ACCUMBEHAV, CRGColForm::B_EDIT, CRGColForm::M_PERIOD,
                                       CRGColForm::M_YEAR, CRGColForm::T_DESC};

// Installed periods serve as the sign of an open document; formulas are checked and edited only
// then.
bool DocumentOpen() { return CPeriods::Installed() != nullptr; }

// Null when the form has no such pane or the pane is not a popup.
CPopup* PopupOf(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

// Stores the text with its length in the first byte and the characters after it. The array is
// zeroed first so that a shorter formula leaves no remains of a longer one.
void SetExpression(CRGColumn& column, const std::string& text) {
  column.formula.fill(0);
  // One byte can count to 255 at most, and the cut must not split a UTF-8 character. If a two-byte
  // character starts at offset 254 of a longer text, text[255] is a continuation byte, so the
  // length steps back to 254 and the whole character is dropped.
  std::size_t length = std::min<std::size_t>(text.size(), 255);
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  column.formula[0] = static_cast<unsigned char>(length);
  std::memcpy(column.formula.data() + 1, text.data(), length);
}

}  // namespace

// Searches the table for the kind. An unknown kind gets the lines of kind 40, and the returned
// kind is then 40 too, which Before and ContentChanged store in mWork.
ColumnKindLines LinesOfColumnKind(std::int32_t kind) {
  const TsvTable& t = kColumnSettingsWindowKindsTable;
  const std::size_t cKind = t.Column("kind"), cContent = t.Column("content"), cValue = t.Column("value"),
                    cYear = t.Column("year"), cDescription = t.Column("description");
  for (std::size_t row = 0; row < t.rows; ++row) {
    if (std::atoi(t.Cell(row, cKind)) != kind) continue;
    // An empty cell reads as 0 through atoi, and Before takes 0 as no line to set.
    return {kind, std::int16_t(std::atoi(t.Cell(row, cContent))), std::int16_t(std::atoi(t.Cell(row, cValue))),
            std::int16_t(std::atoi(t.Cell(row, cYear))), t.Cell(row, cDescription)};
  }
  // Kind 40 is the fallback itself, so a table without it ends here with default lines instead of
  // recursing forever.
  return kind == 40 ? ColumnKindLines{} : LinesOfColumnKind(40);
}

// The first row in which all three lines match decides; -1 means that the table has no such
// combination.
std::int32_t ColumnKindOfLines(std::int16_t content, std::int16_t value, std::int16_t year) {
  const TsvTable& t = kColumnSettingsWindowKindsTable;
  const std::size_t cKind = t.Column("kind"), cContent = t.Column("content"), cValue = t.Column("value"),
                    cYear = t.Column("year");
  for (std::size_t row = 0; row < t.rows; ++row)
    if (std::atoi(t.Cell(row, cContent)) == content && std::atoi(t.Cell(row, cValue)) == value &&
        std::atoi(t.Cell(row, cYear)) == year)
      return std::atoi(t.Cell(row, cKind));
  return -1;
}

// Values 6 and 8 need a period picked in M_PERNUM, while 7 and 9 need an offset typed into E_PER.
bool IsPeriodXValue(std::int16_t value) { return value == 6 || value == kValueBalanceToX; }
bool IsOffsetValue(std::int16_t value) { return value == 7 || value == kValueBalanceOffset; }

char OperatorOfLine(std::int16_t line) { return line >= 1 && line <= 5 ? kOperators[line - 1] : '+'; }

std::int16_t LineOfOperator(char op) {
  if (static_cast<unsigned char>(op) == kOldDivide) return 4;
  const char* at = std::strchr(kOperators, op);
  return op != 0 && at ? std::int16_t(at - kOperators + 1) : 1;
}

ReportFormulaNames ColumnFormulaNameSpace(const CReportDocument& report, std::size_t column) {
  ReportFormulaNames space;
  space.names = CustomControlNames(report);
  // Only columns before this one are offered, so a formula cannot name its own column or a later
  // one. Columns without a name are skipped.
  for (std::size_t i = 0; i < column && i < report.columns.size(); ++i)
    if (!report.columns[i].ident.empty()) space.names.push_back(report.columns[i].ident);
  for (const std::string& name : ReportVariableNames()) space.names.push_back(name);
  space.recordTables.emplace_back(kAccountTable, "");
  return space;
}

void CRGColForm::Setup(void* parameter) {
  CForm::Setup(parameter);
  for (std::int16_t item : {E_NAME, E_COL1, E_COL2})
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item))) field->maxLength = 30;
  // The flag is added to those the field already has. A heading formula is text with a leading
  // '=', which EditFormula takes off and puts back.
  if (auto* heading = dynamic_cast<CXEditText*>(GetPane(E_HEADING))) heading->SetFlags(heading->editFlags | kEditNoFormulas);
  const auto range = [&](std::int16_t item, double low, double high) {
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item))) {
      field->minimum = low;
      field->maximum = high;
    }
  };
  // After clamps to these same limits again, so a change here has to be made there as well.
  range(E_LEFT, -4, 36);
  range(E_RIGHT, -4, 36);
  range(E_WIDTH, 0, 1000);
  FillNumberFormatPopup(*this, M_FORMAT, "Non Numeric;(-");
  if (CPopup* periods = PopupOf(*this, M_PERNUM)) {
    periods->DeleteAllItems();
    // Besides being the fallback, this is the upper limit of the offset field; with periods
    // installed it becomes their number per year.
    std::int16_t count = 15;
    if (CPeriods* installed = CPeriods::Installed()) {
      PeriodPopupItems items;
      installed->FillPeriodNamePopup(items);
      for (const PeriodPopupItem& item : items) periods->AppendLiteralItem(item.text);
      count = installed->PeriodsPerYear();
    } else {
      for (int n = 1; n <= 15; ++n) periods->AppendLiteralItem(std::to_string(n));
    }
    // Yr End has to stay the last line, because Before and After recognise it by LineCount().
    periods->AppendItems("(-;Yr End");
    range(E_PER, -90, count);
  }
  ForceButtonName(C_CURRENCY, CurrencyCheckBoxTitle());
}

// Refuses to open without a request, a report or a valid column index. Editing works on the copy
// in mWork, so cancelling leaves the report's column as it was.
bool CRGColForm::Before(void* parameter) {
  mRequest = static_cast<ColumnSettingsRequest*>(parameter);
  if (!mRequest || !mRequest->report || mRequest->column >= mRequest->report->columns.size()) return false;
  mWork = mRequest->report->columns[mRequest->column];
  SetLong(E_WIDTH, std::clamp<std::int32_t>(mWork.width, 0, 1000));
  const ColumnKindLines lines = LinesOfColumnKind(mWork.columnType);
  // A kind missing from the table is replaced here, so accepting the window stores 40 in its
  // place.
  mWork.columnType = lines.kind;
  SetPopupItem(M_CONTENT, lines.content);
  if (lines.value > 0) SetPopupItem(M_PERIOD, lines.value);
  if (lines.year > 0) SetPopupItem(M_YEAR, lines.year);
  if (lines.content == kContentBudget) SetPopupItem(M_BUDSEL, std::int16_t(mWork.budget + 1));
  SetPopupItem(M_ACCUMBEHAV, std::int16_t(mWork.accumMode + 1));
  if (IsPeriodXValue(lines.value) || IsOffsetValue(lines.value)) {
    // The number goes into both the offset field and the period popup; SetupForKind shows just the
    // one that fits the value. A parameter of 99 selects the popup's last line.
    SetLong(E_PER, mWork.periodParameter);
    if (CPopup* periods = PopupOf(*this, M_PERNUM))
      SetPopupItem(M_PERNUM, mWork.periodParameter == kYrEndPeriod ? periods->LineCount() : mWork.periodParameter);
  }
  if (lines.content == kContentActual || lines.content == kContentBudget)
    if (CPopup* formats = PopupOf(*this, M_FORMAT)) formats->DisableItem(kNonNumericLine);
  SetTextString(E_NAME, mWork.ident);
  SetTextString(E_HEADING, mWork.heading);
  // Kind 17 is a calculation with two operands and an operator, kind 18 a single expression kept
  // in the first formula part.
  if (mWork.columnType == 17) {
    SetTextString(E_COL1, mWork.FormulaFirst());
    SetTextString(E_COL2, mWork.FormulaSecond());
    SetPopupItem(M_OPER, LineOfOperator(mWork.FormulaOperator()));
  } else if (mWork.columnType == 18) {
    SetTextString(E_EXPR, mWork.FormulaFirst());
  }
  SetPopupItem(M_ALIGN, AlignmentPopupLine(mWork.alignment));
  SetPopupItem(M_FORMAT, FormatPopupLine(mWork.format) == 1 ? kNonNumericLine : FormatPopupLine(mWork.format));
  SetPopupItem(M_SIGN, mWork.signs <= 0 ? 1 : std::int16_t(mWork.signs));
  SetChecked(C_CURRENCY, (mWork.numberFlags & 0x1) != 0);
  SetChecked(C_PERCENT, (mWork.numberFlags & 0x2) != 0);
  SetChecked(C_BLANKZERO, (mWork.numberFlags & 0x4) != 0);
  SetLong(E_LEFT, mWork.insetLeft);
  SetLong(E_RIGHT, mWork.insetRight);
  // Without a prototype there is nowhere to keep a default, so its box is hidden.
  if (!mRequest->prototype) HideItem(C_DEFAULT);
  SetupForKind(false);
  const bool opened = CForm::Before(parameter);
  SelectItem(E_HEADING);
  return opened;
}

void CRGColForm::EnableNumberBoxes(bool enable) {
  // The 0 ends the list for EnableItems.
  const std::int16_t items[] = {M_FORMAT, C_CURRENCY, C_PERCENT, C_BLANKZERO, 0};
  EnableItems(items, enable);
}

void CRGColForm::SetupForKind(bool contentChanged) {
  const ColumnKindLines lines = LinesOfColumnKind(mWork.columnType);
  const auto show = [&](std::int16_t item, bool on) { on ? ShowItem(item) : HideItem(item); };
  // Everything that depends on the kind is hidden first, so each case below only has to show what
  // it needs and nothing stays from the previous kind.
  for (std::int16_t item : kKindItems) HideItem(item);
  CPopup* values = PopupOf(*this, M_PERIOD);
  CPopup* years = PopupOf(*this, M_YEAR);
  switch (lines.content) {
    case kContentAccountCode:
    case kContentDescription:
    case kContentAccountantsCode:
    case kContentBlank:
    case kContentGeneral:
      SetTextString(T_DESC, lines.description);
      ShowItem(T_DESC);
      if (lines.content == kContentBlank) SetPopupItem(M_FORMAT, kNonNumericLine);
      EnableNumberBoxes(lines.content == kContentGeneral);
      // A newly chosen text column is aligned with 'L'. This case returns early, so the 'D'
      // alignment at the end does not overwrite it.
      if (contentChanged && lines.content != kContentBlank && lines.content != kContentGeneral)
        SetPopupItem(M_ALIGN, AlignmentPopupLine('L'));
      return;
    case kContentActual:
    case kContentBudget: {
      const bool budget = lines.content == kContentBudget;
      show(M_BUDSEL, budget);
      // Next year can be chosen only for a budget, and the three balance lines below only for
      // actual amounts, so each switch of content has to undo the other's disabling.
      if (years) budget ? years->EnableItem(kNextYearLine) : years->DisableItem(kNextYearLine);
      for (std::int16_t value : {kValueBalance, kValueBalanceToX, kValueBalanceOffset})
        if (values) budget ? values->DisableItem(value) : values->EnableItem(value);
      EnableNumberBoxes(true);
      ShowItem(M_SIGN);
      // At most one of these two is shown, and After goes by that to decide which one holds the
      // period parameter.
      show(M_PERNUM, IsPeriodXValue(lines.value));
      show(E_PER, IsOffsetValue(lines.value));
      ShowItem(M_PERIOD);
      ShowItem(M_YEAR);
      break;
    }
    case kContentCalculation: {
      EnableNumberBoxes(true);
      // The sign popup is hidden for a calculation, but After reads it regardless, so it needs a
      // definite line.
      SetPopupItem(M_SIGN, 2);
      ShowItem(T_CALC);
      const bool operands = mWork.columnType == 17;
      for (std::int16_t item : {E_COL1, M_OPER, E_COL2}) show(item, operands);
      for (std::int16_t item : {E_EXPR, B_EDIT, M_ACCUMBEHAV}) show(item, !operands);
      if (DocumentOpen()) EnableItem(B_EDIT);
      else DisableItem(B_EDIT);
      break;
    }
    default:
      break;
  }
  if (contentChanged) SetPopupItem(M_ALIGN, AlignmentPopupLine('D'));
}

// Derives the column kind from the newly chosen content, first moving popups off lines that the
// content does not allow, then lets SetupForKind rearrange the panes.
void CRGColForm::ContentChanged(bool twoOperands) {
  const std::int16_t content = GetPopupItem(M_CONTENT);
  CPopup* formats = PopupOf(*this, M_FORMAT);
  switch (content) {
    case kContentActual:
    case kContentBudget: {
      if (formats) formats->DisableItem(kNonNumericLine);
      if (GetPopupItem(M_FORMAT) == kNonNumericLine) SetPopupItem(M_FORMAT, 3);
      std::int16_t value = std::max<std::int16_t>(GetPopupItem(M_PERIOD), 1);
      std::int16_t year = std::max<std::int16_t>(GetPopupItem(M_YEAR), 1);
      // Turning an actual column with value 5, 8 or 9 into a budget gives value 4, while 6 and 7
      // carry over.
      if (content == kContentBudget && (value == kValueBalance || value > 7)) value = kValueAnnual;
      if (content == kContentActual && year == kNextYearLine) year = 1;
      SetPopupItem(M_PERIOD, value);
      SetPopupItem(M_YEAR, year);
      mWork.columnType = ColumnKindOfLines(content, value, year);
      break;
    }
    case kContentCalculation:
      if (formats) formats->EnableItem(kNonNumericLine);
      mWork.columnType = twoOperands ? 17 : 18;
      break;
    case kContentBlank:
    case kContentGeneral:
      mWork.columnType = content == kContentBlank ? 2 : 40;
      SetPopupItem(M_FORMAT, kNonNumericLine);
      break;
    default:
      mWork.columnType = LinesOfColumnKind(content == kContentAccountCode ? 0 : content == kContentDescription ? 1 : 39).kind;
      break;
  }
  SetupForKind(true);
}

// Acts only on actual and budget columns, the contents whose kind depends on value and year.
void CRGColForm::ValueOrYearChanged() {
  const std::int16_t content = GetPopupItem(M_CONTENT);
  if (content != kContentActual && content != kContentBudget) return;
  std::int16_t value = GetPopupItem(M_PERIOD);
  if (content == kContentBudget && value == kValueBalance) {
    value = kValueAnnual;
    SetPopupItem(M_PERIOD, value);
  }
  const std::int32_t kind = ColumnKindOfLines(content, value, GetPopupItem(M_YEAR));
  // A combination that the table lacks leaves the previous kind in force.
  if (kind >= 0) mWork.columnType = kind;
  SetupForKind(false);
}

void CRGColForm::EditFormula(std::int16_t field, bool asHeading) {
  std::string text = GetTextString(field);
  // The editor works without the marker: the heading "=A*2" is edited as "A*2" and goes back as
  // "=A*2". If the editor is not accepted, the field is left alone.
  if (asHeading && !text.empty() && text[0] == '=') text.erase(0, 1);
  std::string result;
  if (!EditReportFormula(text, ColumnFormulaNameSpace(*mRequest->report, mRequest->column), result)) return;
  SetTextString(field, asHeading ? "=" + result : result);
  if (auto* edit = dynamic_cast<CXEditText*>(GetPane(field))) edit->SelectAll();
  modified = true;
}

bool CRGColForm::ValidateField(std::int16_t item) {
  // A hidden expression belongs to no current setting and must not block the window, so it is
  // checked only while shown and with a document open.
  if (item == E_EXPR && DocumentOpen() && GetPane(E_EXPR)->shown) {
    auto* field = dynamic_cast<CXEditText*>(GetPane(E_EXPR));
    if (field && !CheckReportFormulaField(*field, ColumnFormulaNameSpace(*mRequest->report, mRequest->column)))
      return false;
  }
  if (item == E_WIDTH || item == E_LEFT || item == E_RIGHT) {
    // A width too small for its insets is raised instead of refused: insets 10 and 8 turn a width
    // of 15 into 18. The same happens whichever of the three fields is left.
    const std::int32_t insets = GetLong(E_LEFT) + GetLong(E_RIGHT);
    if (GetLong(E_WIDTH) < insets) {
      SetLong(E_WIDTH, insets);
      if (!HeadlessFlag) SysBeep();
    }
  }
  return CForm::ValidateField(item);
}

void CRGColForm::ItemHit(std::int16_t item) {
  // The base class handles the hit first; the cases then read the panes.
  CForm::ItemHit(item);
  switch (item) {
    case M_CONTENT:
      // Holding Control while choosing a calculation asks for the two-operand kind 17. On the
      // headless host the key is not read, so the result is kind 18.
      ContentChanged(!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl));
      return;
    case M_PERIOD:
    case M_YEAR:
      ValueOrYearChanged();
      return;
    case M_FORMAT: {
      const std::int16_t line = GetPopupItem(M_FORMAT);
      // A format line with no alignment of its own returns 0 and leaves the alignment unchanged.
      if (const char alignment = AlignmentForFormatLine(line)) SetPopupItem(M_ALIGN, AlignmentPopupLine(alignment));
      const std::int16_t boxes[] = {C_CURRENCY, C_PERCENT, C_BLANKZERO, 0};
      EnableItems(boxes, line != kNonNumericLine);
      return;
    }
    case C_CURRENCY:
      // Currency and percent exclude each other, so checking one clears the other; both may be
      // off.
      if (IsSet(C_CURRENCY)) SetChecked(C_PERCENT, false);
      return;
    case C_PERCENT:
      if (IsSet(C_PERCENT)) SetChecked(C_CURRENCY, false);
      return;
    case B_EDIT:
      EditFormula(E_EXPR, false);
      return;
    case B_EDIT2:
      EditFormula(E_HEADING, true);
      return;
    default:
      return;
  }
}

void CRGColForm::After() {
  // Starting from mWork keeps the chosen kind and whatever the window does not edit.
  CRGColumn column = mWork;
  column.width = std::int16_t(std::clamp<std::int32_t>(GetLong(E_WIDTH), 0, 1000));
  column.ident = GetTextString(E_NAME, 30);
  column.heading = GetTextString(E_HEADING);
  column.insetLeft = std::int16_t(std::clamp<std::int32_t>(GetLong(E_LEFT), -4, 36));
  column.insetRight = std::int16_t(std::clamp<std::int32_t>(GetLong(E_RIGHT), -4, 36));
  column.accumMode = std::uint8_t(std::max(GetPopupItem(M_ACCUMBEHAV) - 1, 0));
  // The visible pane decides. With neither shown, the period parameter stays as it was in mWork.
  if (GetPane(E_PER)->shown) {
    column.periodParameter = std::int16_t(GetLong(E_PER));
  } else if (GetPane(M_PERNUM)->shown) {
    const std::int16_t line = GetPopupItem(M_PERNUM);
    CPopup* periods = PopupOf(*this, M_PERNUM);
    // The last line is stored as 99 and not as its line number, which depends on how many periods
    // the popup lists.
    column.periodParameter = periods && line == periods->LineCount() ? kYrEndPeriod : line;
  }
  column.budget = std::int16_t(std::max(GetPopupItem(M_BUDSEL) - 1, 0));
  // Kind 17 is built from its operands and operator. Every other kind stores the expression field,
  // which Before fills only for kind 18.
  if (column.columnType == 17)
    column.SetCalculation(GetTextString(E_COL1, 30), OperatorOfLine(GetPopupItem(M_OPER)), GetTextString(E_COL2, 30));
  else
    SetExpression(column, GetTextString(E_EXPR));
  column.format = std::max(FormatFromPopupLine(GetPopupItem(M_FORMAT)), -1);
  column.alignment = AlignmentFromPopupLine(GetPopupItem(M_ALIGN));
  column.signs = std::uint8_t(GetPopupItem(M_SIGN));
  column.numberFlags = NumberFlagsFromBoxes(IsSet(C_CURRENCY), IsSet(C_PERCENT), IsSet(C_BLANKZERO));

  CRGColumn& stored = mRequest->report->columns[mRequest->column];
  // Compared before the assignment below, after which the two would be equal. EditColumnSettings
  // returns this result.
  mRequest->changed = !(stored == column);
  stored = column;
  if (mRequest->prototype && IsSet(C_DEFAULT)) *mRequest->prototype = column;
  CForm::After();
}

// True only when the window was accepted and the column differs afterwards; cancelling, accepting
// without a change, a bad index or no window system all give false.
bool EditColumnSettings(CReportDocument& report, std::size_t column, CRGColumn* prototype) {
  if (!gWindowSystem || column >= report.columns.size()) return false;
  // The form keeps a pointer to this local, which works because the modal run ends before the
  // function returns.
  ColumnSettingsRequest request{&report, column, prototype};
  return RunModalForm(new CRGColForm, kColumnSettingsForm, &request, nullptr) && request.changed;
}
