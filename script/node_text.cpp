// Printing a tree back as text: CParser::NodeToText writes canonical expression text, fully
// parenthesised, that the grammar reads back to the same tree. Text literals escape their
// quote, backslashes and line breaks, so any text survives the trip (folded searches that
// hold user input are handed on as such text).
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/dates.h"
#include "script/foreach_iterator.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/text_literal.h"
#include "script/token_kinds.h"
#include "storage/schema.h"

namespace {

// The printing buffer: 1000 bytes, output beyond 999 is cut.
constexpr std::size_t kNodeTextBuffer = 1000;

// Appends to the zero-terminated text in the buffer; nested printing appends through its
// own TextOut, so the length is read afresh each time.
class TextOut {
 public:
  // The zero goes at the end of the text found, or at byte 999 when none is found in the first 999
  // bytes. That bounds the strlen in Add and keeps its room from going below zero. The caller's
  // buffer must therefore be 1000 bytes and hold terminated text, even if empty.
  explicit TextOut(char* buffer) : mBuffer(buffer) { mBuffer[strnlen(buffer, kNodeTextBuffer - 1)] = 0; }
  void Add(std::string_view text) {
    const std::size_t length = std::strlen(mBuffer);
    // With 990 bytes already held, room is 9: a 12-byte text adds its first 9 bytes and the zero
    // lands at index 999. Once the buffer is full, n is 0 and further calls change nothing.
    const std::size_t room = kNodeTextBuffer - 1 - length;
    const std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(mBuffer + length, text.data(), n);
    mBuffer[length + n] = 0;
  }
  // Names carry their length in the first byte, so the characters start at name + 1.
  void AddName(const unsigned char* name) { Add(std::string_view(reinterpret_cast<const char*>(name + 1), name[0])); }

