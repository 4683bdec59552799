// The operator routines of the expression language.
#include "script/operators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/text_search.h"
#include "script/fast_paths.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"

// Computes the operators of the expression language in place: a result normally overwrites the
// left operand, and the returned pointer tells which operand holds it, since an error on the right
// is returned in its own slot. ApplyBinaryOperator picks the routine by token code, and in tree
// mode that routine stores a node instead of computing. Otherwise operand kinds choose the case,
// and conversion to text or number follows. Comparisons first yield -1, 0 or 1, which
// RelationHolds turns into a truth value. Conversion changes operands, so whatever depends on
// their former kind or payload must be read before it. gMaxTextResult bounds the texts that
// AppendText and RepeatText build.
std::uint64_t gMaxTextResult = 256ull * 1024 * 1024;
// Puts the limit back to its starting value; the number repeats the initializer above, so the two
// must change together.
const ProcessStateReset kResetMaxTextResult([] { gMaxTextResult = 256ull * 1024 * 1024; });

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Callers use the pointer that StoreOperand returns, not the address of the local node. A
// one-operand operator passes null as right.
ScriptValue* BuildNode(CParser* parser, std::int32_t op, ScriptValue* left, ScriptValue* right) {
  ScriptValue node = MakeNode(op, left, right);
  return parser->StoreOperand(node);
}

// The operand that carries an error, the left one first, or null.
ScriptValue* ErrorSide(ScriptValue* left, ScriptValue* right) {
  if (left->IsError()) return left;
  if (right && right->IsError()) return right;
  return nullptr;
}

bool ConvertToText(CParser* parser, ScriptValue* value) {
  return ValueToText(parser->Modes(), *value, kFormatDefault, 0);
}

// Both converted to numbers; the error operand when either conversion fails, else null.
ScriptValue* ConvertBothToNumbers(ScriptValue* left, ScriptValue* right) {
  // Both sides are converted before either is checked. OrValues, AndValues and DivideValues make
  // no error check of their own beforehand, so they count on an error operand still being an error
  // after ValueToNumber.
  ValueToNumber(*left);
  ValueToNumber(*right);
  return ErrorSide(left, right);
}

void BecomeNumber(ScriptValue* value, double number) { value->SetNumber(number); }

// For errors that arise here: the code goes both into the parser and into the operand. An error
// operand that merely passes through is returned by ErrorSide and not recorded again.
void BecomeError(CParser* parser, ScriptValue* value, ScriptErrorCode code) {
  parser->SetError(code);
  value->SetError(code);
}

// A number of days rounded to whole days (floor(x + 0.5)), as seconds; NaN gives 0.
double RoundedDaySeconds(double days) {
  // Halves round upward, not away from zero: 1.5 gives 2 days (172800 seconds), while -1.5 gives
  // -1 day (-86400 seconds).
  const double rounded = std::floor(days + 0.5);
  return std::isnan(rounded) ? 0.0 : rounded * kSecondsPerDay;
}

// The date moved by seconds, kept within the range of dates.
Date1904 ShiftDate(Date1904 date, double seconds) {
  const double moved = static_cast<double>(date) + seconds;
  // Written as a negated test so that NaN also ends here, as date 0, and never reaches the cast
  // below.
  if (!(moved > 0)) return 0;
  // Checked in double before the cast, because casting a double beyond the range of the integer
  // type is undefined. An infinite number of days ends here or at the test above.
  if (moved >= static_cast<double>(std::numeric_limits<Date1904>::max())) return std::numeric_limits<Date1904>::max();
  return static_cast<Date1904>(moved);
}

ScriptValue* JoinTexts(CParser* parser, ScriptValue* left, ScriptValue* right) {
  // A number joined to a text is written straight after it: the number's text is made
  // without a text value of its own.
  if (gFastPaths.script && right->kind == kValueNumber && left->IsText() && HasTextStorage(*left)) {
    // The buffer has to outlive the AppendText call, which copies the number's text out of it.
    // Only a number on the right can take this path, since the join extends the left text in
    // place. The result must match what the general path below writes for the same format modes.
    Str255 buffer;
    AppendText(parser, left, NumberToText(parser->Modes(), right->payload.number, buffer));
    return left;
  }
  // A failed conversion returns the operand it failed on, so the caller sees that side as the
  // result.
  if (!ConvertToText(parser, left)) return left;
  if (!ConvertToText(parser, right)) return right;
  if (!HasTextStorage(*left) || !HasTextStorage(*right)) {
    LogMessage("[ERROR] bad string Add");
    return left;
  }
  AppendText(parser, left, right->Text());
  return left;
}

