// The number built-ins (data/intrinsics/number.tsv): arithmetic, choice and matching,
// rounding in the document's or a given mode, logarithms, random numbers and bit flags.
// None needs a document; Round reads the document's rounding mode when not given one.
#include "script/builtins/number_builtins.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/document_settings.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/name_table.h"
#include "script/operators.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

// Digits beyond the rounding place at which a value counts as lying exactly half-way.
constexpr double kHalfWayDigits = 8;
constexpr double kHalfWay = 50000000;  // half a unit, in units of 10^-(p+8)

// The unary number functions: one argument converted, the C function applied.
void UnaryNumber(CParser* parser, IntrinsicArgs* args, ScriptValue* result, double (*function)(double)) {
  if (!CheckExactCount(parser, args, 1)) return;
  double x = 0;
  if (!NumberArgument(parser, args, 0, x)) return;
  result->SetNumber(function(x));
}

// Both arguments of a binary number function; false after raising an error.
bool TwoNumbers(CParser* parser, IntrinsicArgs* args, double& a, double& b) {
  return CheckExactCount(parser, args, 2) && NumberArgument(parser, args, 0, a) && NumberArgument(parser, args, 1, b);
}

// The sum of every argument, converted from the last to the first; false after an error.
bool SumOfArguments(CParser* parser, IntrinsicArgs* args, double& sum) {
  sum = 0;
  for (std::int32_t i = args->Count() - 1; i >= 0; --i) {
    double x = 0;
    if (!NumberArgument(parser, args, i, x)) return false;
    sum += x;
  }
  return true;
}

// A flag argument as 64 bits: a negative number through a signed 32-bit integer.
std::int64_t FlagBits(double x) {
  if (x < 0) return static_cast<std::int64_t>(SaturatingInt32(x));
  return SaturatingInt64(x);
}

void FlagOperation(CParser* parser, IntrinsicArgs* args, ScriptValue* result,
                   std::uint64_t (*combine)(std::uint64_t, std::uint64_t)) {
  double a = 0, b = 0;
  if (!TwoNumbers(parser, args, a, b)) return;
  const std::uint64_t bits = combine(static_cast<std::uint64_t>(FlagBits(a)), static_cast<std::uint64_t>(FlagBits(b)));
  result->SetNumber(static_cast<double>(static_cast<std::uint32_t>(bits)));
}

// Max (larger true) and Min: the first value is kept unless a later one strictly beats it.
void Extreme(CParser* parser, IntrinsicArgs* args, ScriptValue* result, bool larger) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  double best = 0;
  for (std::int32_t i = 0; i < args->Count(); ++i) {
    double x = 0;
    if (!NumberArgument(parser, args, i, x)) return;
    if (i == 0 || (larger ? x > best : x < best)) best = x;
  }
  result->SetNumber(best);
}

// Copies argument index into the result.
void CopyArgument(IntrinsicArgs* args, std::int32_t index, ScriptValue* result) {
  result->Clear();
  (*args)[index]->CopyTo(*result);
}

// The half-way test: the distance from h to x in units of 10^-(p+8), rounded.
double HalfWayUnits(double x, double h, std::int16_t places) {
  return std::floor(std::pow(10.0, places + kHalfWayDigits) * (x - h) + 0.5);
}

}  // namespace

double RoundToPlaces(double x, std::int16_t places, std::int32_t mode) {
  const double u = std::pow(10.0, -places);
  const double s = std::pow(10.0, places);
  if (mode == 1) {
    double h = std::floor(s * x + 0.5) * u;
    const double m = HalfWayUnits(x, h, places);
    if (h > 0 && m == kHalfWay) h += u;
    else if (h < 0 && m == -kHalfWay) h -= u;
    return h;
  }
  const double k = std::nearbyint(s * x);  // halves to even: the default rounding direction
  double h = k * u;
  if (std::fmod(k, 2.0) != 0) {
    const double m = HalfWayUnits(x, h, places);
    if (h > 0) {
      if (m == kHalfWay) h += u;
      else if (m == -kHalfWay) h -= u;
    } else if (h < 0) {
      if (m == -kHalfWay) h -= u;
      else if (m == kHalfWay) h += u;
    }
  }
  return h;
}

void IntrinsicAbs(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  UnaryNumber(parser, args, result, [](double x) { return std::fabs(x); });
}

void IntrinsicSum(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  double sum = 0;
  if (SumOfArguments(parser, args, sum)) result->SetNumber(sum);
}

