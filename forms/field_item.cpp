/*
 * Computes, formats and draws the calculated value of a form field, and stores its settings as a
 * run of bytes. ComputeValue keeps the compiled expression between calls, so a run over many
 * records compiles once and evaluates for each. Print takes its value from a variable in the
 * context's name table, or from ComputeValue when alwaysCalculate is set, then turns it into text
 * with ValueText and hands it to DrawValueText. VariableName ties the two sides together: the
 * variable must have been entered under the name it gives, or Print finds nothing.
 */
#include "forms/field_item.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "forms/layout_resources.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "output/canvas.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/record_evaluation.h"
#include "script/value_conversions.h"
#include "selection/compiled_expression.h"

namespace {

constexpr char kDecimalAlignment = 'D';

// A right-aligned text with the decimal separator between two digits lines up on it.
bool HasDecimalPoint(const std::string& text) {
  // The range leaves out the first and last characters so both neighbours exist. With a point as
  // separator, "12.50" matches at index 2, while ".50" and "12." do not.
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) != DecimalSeparator) continue;
    if (std::isdigit(static_cast<unsigned char>(text[i - 1])) && std::isdigit(static_cast<unsigned char>(text[i + 1])))
      return true;
  }
  return false;
}

// Puts the canvas's decimal template back when the field is drawn.
class StDecimalTemplate {
 public:
  // The old sample is copied before it is replaced. A null tail leaves the canvas's own sample in
  // use.
  StDecimalTemplate(MCanvas& canvas, const char* tail) : mCanvas(canvas), mSaved(canvas.mDecimalAlignSample) {
    if (tail) canvas.mDecimalAlignSample = tail;
  }
  ~StDecimalTemplate() { mCanvas.mDecimalAlignSample = mSaved; }
  StDecimalTemplate(const StDecimalTemplate&) = delete;
  StDecimalTemplate& operator=(const StDecimalTemplate&) = delete;

 private:
  MCanvas& mCanvas;
  std::string mSaved;
};

}  // namespace

CFieldItem::CFieldItem() { kind = kFormFieldItem; }

// The compiled tree is not copied; the copy compiles its expression on its first ComputeValue.
CFieldItem::CFieldItem(const CFieldItem& other)
    : CRectItem(other),
      name(other.name),
      expression(other.expression),
      wrap(other.wrap),
      alwaysCalculate(other.alwaysCalculate),
      formatKind(other.formatKind),
      formatIndex(other.formatIndex) {}

CFieldItem::~CFieldItem() = default;

bool CFieldItem::Read(CResource& record, CBlobList& list) {
  if (!CFormItem::Read(record, list)) return false;
  name = ReadLayoutString(record, kMaxFieldNameBytes);
  expression = ReadLayoutString(record);
  wrap = record.GetByte();
  alwaysCalculate = record.GetByte();
  formatKind = record.GetByte();
  formatIndex = record.GetByte();
  // The byte is stored unsigned, so the cast brings back the sign: 254 reads as -2.
  leading = std::int8_t(record.GetByte());
  RemainingBytes(record);  // the reserved bytes
  // A tree built from the earlier expression is dropped, and the next ComputeValue compiles the
  // one just read.
  mCompiled.reset();
  return true;
}

void CFieldItem::Write(CResource& record, CBlobList& list) {
  CFormItem::Write(record, list);
  WriteLayoutString(record, name, kMaxFieldNameBytes);
  WriteLayoutString(record, expression);
  // The bytes carry no tags, so this order must match the order of the reads in Read.
  for (std::uint8_t byte : {wrap, alwaysCalculate, formatKind, formatIndex}) record.PutByte(byte);
  record.PutByte(std::uint8_t(leading));
  for (int i = 0; i < 3; ++i) record.PutByte(0);
}

// An unnamed field in section 2 with object number 7 gives "2_7". Changing this form breaks the
// lookup in Print unless the variables are entered under the same new names.
std::string CFieldItem::VariableName(std::int32_t objectNumber) const {
  if (!name.empty()) return name;
  char text[32];
  std::snprintf(text, sizeof text, "%d_%d", int(section), int(objectNumber));
  return text;
}

void CFieldItem::ComputeValue(CNameTable* names, ScriptValue& out) {
  out.Clear();
  // The tree is bound to one name table, compared by address, and to one text; a change in either
  // compiles again.
  if (!mCompiled || mCompiledNames != names || mCompiledText != expression) {
    mCompiled = std::make_unique<CompiledExpression>(names);
    mCompiledNames = names;
    mCompiledText = expression;
    if (!mCompiled->Compile(expression.c_str())) {
      const ScriptErrorCode code = mCompiled->ErrorCode();
      // A tree that failed to compile is not kept, so each later call tries again and reports the
      // error again.
      mCompiled.reset();
      // A failure with code 0 is reported as a syntax error, so the value still carries a real
      // error code.
      out.SetError(std::int16_t(code ? code : kErrSyntax));
      return;
    }
  }
  // Layout files come from outside: their expressions run without side effects.
  SavedFlagRestorer noSideEffects;
  // The result is copied to out before Release; the tree itself stays for the next record.
  mCompiled->Evaluate().CopyTo(out);
  mCompiled->Release();
}

