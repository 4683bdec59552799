// CFieldItem: a calculated value on a form ('fFLD'): a name, an expression, a date or
// number format, word wrap and alignment. The form printer makes each field a variable of
// the form's name table (named by the field, or "<section>_<object>" when unnamed) and
// fills it once per record, through ComputeValue; Print draws that variable's value.
//
// Field tail (after the base record):
//   size  field
//   1+n   name             length-prefixed, at most 32 bytes
//   1+n   expression       length-prefixed, at most 255 bytes
//     1   wrap             1: word wrap; 0: one line, vertically centred
//     1   alwaysCalculate  1: evaluated at every use (page numbers, running totals)
//     1   formatKind       0 none, 1 date format, 2 number format
//     1   formatIndex      the date style or number-format type
//     1   leading          signed points between lines
//     3   reserved         0
// Strings are made UTF-8 on reading (Mac Roman when not valid); a field past the end reads
// as 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "forms/rect_item.h"
#include "script/script_value.h"

class CompiledExpression;

constexpr std::size_t kMaxFieldNameBytes = 32;
constexpr std::uint8_t kFieldFormatNone = 0;
constexpr std::uint8_t kFieldFormatDate = 1;
constexpr std::uint8_t kFieldFormatNumber = 2;
// The value error of a field whose variable is missing.
constexpr std::int32_t kFieldVariableMissing = 9;
// The evaluation error that defers an Always Calculate field to the end of the page.
constexpr std::int32_t kFieldDeferred = 13;

// The text a value prints as with a field's or list column's format: numbers in the number
// format formatIndex (kFieldFormatNumber) else the money format, dates in the date style
// formatIndex (kFieldFormatDate) else the default style (date 0: empty), texts and the
// other printable kinds as they convert.
std::string FormattedValueText(const ScriptValue& value, std::uint8_t formatKind, std::uint8_t formatIndex);

class CFieldItem : public CRectItem {
 public:
  CFieldItem();
  CFieldItem(const CFieldItem& other);
  CFieldItem& operator=(const CFieldItem&) = delete;
  ~CFieldItem() override;
  CObject* Clone() override { return new CFieldItem(*this); }

  // The rectangle part, then the variable's value (or, Always Calculate, the expression's
  // value now) formatted and drawn: wrapped, or on one line centred vertically (a right
  // aligned number decimal-aligned). An Always Calculate field meeting error 13 becomes
  // kind 99 (true kind in savedKind) and draws nothing.
  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  bool Read(CResource& record, CBlobList& list) override;
  void Write(CResource& record, CBlobList& list) override;

  // The name of the field's variable: its name, or "<section>_<objectNumber>".
  std::string VariableName(std::int32_t objectNumber) const;
  // The expression's value for the records as they stand now, evaluated against names
  // (read into a tree on the first call for those names, evaluated again on each). An
  // expression that does not read gives its error value.
  void ComputeValue(CNameTable* names, ScriptValue& out);
  // Snaps the height to whole lines of lineHeight (16 when 0), as the designer does after
  // a resize or a font change: n = (lineHeight / 2 + height) / lineHeight lines, at least
  // one; the bottom becomes top + lineHeight x n - leading + 2.
  void SnapToLines(std::int16_t lineHeight);
  // The line height of the field's font and leading on the context's canvas.
  std::int16_t MeasureLineHeight(const FormPrintContext& context);
  // The text the field prints for a value, by its format.
  std::string ValueText(const ScriptValue& value) const;

  std::string name;
  std::string expression;
  std::uint8_t wrap = 0;
  std::uint8_t alwaysCalculate = 0;
  std::uint8_t formatKind = kFieldFormatNone;
  std::uint8_t formatIndex = 0;

 protected:
  bool WholeBoxHits() const override { return true; }

 private:
  void DrawValueText(const std::string& text, const FormPrintContext& context);

  std::unique_ptr<CompiledExpression> mCompiled;  // the tree of expression for mCompiledNames
  CNameTable* mCompiledNames = nullptr;
  std::string mCompiledText;
};