void IntrinsicAverage(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  double sum = 0;
  if (!SumOfArguments(parser, args, sum)) return;
  result->SetNumber(args->Count() == 0 ? 0 : sum / args->Count());
}

void IntrinsicChoose(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::int32_t k = 0;
  if (!WholeArgument(parser, args, 0, k)) return;
  if (k >= 1 && k < args->Count()) CopyArgument(args, k, result);
  else result->SetText("");
}

void IntrinsicCount(CParser*, IntrinsicArgs* args, ScriptValue* result) { result->SetNumber(args->Count()); }

void IntrinsicCountElements(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  const ScriptValue& value = *(*args)[0];
  const bool isArray = value.kind == kValueArray && value.payload.array;
  result->SetNumber(isArray ? value.payload.array->Count() : 0);
}

void IntrinsicIf(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  ScriptValue& condition = *(*args)[0];
  ValueToNumber(condition);
  // Not tested for an error: an error value's non-zero code reads as true.
  const bool isTrue = condition.IsError() ? condition.payload.code != 0 : condition.payload.number != 0;
  CopyArgument(args, isTrue ? 1 : 2, result);
}

void IntrinsicInt(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  ScriptValue& value = *(*args)[0];
  ValueToNumber(value);
  if (value.kind != kValueNumber) {
    ReportError(parser, kErrTypeConversion);
    return;
  }
  result->SetNumber(SaturatingInt32(value.payload.number));
}

void IntrinsicMatch(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  for (std::int32_t i = 1; i < args->Count(); ++i) {
    // The comparison converts its operands in place: compare copies, so every value meets
    // the first argument as it was given.
    ScriptValue left, right;
    (*args)[0]->CopyTo(left);
    (*args)[i]->CopyTo(right);
    const bool equal = CompareValues(parser, &left, &right) == 0;
    left.Clear();
    right.Clear();
    if (equal) {
      result->SetNumber(i);
      return;
    }
  }
  result->SetNumber(0);
}

void IntrinsicMax(CParser* parser, IntrinsicArgs* args, ScriptValue* result) { Extreme(parser, args, result, true); }
void IntrinsicMin(CParser* parser, IntrinsicArgs* args, ScriptValue* result) { Extreme(parser, args, result, false); }

void IntrinsicMod(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  double dividend = 0, divisor = 0;
  if (!TwoNumbers(parser, args, dividend, divisor)) return;
  if (SaturatingInt32(divisor) == 0) {
    ReportError(parser, kErrDivideByZero);
    return;
  }
  result->SetNumber(std::fmod(dividend, divisor));
}

void IntrinsicPow(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  double x = 0, y = 0;
  if (TwoNumbers(parser, args, x, y)) result->SetNumber(std::pow(x, y));
}

void IntrinsicLog10(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  UnaryNumber(parser, args, result, [](double x) { return std::log10(x); });
}
void IntrinsicLog2(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  UnaryNumber(parser, args, result, [](double x) { return std::log2(x); });
}
void IntrinsicLogN(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  UnaryNumber(parser, args, result, [](double x) { return std::log(x); });
}
void IntrinsicSqrt(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  UnaryNumber(parser, args, result, [](double x) { return std::sqrt(x); });
}
void IntrinsicSign(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  UnaryNumber(parser, args, result, [](double x) { return x < 0 ? -1.0 : 1.0; });
}

void IntrinsicRandom(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  double n = 0;
  if (!NumberArgument(parser, args, 0, n)) return;
  const auto r = static_cast<std::uint32_t>(std::rand() & 0x7FFF);
  const auto limit = static_cast<std::uint32_t>(SaturatingInt32(n));
  result->SetNumber(limit == 0 ? r : r % limit);
}

void IntrinsicRound(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  double x = 0;
  std::int32_t places = 0;
  if (!NumberArgument(parser, args, 0, x) || !TruncatedArgument(parser, args, 1, places)) return;
  std::int32_t mode = RoundingMode;
  if (args->Count() >= 3 && !TruncatedArgument(parser, args, 2, mode)) return;
  result->SetNumber(RoundToPlaces(x, static_cast<std::int16_t>(places), mode));
}

void IntrinsicTestFlags(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  FlagOperation(parser, args, result, [](std::uint64_t a, std::uint64_t b) { return a & b; });
}
void IntrinsicSetFlag(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  FlagOperation(parser, args, result, [](std::uint64_t a, std::uint64_t b) { return a | b; });
}
void IntrinsicClearFlag(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  FlagOperation(parser, args, result, [](std::uint64_t a, std::uint64_t b) { return a & ~b; });
}