void CFieldItem::SnapToLines(std::int16_t lineHeight) {
  const std::int32_t line = lineHeight > 0 ? lineHeight : 16;
  // Adding half a line rounds to the nearest whole line. With lines of 12, a height of 40 gives (6
  // + 40) / 12 = 3 lines, and with leading 0 the bottom becomes top + 38. Snapping that again
  // still gives 3.
  const std::int32_t lines = std::max<std::int32_t>(1, (line / 2 + (rect.bottom - rect.top)) / line);
  rect.bottom = rect.top + line * lines - leading + 2;
}

std::int16_t CFieldItem::MeasureLineHeight(const FormPrintContext& context) {
  MCanvas& canvas = *context.canvas;
  // Leading and font are set before EnsureFont, and the line height is read only after it. The
  // canvas keeps both settings on return.
  canvas.mLeading = leading;
  CreateItemFont(context);
  canvas.EnsureFont();
  return canvas.mLineHeight;
}

std::string CFieldItem::ValueText(const ScriptValue& value) const {
  return FormattedValueText(value, formatKind, formatIndex);
}

std::string FormattedValueText(const ScriptValue& value, std::uint8_t formatKind, std::uint8_t formatIndex) {
  CNumFormatter& formatter = StartNumFormatter();
  Str255 formatted;
  // The value's kind picks the branch and formatKind only refines it, so a number in a field with
  // a date format still prints in the money format.
  switch (value.kind) {
    case kValueNumber: {
      const std::int32_t type = formatKind == kFieldFormatNumber ? formatIndex : formatter.mMoneyFormat;
      return PStrToString(formatter.FormatNumber(type, value.payload.number, formatted));
    }
    case kValueDate:
      if (value.payload.date == 0) return {};
      if (formatKind == kFieldFormatDate) return PStrToString(formatter.FormatDate(formatIndex, value.payload.date, formatted));
      return PStrToString(FormatDateDefault(value.payload.date, formatted));
    case kValueText:
    case kValueError:
    case kValueHandle:
    case kValueTable:
    case kValueSelection:
      return ValueToStdString(ValueTextModes{}, value);
    default:
      return {};
  }
}

void CFieldItem::Print(std::int32_t objectNumber, const FormPrintContext& context) {
  if (!context.canvas) return;
  MCanvas& canvas = *context.canvas;
  PrintRectPart(context);
  canvas.mLeading = leading;
  CreateItemFont(context);
  canvas.SetForeColour(textColour, 1.0f);

  ScriptValue value;
  if (alwaysCalculate) {
    ComputeValue(context.names, value);
    // Only this code defers the field; other errors go on to be converted and drawn as text.
    if (value.IsError() && value.payload.code == kFieldDeferred) {
      // Printed again at the end of the page, when the value is known.
      savedKind = kind;
      kind = kFormDeferredItem;
      value.Clear();
      return;
    }
  } else {
    Str255 variableName;
    StringToPStr(VariableName(objectNumber), variableName);
    // An entry that is not a CVariable counts as missing, just as an absent name or a null table
    // does.
    auto* variable = context.names ? dynamic_cast<CVariable*>(CNameTable::Lookup(context.names, variableName, kWholeChain))
                                   : nullptr;
    if (variable)
      variable->GetValue(value);
    else
      value.SetError(kFieldVariableMissing);
  }
  const std::string text = ValueText(value);
  value.Clear();
  DrawValueText(text, context);
}

void CFieldItem::DrawValueText(const std::string& text, const FormPrintContext& context) {
  MCanvas& canvas = *context.canvas;
  // The canvas takes a 16-bit length; without the limit, 40000 bytes would become a negative
  // count.
  const auto length = std::int16_t(std::min<std::size_t>(text.size(), 32767));
  if (wrap) {
    std::string lines = text;
    // One byte replaces one byte, so the length taken from text still fits the copy.
    std::replace(lines.begin(), lines.end(), '\n', '\r');
    canvas.DrawWrappedText(lines.data(), length, rect, alignment);
    return;
  }
  char align = alignment;
  // Right-aligned "12.50" switches to decimal alignment, while "1250" stays flush right.
  if (align == kAlignRight && HasDecimalPoint(text)) align = kDecimalAlignment;
  const bool numberTemplate = formatKind == kFieldFormatNumber && align == kDecimalAlignment;
  // The guard needs a name so that it lives past DrawText; a temporary would put the old sample
  // back before the drawing.
  StDecimalTemplate decimalTemplate(canvas, numberTemplate ? DecimalAlignTail(formatIndex) : nullptr);
  canvas.DrawText(text.data(), length, rect, align);
}
