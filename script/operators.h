// The operators of the expression language on script values: or, and, the four arithmetic
// operations over numbers, texts and dates, not, negation and the two comparisons. The
// grammar calls them while it evaluates, constant folding on literals and EvaluateNode on
// the values of a tree. Every routine works in place on operand slots of the parser and
// never throws: errors travel as error operands or are recorded in the parser.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "foundation/str_case.h"
#include "script/fast_paths.h"
#include "script/script_value.h"
#include "script/token_kinds.h"

class CParser;

// Texts made by + and * may not pass this size (256 MB; a fuzzer lowers it): such a result
// is error 23.
extern std::uint64_t gMaxTextResult;

// A text value has storage (a handle with at least its terminating zero).
bool HasTextStorage(const ScriptValue& value);
// Appends tail to the text left (which has storage), as "+" joins two texts; a result
// past gMaxTextResult, or one the heap refuses, makes left error 23.
void AppendText(CParser* parser, ScriptValue* left, std::string_view tail);

// Each returns the result operand: the left one changed into the result, or the operand
// that carries an error (the left one first). In tree mode (parser->mBuildTree) each
// instead stores and returns the node of its operator.
// 1 when either number is not 0 (NaN counts as not 0), else 0.
ScriptValue* OrValues(CParser* parser, ScriptValue* left, ScriptValue* right);
// 1 when both numbers are not 0, else 0.
ScriptValue* AndValues(CParser* parser, ScriptValue* left, ScriptValue* right);
// Texts are joined (the other side turned into text); a date moves by a number of days
// rounded to whole days; two dates are error 7; numbers add; anything else is error 12.
ScriptValue* AddValues(CParser* parser, ScriptValue* left, ScriptValue* right);
// A date less a number of days is a date; a date less a date is the days between them
// (fractional); otherwise numbers.
ScriptValue* SubtractValues(CParser* parser, ScriptValue* left, ScriptValue* right);
// A text and a number, in either order, repeat the text by the number's integer part;
// otherwise numbers.
ScriptValue* MultiplyValues(CParser* parser, ScriptValue* left, ScriptValue* right);
// Floating-point division: by zero gives an infinity or NaN, not an error.
ScriptValue* DivideValues(CParser* parser, ScriptValue* left, ScriptValue* right);
// 1 when the number truncated to an integer is 0, else 0.
ScriptValue* NotValue(CParser* parser, ScriptValue* operand);
ScriptValue* NegateValue(CParser* parser, ScriptValue* operand);

// -1, 0 or 1, for "=", "<>", "<", "<=", ">", ">=" and the range. Texts compare caselessly
// with "@" as a wildcard for the rest ("abc@") or, around a right text, a search
// ("@cd@"); dates as seconds; anything else as numbers equal within 0.0001 (NaN equal).
// A side is converted in place (to text when the other is text, else to a number).
std::int16_t CompareValues(CParser* parser, ScriptValue* left, ScriptValue* right);
// Two texts compared caselessly as cut at the first '@' of either, in one pass: a '@' met
// ends the comparison as equal, and past the shorter text the longer one's next byte
// decides. Inline, for the comparisons of compiled code.
inline std::int16_t CompareTextsToAt(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x == '@' || y == '@') return 0;
    if (x == y) continue;
    const int fx = AsciiUpper(x);
    const int fy = AsciiUpper(y);
    if (fx != fy) return fx < fy ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  const bool leftLonger = a.size() > common;
  if ((leftLonger ? a : b)[common] == '@') return 0;
  return leftLonger ? 1 : -1;
}
// CompareTexts where the right text is a search ("@cd@") or the fast paths are off.
std::int16_t CompareTextsSearchOrGeneral(std::string_view left, std::string_view right);
// The comparison of two texts that CompareValues makes.
inline std::int16_t CompareTexts(std::string_view left, std::string_view right) {
  const bool search = right.size() > 2 && right.front() == '@' && right.back() == '@';
  if (!search && gFastPaths.script) return CompareTextsToAt(left, right);
  return CompareTextsSearchOrGeneral(left, right);
}
// The same for "==": texts compared in full caselessly, handles by identity.
std::int16_t CompareValuesExact(CParser* parser, ScriptValue* left, ScriptValue* right);

// -1, 0 or 1 for two numbers as the comparisons take them: equal within 0.0001, NaN equal
// to anything. Inline, for the tests of compiled code.
inline std::int16_t NumberOrder(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return 0;
  if (std::fabs(a - b) < 0.0001) return 0;
  return a < b ? -1 : 1;
}

// True for the operators computed from the values of both sides: 4-7 and the comparisons
// 12-17 and 25 (and and or decide on the left side first in a tree).
bool IsValueOperator(std::int32_t op);
// Whether a comparison result satisfies the relation of operator op (12-17, 25).
[[gnu::always_inline]] inline bool RelationHolds(std::int32_t op, std::int16_t comparison) {
  switch (op) {
    case kTokenEqual:
    case kTokenExactEqual:
      return comparison == 0;
    case kTokenNotEqual:
      return comparison != 0;
    case kTokenLessEqual:
      return comparison <= 0;
    case kTokenLess:
      return comparison < 0;
    case kTokenGreaterEqual:
      return comparison >= 0;
    case kTokenGreater:
      return comparison > 0;
    default:
      return false;
  }
}
// A comparison operator on two numbers: 1 when the routines' comparison of numbers holds,
// else 0.
[[gnu::always_inline]] inline double CompareNumberOperator(std::int32_t op, double a, double b) {
  return RelationHolds(op, NumberOrder(a, b)) ? 1 : 0;
}
// A value operator (IsValueOperator) on two numbers: the number ApplyBinaryOperator makes
// of them, without operands. Two numbers add, subtract, multiply and divide as doubles do
// (no conversion, no error); inline, for the loops of compiled code.
[[gnu::always_inline]] inline double ApplyNumberOperator(std::int32_t op, double a, double b) {
  switch (op) {
    case kTokenPlus:
      return a + b;
    case kTokenMinus:
      return a - b;
    case kTokenTimes:
      return a * b;
    case kTokenDivide:
      return a / b;
    default:
      return CompareNumberOperator(op, a, b);
  }
}
// Evaluates a comparison of operator op (12-17, 25) into left as the number 1 or 0; an
// error operand on either side is returned as it is.
ScriptValue* CompareOperands(CParser* parser, std::int32_t op, ScriptValue* left, ScriptValue* right);
// The range comparison: 1 when value is neither below lower nor above upper, else 0, into
// value; an error operand is returned as it is.
ScriptValue* CompareRange(CParser* parser, ScriptValue* value, ScriptValue* lower, ScriptValue* upper);
// The routine of a binary operator code (4-7, 18, 19), or of a comparison, applied to the
// two operands: the one place that maps operator codes to routines.
ScriptValue* ApplyBinaryOperator(CParser* parser, std::int32_t op, ScriptValue* left, ScriptValue* right);