 private:
  char* mBuffer;
};

// "%1.8lf" without trailing zeros and without a "." left at the end.
std::string NumberText(double number) {
  // The largest double prints 309 digits before the point; with sign, point and 8 decimals it
  // still fits.
  char text[400];
  std::snprintf(text, sizeof text, "%1.8lf", number);
  std::string out = text;
  // Zeros are stripped only behind a point: 2.50000000 becomes 2.5, and 100.00000000 becomes
  // "100." and then 100. Infinity and NaN print without a point and stay as they are.
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  return out;
}

std::string DateText(Date1904 date) {
  const DateFields f = DateToFields(date);
  char text[40];
  // Midnight is written as the date alone: 5 March 2024 gives '20240305', and 14:30 on that day
  // gives '20240305143000'.
  if (f.hour == 0 && f.minute == 0 && f.second == 0)
    std::snprintf(text, sizeof text, "'%04d%02d%02d'", f.year, f.month, f.day);
  else
    std::snprintf(text, sizeof text, "'%04d%02d%02d%02d%02d%02d'", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}

// Null means that op is not a binary operator, which sends NodeToText on to its second switch.
const char* OperatorText(std::int32_t op) {
  switch (op) {
    case kTokenPlus: return " + ";
    case kTokenMinus: return " - ";
    case kTokenTimes: return " * ";
    case kTokenDivide: return " / ";
    case kTokenEqual: return " = ";
    case kTokenNotEqual: return " <> ";
    case kTokenLessEqual: return " <= ";
    case kTokenLess: return " < ";
    case kTokenGreaterEqual: return " >= ";
    case kTokenGreater: return " > ";
    case kTokenAnd: return " & ";
    case kTokenOr: return " | ";
    case kTokenExactEqual: return " == ";
    default: return nullptr;
  }
}

// "loop.Field": a loop variable's field by its name in the table's field definitions.
void AddLoopField(TextOut& out, const ScriptValue& reference) {
  out.AddName(ReferenceName(reference));
  const TableDescriptor* table = SchemaTable(LoopFieldTable(reference));
  const std::int16_t field = LoopFieldNumber(reference);
  out.Add(".");
  // An unknown table, a field number out of range or a nameless field leaves the text ending at
  // the point.
  if (table && field >= 0 && field < table->fieldCount && table->fields[field].name)
    out.AddName(table->fields[field].name);
}

}  // namespace

void CParser::NodeToText(ScriptValue* operand, char* buffer, bool schemaNames) {
  // Made before the null test, so the buffer is terminated even when there is no operand to print.
  TextOut out(buffer);
  if (!operand) return;
  // Each recursive call counts one level; past the limit the error is recorded and this subtree
  // adds no text.
  StNesting nesting(this);
  if (!nesting.Entered()) return;

  char text[64];
  switch (operand->kind) {
    case kValueText:
      out.Add(TextLiteral(operand->Text()));
      return;
    case kValueNumber:
      out.Add(NumberText(operand->payload.number));
      return;
    case kValueDate:
      out.Add(DateText(operand->payload.date));
      return;
    case kValueField:
    case kValueVar:
    case kValueIdent:
    case kValueConst:
    case kValueLoopControl:
      // A leaf with an interned name prints that copy, so the identifier itself is not read.
      if (operand->payload.identifier) out.AddName(ReferenceName(*operand));
      return;
    case kValueLoopFieldReference:
      if (operand->payload.identifier) AddLoopField(out, *operand);
      return;
    case kValueError:
      std::snprintf(text, sizeof text, "<Error %d>", operand->payload.code);
      out.Add(text);
      return;
    case kValueTreeNode:
      break;
    default:
      std::snprintf(text, sizeof text, "<node type=%d>", operand->kind);
      out.Add(text);
      return;
  }

  const std::int32_t op = NodeOperator(*operand);
  ScriptValue* left = NodeLeft(*operand);
  ScriptValue* right = NodeRight(*operand);
  // Parentheses around every binary node make precedence irrelevant: a sum whose right operand is
  // a product prints as (a + (b * c)).
  if (const char* symbol = OperatorText(op)) {
    out.Add("(");
    NodeToText(left, buffer, schemaNames);
    out.Add(symbol);
    NodeToText(right, buffer, schemaNames);
    out.Add(")");
    return;
  }
  switch (op) {
    case kTokenCall: {
      if (ConstStr255Param name = left ? CalleeName(*left) : nullptr)
        out.AddName(name);
      else
        out.Add("__internal");
      out.Add("(");
      NodeToText(right, buffer, schemaNames);
      out.Add(")");
      return;
    }
    // An argument cell holds its argument on the left and the next cell on the right, so two cells
    // print as "1, 2"; the last has no right operand and adds no separator.
    case kTokenComma:
      NodeToText(left, buffer, schemaNames);
      if (right) {
        out.Add(", ");
        NodeToText(right, buffer, schemaNames);
      }
      return;
    case kTokenNot:
    case kTokenNegate:
      out.Add(op == kTokenNot ? "(!" : "(-");
      NodeToText(left, buffer, schemaNames);
      out.Add(")");
      return;
    case kTokenOpenBracket:
      if (left && IsIdentifierReference(*left)) out.AddName(ReferenceName(*left));
      out.Add("[");
      NodeToText(right, buffer, schemaNames);
      out.Add("]");
      return;
    case kTokenRange:
      // The bounds sit in a second node on the right. Its shape is checked before anything is
      // appended, so another shape yields only the ?TOK? mark.
      if (!right || !IsNode(*right) || NodeOperator(*right) != kTokenRangeTo) break;
      out.Add("(");
      NodeToText(left, buffer, schemaNames);
      out.Add(" \xC2\xB1 ");
      NodeToText(NodeLeft(*right), buffer, schemaNames);
      out.Add(" \xE2\x80\xA6 ");
      NodeToText(NodeRight(*right), buffer, schemaNames);
      out.Add(")");
      return;
    default:
      if (op >= 0 && op <= kTokenCloseParen) return;
      break;
  }
  out.Add("?TOK?");
}
