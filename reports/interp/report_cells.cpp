// Cells of report lines: formulas of texts and cells, a cell's format, look, identifier,
// hot link and width on its line, and the Blank part whose line is its cells.
#include <cmath>
#include <cstring>

#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/value_conversions.h"

namespace {

// Works out what each cell of a report line shows and how its column looks while that line prints.
// EvaluateCell is the centre: it sets the number format, evaluates the text through EvaluateText,
// then applies link, font, colours and width to the column's tab, and tells its caller whether the
// figure is to be accumulated. It works on the member columnNumber and carries borrowed width from
// one column to the next, so a line's cells must be evaluated from left to right. DoBlankLine
// shows the full cycle of evaluating, appending, ending, sending and accumulating.
constexpr std::int16_t kCellCurrency = 0x1;
constexpr std::int16_t kCellPercent = 0x2;
constexpr std::int16_t kCellZeroIsBlank = 0x4;
constexpr std::int16_t kNumericTabsOnly = 0x80;
constexpr std::int16_t kColourAdornments = 0x7D;
constexpr std::int16_t kDisplayImage = 1;
constexpr std::int16_t kDisplayChart = 2;
constexpr std::int16_t kDisplayBlank = 3;
constexpr std::int16_t kDisplayBarcode = 4;
constexpr std::uint32_t kWindowColour = 0xFFFFFF;
constexpr std::uint32_t kShadeColour = (232u << 16) | (232u << 8) | 232u;

// The first 50 bytes of a formula for messages, never ending inside a UTF-8 sequence.
std::string FormulaExcerpt(const std::string& formula) {
  // If a three-byte character fills bytes 49 to 51, the cut at 50 falls inside it and moves back
  // to 49, dropping the whole character.
  std::size_t n = std::min<std::size_t>(formula.size(), 50);
  while (n > 0 && n < formula.size() && (static_cast<unsigned char>(formula[n]) & 0xC0) == 0x80) --n;
  return formula.substr(0, n);
}

// Currency adds 128 and percent 256, so format 2 becomes 130 or 258; currency wins when both flags
// are set.
std::int32_t CellFormat(const CRGCell& cell) {
  return std::int16_t(cell.format + ((cell.numberFlags & kCellCurrency) ? 128 : (cell.numberFlags & kCellPercent) ? 256 : 0));
}

// Whether a cell's text reads as the number zero ("0", "0.00", "$0.00"), not "0.01" or a word.
bool ReadsAsZero(const std::string& text) {
  // A zero digit must be present and no other digit may be: "10" fails on its 1, and an empty text
  // fails for want of a 0.
  if (text.find('0') == std::string::npos || text.find_first_of("123456789") != std::string::npos) return false;
  Str255 ptext = {0};
  StringToPStr(text, ptext);
  return CNumFormatter::ParseNumber(0, ptext) == 0;
}

}  // namespace

// Text without a leading = is taken literally. A failed formula returns false and leaves its error
// message in text, so the message appears in place of the result.
bool CRGTerp::EvaluateText(const std::string& source, std::string& text, ScriptValue* value) {
  text.clear();
  if (value) value->Clear();
  if (source.empty() || source[0] != '=') {
    text = source;
    if (value) value->SetText(source);
    return true;
  }
  const std::string formula = source.substr(1);
  ScriptValue result;
  if (!Evaluate(formula, InnermostNames(), result)) {
    const std::string message = ParserErrorText(result);
    // The first failure of the part is the one reported.
    if (errorCode == 0) {
      errorCode = result.IsError() ? result.payload.code : 1;
      errorText = message;
    }
    text = message;
    LogMessage("[ERROR] error in cell: %s - Expression is: %s", message.c_str(), FormulaExcerpt(formula).c_str());
    if (value) result.MoveTo(*value);
    result.Clear();
    return false;
  }
  // Inside a remark a table only leaves a marker in the text, and its value moves to the caller. A
  // selection returns false with empty text.
  if (mInRemark && (result.kind == kValueTable || result.kind == kValueSelection)) {
    const bool table = result.kind == kValueTable;
    if (table) text = "<table>";
    if (value) result.MoveTo(*value);
    result.Clear();
    return table;
  }
  if (value) result.CopyTo(*value);
  // EvaluateCell stores the cell's format here before calling, which is how a numeric result takes
  // on the cell's format.
  const std::int32_t format = StartNumFormatter().mMoneyFormat;
  if (result.kind == kValueNumber) {
    text = FormatNumber(format, result.payload.number);
  } else {
    ValueToText(mParser->Modes(), result, kFormatDefault, 0);
    text = std::string(result.Text().substr(0, 255));
  }
  result.Clear();
  return true;
}