// The text repeated by the integer part of count, into target.
ScriptValue* RepeatText(CParser* parser, ScriptValue* target, const ScriptValue& text, double count) {
  // text may be target itself, as when MultiplyValues has the text on the left. The view stays
  // usable because the result is built in a separate string and target is overwritten only at the
  // end.
  const std::string_view bytes = text.Text();
  const double times = std::trunc(count);
  // A count of 2.9 repeats twice; 0.9, a negative count and NaN all give the empty text.
  if (!(times > 0) || bytes.empty()) {
    target->SetText("");
    return target;
  }
  // The product is taken in double, so a huge or infinite count is refused here before the integer
  // multiplication below could overflow. A result of exactly the limit is still allowed.
  if (times * static_cast<double>(bytes.size()) > static_cast<double>(gMaxTextResult)) {
    BecomeError(parser, target, kErrNumberRange);
    return target;
  }
  // Doubled from the text: a few copies of growing blocks, not one append per repetition.
  const std::size_t total = static_cast<std::size_t>(times) * bytes.size();
  std::string repeated;
  // Reserving the full size keeps the buffer in place while the loop appends the string to itself.
  // For "ab" five times the length goes 2, 4, 8, 10, the last step copying only the 2 bytes still
  // needed.
  repeated.reserve(total);
  repeated.append(bytes);
  while (repeated.size() < total) repeated.append(repeated.data(), std::min(repeated.size(), total - repeated.size()));
  target->SetText(repeated);
  return target;
}

// The number of a converted operand; a side that did not convert counts as NaN (equal).
double NumberOf(const ScriptValue& value) {
  return value.kind == kValueNumber ? value.payload.number : std::numeric_limits<double>::quiet_NaN();
}

bool IsObject(const ScriptValue& value) {
  return value.kind == kValueTable || value.kind == kValueSelection || value.kind == kValueArray;
}

std::int16_t CompareAsNumbers(ScriptValue* left, ScriptValue* right) {
  // Two tables, selections or arrays compare as themselves (each as a number is only 1): the
  // same object is equal, two others are not.
  const bool objects = IsObject(*left) && IsObject(*right);
  // The raw payloads are taken before ValueToNumber overwrites them. Two objects are converted all
  // the same, so the operands end up changed as in any other numeric comparison.
  const std::uint64_t a = left->payload.bits, b = right->payload.bits;
  ValueToNumber(*left);
  ValueToNumber(*right);
  if (objects) return a == b ? 0 : (a < b ? -1 : 1);
  // A side that failed to convert becomes NaN, which NumberOrder treats as equal, so a failed
  // conversion gives 0 and not an error.
  return NumberOrder(NumberOf(*left), NumberOf(*right));
}

// The bytes of a text for comparing; a text without storage logs and is empty.
std::string_view ComparedText(const ScriptValue& value) {
  if (value.kind != kValueText || !HasTextStorage(value)) {
    LogMessage("[ERROR] bad text");
    return {};
  }
  return value.Text();
}

// Byte by byte with ASCII letters folded to upper case; a prefix compares lower.
std::int16_t CompareTextWildcard(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // The unsigned cast puts bytes above 127 after ASCII. Folding to upper case also decides the
    // order against punctuation: "[" (91) sorts after "a", which is compared as 65.
    const int x = AsciiUpper(static_cast<unsigned char>(a[i]));
    const int y = AsciiUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// When either side is text, the other is made text too. False when neither is.
bool MakeBothText(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (!left->IsText() && !right->IsText()) return false;
  if (!left->IsText()) ConvertToText(parser, left);
  if (!right->IsText()) ConvertToText(parser, right);
  return true;
}

std::string_view BytesOrEmpty(const ScriptValue& value) {
  return value.IsText() ? value.Text() : std::string_view();
}

}  // namespace