// A formula that fails, or yields neither text nor a number, gives the fallback without recording
// an error for the part. "=4" goes through ColourFromNumber, a plain "4" through ParseColour.
std::uint32_t CRGTerp::EvaluateColour(const std::string& colourText, std::uint32_t fallback) {
  if (colourText.empty()) return fallback;
  if (colourText[0] != '=') return ParseColour(colourText);
  ScriptValue value;
  if (!Evaluate(colourText.substr(1), InnermostNames(), value)) {
    value.Clear();
    return fallback;
  }
  std::uint32_t colour = fallback;
  if (value.IsText()) colour = ParseColour(std::string(value.Text()));
  if (value.kind == kValueNumber) colour = ColourFromNumber(value.payload.number);
  value.Clear();
  return colour;
}

// Width gained by one column is taken back from those after it. A cell adding 30 to a column of 50
// makes it 80; a next column of 20 shrinks to 0, and one of 40 after that to 30, which settles the
// balance. A column that is giving width back ignores its own extra width.
void CRGTerp::ApplyWidthRule(const CRGCell* cell, std::int32_t width) {
  const std::size_t index = std::size_t(columnNumber - 1);
  if (index >= mColumnRuler.tabs.size()) return;
  const std::int16_t w = mDocument.columns[index].width;
  if (mWidthAdjustment > 0) {
    const std::int16_t given = std::min<std::int16_t>(mWidthAdjustment, std::max<std::int16_t>(w, 0));
    mColumnRuler.SetTabWidth(index, std::int16_t(w - given));
    mWidthAdjustment = std::int16_t(mWidthAdjustment - given);
    return;
  }
  if (cell) {
    if (cell->extraWidth != 0) {
      mColumnRuler.SetTabWidth(index, std::int16_t(w + cell->extraWidth));
      mWidthAdjustment = std::int16_t(mWidthAdjustment + cell->extraWidth);
    }
    return;
  }
  // Without a cell the caller's width applies, and -1 leaves the column as it is.
  if (width == -1) return;
  mColumnRuler.SetTabWidth(index, std::int16_t(width));
  mWidthAdjustment = std::int16_t(mWidthAdjustment + width - w);
}

bool CRGTerp::EvaluateCell(std::string& text, ScriptValue* value, std::int32_t width, std::int16_t* display) {
  // Each line starts with no borrowed width, which relies on column 1 being evaluated first.
  if (columnNumber == 1) mWidthAdjustment = 0;
  const CRGCell* cell = mDocument.FindCell(partNumber, columnNumber);
  if (!cell) {
    ApplyWidthRule(nullptr, width);
    return false;
  }
  const std::size_t index = std::size_t(columnNumber - 1);
  CRepTab* tab = index < mColumnRuler.tabs.size() ? &mColumnRuler.tabs[index] : nullptr;
  const CRGColumn& column = mDocument.columns[index];
  SetColumnPeriod(columnNumber);
  if (tab) tab->numberFormat = CellFormat(*cell);
  // Must come before the text is evaluated, because EvaluateText formats numbers with this
  // setting. Format -1 leaves the current setting alone.
  if (cell->format != -1) {
    std::int32_t format = cell->format;
    if (cell->numberFlags & kCellCurrency) format += 128;
    if (cell->numberFlags & kCellPercent) format += 256;
    StartNumFormatter().mMoneyFormat = format;
  }

  const bool hasColours = !cell->textColour.empty() || !cell->lineColour.empty() || !cell->fillColour.empty();
  ScriptValue cellValue;
  bool hasValue = false;
  bool ok = true;
  // A lone = keeps the text the caller passed in. The column's own identifier is then evaluated
  // only if a colour or link needs a value for self.
  if (cell->text != "=") {
    ok = EvaluateText(cell->text, text, &cellValue);
    hasValue = true;
  } else if (!column.ident.empty() && (hasColours || !cell->hotLink.empty())) {
    std::string scratch;
    ok = EvaluateText("=" + column.ident, scratch, &cellValue);
    hasValue = true;
  }
  // Only the first failing cell is named, so later failures do not replace its message.
  if (!ok && !failedCell) {
    // The report names the cell: its column's identifier, else its number.
    failedCell = cell;
    errorText = text + (column.ident.empty() ? " in the cell of column #" + std::to_string(columnNumber)
                                             : " in the cell of column " + column.ident);
  }
  if (cellValue.kind == kValueTable) text.clear();
  if (value) {
    value->Clear();
    if (hasValue && cellValue.kind != kValueSelection) cellValue.CopyTo(*value);
  }

  // Only the shown text is blanked; cellValue keeps its zero, so colour and link formulas still
  // see 0 in self.
  if ((cell->numberFlags & kCellZeroIsBlank) && ReadsAsZero(text)) {
    text.clear();
    if (tab) tab->flags = std::int16_t(tab->flags | kTabPlainWhenEmpty);
  }

  CVariable* self = nullptr;
  // Colour and link formulas can refer to this cell's value as self. The name is inserted before
  // the first of them runs and removed after the last, so it does not reach the next cell.
  if (hasValue && (hasColours || !cell->hotLink.empty()) && cellValue.kind != kValueSelection) {
    Str255 name = {0};
    CToPStr("self", name);
    self = NewIdentifier(name, kValueEmpty);
    cellValue.CopyTo(self->mValue);
    mReportNames->Insert(self);
  }
  if (!cell->hotLink.empty()) {
    std::string link = cell->hotLink;
    if (link[0] == '=') {
      std::string evaluated;
      EvaluateText(link, evaluated, nullptr);
      link = evaluated;
      Trace("emitted cell hot link %s", link.c_str());
    }
    mReport->SetCellLink(link, columnNumber - 1);
  }
  if (tab) {
    // With the standard font in force the cell's font and size are ignored, but its style and
    // alignment still apply.
    if (!(headerFlags & kReportStandardFont)) {
      tab->fontId = cell->fontNumber;
      tab->fontSize = cell->fontSize;
    }
    tab->style = cell->fontStyle;
    tab->alignment = cell->alignment;
  } else {
    LogMessage("[ERROR] SetFieldStyle bad tab");
  }

  // Unlike self, this name stays in the report's names, so formulas evaluated later can read the
  // cell by its identifier.
  if (!cell->ident.empty()) {
    Str255 name = {0};
    StringToPStr(cell->ident, name, kMaxIdentifierName);
    CVariable* variable = NewIdentifier(name, kValueEmpty);
    if (hasValue && cellValue.kind != kValueSelection)
      cellValue.CopyTo(variable->mValue);
    else
      variable->mValue.SetText(cell->text);
    if (traceLines) {
      std::string shown;
      variable->GetStringValue(shown);
      Trace("Part %d Cell %d: %s = %s", partNumber, columnNumber, cell->ident.c_str(), shown.c_str());
    }
    mReportNames->Insert(variable);
  }

  if (tab) {
    if (cell->ownAdornment) {
      // The cell's own adornment replaces the column's flags except for wrapping, which remains
      // the column's choice. A word meant for numeric tabs is dropped on a tab with format -1.
      std::int16_t word = cell->adornment;
      if ((word & kNumericTabsOnly) && tab->numberFormat == -1) word = 0;
      tab->flags = std::int16_t((word & ~kTabWrap) | (tab->flags & kTabWrap));
    } else {
      tab->flags = std::int16_t(tab->flags | (cell->adornment & kTabWrap));
    }
    if (hasColours || (cell->adornment & kColourAdornments)) {
      tab->textColour = RepColourFromRef(EvaluateColour(cell->textColour, 0));
      tab->ruleColour = RepColourFromRef(EvaluateColour(cell->lineColour, 0));
      // Without a fill colour of its own, a shaded cell falls back to light grey and any other to
      // white.
      tab->backColour =
          RepColourFromRef(EvaluateColour(cell->fillColour, (cell->adornment & kTabShaded) ? kShadeColour : kWindowColour));
    }
  }
  if (self) {
    mReportNames->Remove(self);
    self->Dispose();
  }
  cellValue.Clear();
  if (display) *display = cell->display;
  ApplyWidthRule(cell, width);
  if (cell->display == kDisplayImage || cell->display == kDisplayChart || cell->display == kDisplayBarcode) {
    // A cell whose object is not displayed is kept out of the accumulators, whatever its own
    // setting.
    if (!DisplayCellObject(*cell, text, value)) return false;
  }
  return cell->addToAccumulators != 0;
}