// CompareTextsToAt in the header is the one-pass form of the branch without a search, and both
// must give the same order, so a change to one needs the same change in the other.
std::int16_t CompareTextsSearchOrGeneral(std::string_view left, std::string_view right) {
  // Only the right text can be a search. "@@" is too short to be one; it is cut at 0 below and so
  // equals any left text.
  if (right.size() > 2 && right.front() == '@' && right.back() == '@') {
    const std::string_view inner = right.substr(1, right.size() - 2);
    TextSearchContext context;
    InitTextSearch(&context, inner.data(), static_cast<std::int32_t>(inner.size()), true);
    const bool found = FindText(&context, left.data(), static_cast<std::int32_t>(std::min<std::size_t>(
                                                           left.size(), std::numeric_limits<std::int32_t>::max()))) >= 0;
    // A failed search answers 1, so under the ordering operators a left text that does not match
    // counts as greater.
    return found ? 0 : 1;
  }
  // Both texts are cut at the earlier '@'. "abcdef" against "abc@" is cut at 3 and equal; "ab"
  // against "abc@" compares "ab" with "abc" and is lower. Without an '@' the cut is npos, which
  // the min with each size turns into the full length.
  const std::size_t cut = std::min(left.find('@'), right.find('@'));
  return CompareTextWildcard(left.substr(0, std::min(cut, left.size())), right.substr(0, std::min(cut, right.size())));
}

bool HasTextStorage(const ScriptValue& value) {
  return value.payload.handle && *value.payload.handle && GetHandleSize(value.payload.handle) > 0;
}

void AppendText(CParser* parser, ScriptValue* left, std::string_view tail) {
  const std::uint64_t length = left->Text().size();
  // Includes the terminating zero, while the limit applies to the text alone, hence size - 1
  // below. Joining "de" to "abc" gives size 6: the tail goes to offset 3, over the old zero, and
  // the new zero to offset 5.
  const std::uint64_t size = length + tail.size() + 1;
  if (size > 4294967295ull) LogMessage("[ERROR] bad size %ld", static_cast<long>(size));
  if (size - 1 > gMaxTextResult) {
    BecomeError(parser, left, kErrNumberRange);
    return;
  }
  // The resize can change the block's address, so the code below reads it again through the
  // handle. For the same reason tail must not point into left's own text.
  SetHandleSize(left->payload.handle, size);
  if (!*left->payload.handle) {  // the heap refused: the text is gone
    BecomeError(parser, left, kErrNumberRange);
    return;
  }
  std::memcpy(*left->payload.handle + length, tail.data(), tail.size());
  (*left->payload.handle)[size - 1] = 0;
}

ScriptValue* OrValues(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenOr, left, right);
  // Both sides are converted before the test, so a right side that cannot be a number gives its
  // error even when the left one already decides the result. The same holds in AndValues.
  if (ScriptValue* error = ConvertBothToNumbers(left, right)) return error;
  BecomeNumber(left, (left->payload.number != 0 || right->payload.number != 0) ? 1 : 0);
  return left;
}

ScriptValue* AndValues(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenAnd, left, right);
  if (ScriptValue* error = ConvertBothToNumbers(left, right)) return error;
  BecomeNumber(left, (left->payload.number != 0 && right->payload.number != 0) ? 1 : 0);
  return left;
}

ScriptValue* AddValues(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenPlus, left, right);
  // Comes before the text case, which would otherwise try to turn an error operand into text and
  // join it.
  if (ScriptValue* error = ErrorSide(left, right)) return error;
  // Text is tested before dates and numbers, so a date added to a text is joined as text.
  if (left->IsText() || right->IsText()) return JoinTexts(parser, left, right);
  const bool leftDate = left->kind == kValueDate;
  const bool rightDate = right->kind == kValueDate;
  if (leftDate && rightDate) {
    // Here the error goes into the parser only; the left operand is returned still holding its
    // date.
    parser->SetError(kErrAddTwoDates);
    return left;
  }
  if (leftDate) {
    // A right side that is not a number leaves the date as it was, without an error.
    if (right->kind == kValueNumber) left->SetDate(ShiftDate(left->payload.date, RoundedDaySeconds(right->payload.number)));
    return left;
  }
  if (rightDate) {
    // The result is written to the left slot even though the date came from the right one.
    if (left->kind == kValueNumber) left->SetDate(ShiftDate(right->payload.date, RoundedDaySeconds(left->payload.number)));
    return left;
  }
  // One number is enough to choose addition; the other side is then converted and may still fail.
  // With no number on either side the operands cannot be added.
  if (left->kind == kValueNumber || right->kind == kValueNumber) {
    if (ScriptValue* error = ConvertBothToNumbers(left, right)) return error;
    BecomeNumber(left, left->payload.number + right->payload.number);
    return left;
  }
  left->SetError(kErrCannotAdd);
  return left;
}

ScriptValue* SubtractValues(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenMinus, left, right);
  if (ScriptValue* error = ErrorSide(left, right)) return error;
  if (left->kind == kValueDate && right->kind == kValueNumber) {
    // The days are rounded first and negated afterwards. Subtracting 1.5 moves the date back 2
    // days, whereas adding -1.5 moves it back only 1.
    left->SetDate(ShiftDate(left->payload.date, -RoundedDaySeconds(right->payload.number)));
    return left;
  }
  if (left->kind == kValueDate && right->kind == kValueDate) {
    // Subtracting as doubles lets an earlier left date give a negative count. Dates of 129600 and
    // 86400 seconds give 0.5 days.
    const double days = (static_cast<double>(left->payload.date) - static_cast<double>(right->payload.date)) / kSecondsPerDay;
    BecomeNumber(left, days);
    return left;
  }
  if (ScriptValue* error = ConvertBothToNumbers(left, right)) return error;
  BecomeNumber(left, left->payload.number - right->payload.number);
  return left;
}

ScriptValue* MultiplyValues(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenTimes, left, right);
  if (ScriptValue* error = ErrorSide(left, right)) return error;
  // Either order writes into the left slot. Two texts match neither case and are converted to
  // numbers below.
  if (left->IsText() && right->kind == kValueNumber) return RepeatText(parser, left, *left, right->payload.number);
  if (left->kind == kValueNumber && right->IsText()) return RepeatText(parser, left, *right, left->payload.number);
  if (ScriptValue* error = ConvertBothToNumbers(left, right)) return error;
  BecomeNumber(left, left->payload.number * right->payload.number);
  return left;
}

ScriptValue* DivideValues(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenDivide, left, right);
  if (ScriptValue* error = ConvertBothToNumbers(left, right)) return error;
  BecomeNumber(left, left->payload.number / right->payload.number);
  return left;
}

ScriptValue* NotValue(CParser* parser, ScriptValue* operand) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenNot, operand, nullptr);
  ValueToNumber(*operand);
  if (operand->IsError()) return operand;
  // Truncates first, so not 0.5 is 1, although AndValues and OrValues take 0.5 as true.
  BecomeNumber(operand, SaturatingInt64(operand->payload.number) == 0 ? 1 : 0);
  return operand;
}

ScriptValue* NegateValue(CParser* parser, ScriptValue* operand) {
  if (parser->mBuildTree) return BuildNode(parser, kTokenNegate, operand, nullptr);
  ValueToNumber(*operand);
  if (operand->IsError()) return operand;
  BecomeNumber(operand, -operand->payload.number);
  return operand;
}

std::int16_t CompareValues(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (MakeBothText(parser, left, right)) return CompareTexts(ComparedText(*left), ComparedText(*right));
  // Two dates are compared exactly in their own type, without the 0.0001 tolerance of the numeric
  // path. A date against a number goes through CompareAsNumbers.
  if (left->kind == kValueDate && right->kind == kValueDate) {
    if (left->payload.date == right->payload.date) return 0;
    return left->payload.date < right->payload.date ? -1 : 1;
  }
  return CompareAsNumbers(left, right);
}