// Appends a field and its tab. The line grows as needed (no field is dropped).
void CRGTerp::AppendField(const std::string& text) {
  mLineBuffer += text;
  mLineBuffer += '\t';
}

void CRGTerp::EndLine() {
  // The tab after the last field becomes the line end, so a line of three fields has two tabs; an
  // empty buffer stays empty.
  if (!mLineBuffer.empty() && mLineBuffer.back() == '\t') mLineBuffer.back() = '\n';
}

void CRGTerp::SendLine(const CRGPart* part) {
  if (part && (part->partFlags & kPartInvisible)) {
    // Links are flushed for an invisible part too, so they are not left over for the next line
    // that prints.
    mReport->FlushCellLinks();
    return;
  }
  mReport->PutLine(mLineBuffer);
  mReport->FlushCellLinks();
}

double CRGTerp::ReadNumber(const std::string& text) const {
  Str255 ptext = {0};
  StringToPStr(text, ptext);
  const double x = CNumFormatter::ParseNumber(9, ptext);
  // Infinity and NaN count as 0, since a single one would spoil every total it is added to.
  return std::isfinite(x) ? x : 0;
}

void CRGTerp::DoBlankLine() {
  mLine->Clear();
  mLineBuffer.clear();
  for (columnNumber = 1; columnNumber <= std::int16_t(mDocument.columns.size()); ++columnNumber) {
    std::string text;
    // The sum takes the number as shown: a result of 1.006 displayed as 1.01 adds 1.01.
    if (EvaluateCell(text, nullptr, -1, nullptr)) mLine->AddToColumn(columnNumber, ReadNumber(text));
    // Blanking follows the addition, so a column too narrow to show its figure still counts in the
    // totals.
    if (mDocument.columns[std::size_t(columnNumber - 1)].width <= 4) text.clear();
    AppendField(text);
  }
  EndLine();
  SendLine(mCurrentPart);
  AccumulateLine();
}

std::string CRGTerp::FormatNumber(std::int32_t format, double value) const {
  Str255 out = {0};
  StartNumFormatter().FormatNumber(format, value, out);
  return PStrToString(out);
}

bool CRGTerp::ColumnIsNumeric(const CRGColumn& column) const {
  const std::int32_t t = column.columnType;
  return !(t == 0 || t == 1 || t == 2 || t == 39);
}

// Non-numeric columns give -1, the value other code tests to leave out numeric styling; the flags
// add up as in CellFormat.
std::int32_t CRGTerp::ColumnFormat(const CRGColumn& column) const {
  if (!ColumnIsNumeric(column)) return -1;
  return std::int16_t(column.format + ((column.numberFlags & kCellCurrency)  ? 128
                                       : (column.numberFlags & kCellPercent) ? 256
                                                                             : 0));
}

// Unused fields of the display kind keep the blank display's meaning for headings.
static_assert(kDisplayBlank == 3);