// An '@' is an ordinary character here. Two numbers keep the tolerance, so 1 and 1.00005 are equal
// under this comparison too.
std::int16_t CompareValuesExact(CParser* parser, ScriptValue* left, ScriptValue* right) {
  if (MakeBothText(parser, left, right)) {
    const std::string_view a = BytesOrEmpty(*left);
    const std::string_view b = BytesOrEmpty(*right);
    return CompareBytesCaseless(a.data(), static_cast<std::int32_t>(std::min<std::size_t>(a.size(), INT32_MAX)), b.data(),
                                static_cast<std::int32_t>(std::min<std::size_t>(b.size(), INT32_MAX)));
  }
  const bool leftHandle = left->kind == kValueHandle;
  const bool rightHandle = right->kind == kValueHandle;
  // A handle never equals a value of another kind, not even handle 0 and the number 0; this is
  // decided before any conversion to a number.
  if (leftHandle != rightHandle) return 1;
  if (leftHandle) {
    if (left->payload.scriptHandle == right->payload.scriptHandle) return 0;
    return left->payload.scriptHandle > right->payload.scriptHandle ? -1 : 1;
  }
  return CompareAsNumbers(left, right);
}

bool IsValueOperator(std::int32_t op) {
  // The range tests rely on the token codes from plus to divide and from equal to greater being
  // contiguous. A code inserted between them would be taken for a value operator.
  return (op >= kTokenPlus && op <= kTokenDivide) || (op >= kTokenEqual && op <= kTokenGreater) || op == kTokenExactEqual;
}

ScriptValue* CompareOperands(CParser* parser, std::int32_t op, ScriptValue* left, ScriptValue* right) {
  if (parser->mBuildTree) return BuildNode(parser, op, left, right);
  // Only errors already present are returned. A conversion that fails during the comparison is
  // absorbed there as an equal number or an empty text, and the result is still 1 or 0.
  if (ScriptValue* error = ErrorSide(left, right)) return error;
  const std::int16_t comparison =
      op == kTokenExactEqual ? CompareValuesExact(parser, left, right) : CompareValues(parser, left, right);
  BecomeNumber(left, RelationHolds(op, comparison) ? 1 : 0);
  return left;
}

ScriptValue* CompareRange(CParser* parser, ScriptValue* value, ScriptValue* lower, ScriptValue* upper) {
  if (parser->mBuildTree) {
    // The tree has two levels: the range node holds the value on its left and, on its right, a
    // node with the two bounds.
    ScriptValue* bounds = BuildNode(parser, kTokenRangeTo, lower, upper);
    return BuildNode(parser, kTokenRange, value, bounds);
  }
  if (ScriptValue* error = ErrorSide(value, lower)) return error;
  if (upper->IsError()) return upper;
  // The value is compared twice: each comparison converts a copy, so the second sees the
  // value as it was.
  ScriptValue copy;
  // Take 12 in the range "1" to 100. The text bound turns value into "12"; compared again, it
  // would be a number no longer, and "12" against "100" is greater as text. The copy is still the
  // number 12, so the upper test holds.
  value->CopyTo(copy);
  // The upper comparison is skipped when the value is below lower, so upper is converted only in
  // the other case. The copy is cleared either way.
  const bool holds = CompareValues(parser, value, lower) >= 0 && CompareValues(parser, &copy, upper) <= 0;
  copy.Clear();
  BecomeNumber(value, holds ? 1 : 0);
  return value;
}

ScriptValue* ApplyBinaryOperator(CParser* parser, std::int32_t op, ScriptValue* left, ScriptValue* right) {
  switch (op) {
    case kTokenPlus:
      return AddValues(parser, left, right);
    case kTokenMinus:
      return SubtractValues(parser, left, right);
    case kTokenTimes:
      return MultiplyValues(parser, left, right);
    case kTokenDivide:
      return DivideValues(parser, left, right);
    case kTokenAnd:
      return AndValues(parser, left, right);
    case kTokenOr:
      return OrValues(parser, left, right);
    default:
      // Any code not listed is treated as a comparison. One that RelationHolds does not know gives
      // 0 when computed.
      return CompareOperands(parser, op, left, right);
  }
}
