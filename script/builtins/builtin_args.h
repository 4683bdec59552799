// The conventions every built-in handler keeps, as small helpers: the argument-count rule
// (error 6), conversion of arguments to numbers, whole numbers and texts (an argument that
// is or becomes an error value raises its own code) and the document-required test
// (error 20). Each helper reports the error itself and returns false; the handler then
// returns at once and leaves its result alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/error_codes.h"
#include "script/operand_node.h"
#include "script/script_value.h"

class CParser;

// No upper limit for CheckArgumentCount.
constexpr std::int32_t kAnyArgumentCount = -1;

// True when the count of args lies in [least, most] (most kAnyArgumentCount: no limit);
// otherwise error 6.
// The count's test is inline: every built-in's call makes it.
bool ReportArgumentCount(CParser* parser);  // error 6, false
inline bool CheckArgumentCount(CParser* parser, const ParameterArray* args, std::int32_t least,
                               std::int32_t most = kAnyArgumentCount) {
  const std::int32_t count = args->Count();
  return (count >= least && (most == kAnyArgumentCount || count <= most)) || ReportArgumentCount(parser);
}
// Exactly n arguments, else error 6.
inline bool CheckExactCount(CParser* parser, const ParameterArray* args, std::int32_t n) {
  return CheckArgumentCount(parser, args, n, n);
}

// Records code in the context (the first recorded error wins; a script run stops).
void ReportError(CParser* parser, ScriptErrorCode code);

// A built-in's argument converted in place to text by the parser's modes (ValueToText);
// a text is left as it is without reading them. False when it is, or became, an error.
bool ArgumentToText(CParser* parser, ScriptValue& value);
// Argument index (0-based) converted in place to a number into out; an error value (the
// argument's own, or 19 for a kind without a number) raises its code.
// (A number is read inline; the conversions are out of line.)
bool ConvertedNumberArgument(CParser* parser, ScriptValue& value, double& out);
inline bool NumberArgument(CParser* parser, ParameterArray* args, std::int32_t index, double& out) {
  ScriptValue& value = *(*args)[index];
  if (value.kind != kValueNumber) return ConvertedNumberArgument(parser, value, out);
  out = value.payload.number;
  return true;
}
// floor(x + 0.5) of a number argument, saturated to 32 bits (NaN gives 0).
inline bool WholeArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int32_t& out);
// The number argument truncated toward zero, saturated to 32 bits (NaN gives 0).
bool TruncatedArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int32_t& out);
// Argument index converted in place to text (default number and date forms) into out; a
// value that is or becomes an error raises its code (17 for kinds without a text).
bool TextArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::string& out);
// The same, reading the bytes in place: the view stays valid until the argument is cleared.
// (A text is read inline.)
bool ConvertedTextArgumentView(CParser* parser, ScriptValue& value, std::string_view& out);
inline bool TextArgumentView(CParser* parser, ParameterArray* args, std::int32_t index, std::string_view& out) {
  ScriptValue& value = *(*args)[index];
  if (!value.IsText()) return ConvertedTextArgumentView(parser, value, out);
  out = value.Text();
  return true;
}

// floor(x + 0.5) saturated to 32 bits; NaN gives 0. Within 32 bits the floor is the
// truncation, one less below zero where it cut off a fraction (no call of floor).
std::int32_t SaturatedRoundedWhole(double x);
inline std::int32_t RoundedWhole(double x) {
  const double y = x + 0.5;
  if (!(y > -2147483648.0 && y < 2147483647.0)) return SaturatedRoundedWhole(x);
  const auto whole = static_cast<std::int32_t>(y);
  return static_cast<double>(whole) > y ? whole - 1 : whole;
}
inline bool WholeArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int32_t& out) {
  double number = 0;
  if (!NumberArgument(parser, args, index, number)) return false;
  out = RoundedWhole(number);
  return true;
}

// Document required: error 20 when no document is open.
bool RequireDocument(CParser* parser);
// A document is open (locally or on a server) and the context may use it.
bool HaveDocumentContext(CParser* parser);
// HaveDocumentContext, else error 20.
bool RequireDocumentAccess(CParser* parser);
// Results.
void SetTextResult(ScriptValue* result, std::string_view text);
void SetNumberResult(ScriptValue* result, double number);
// text cut to at most bytes, never inside a UTF-8 sequence.
std::string CutText(std::string text, std::size_t bytes);

// While a script property's initial value is computed, built-ins with side effects fail
// with error 48 (kErrNotNow) and CreateArray still works: gNoSideEffects and
// gArraysAllowed of script/record_evaluation.h, set and restored by the compiler.

// Codes the built-ins raise beside those of script/error_codes.h.
constexpr ScriptErrorCode kErrNotInCommandLine = 56;  // "Function not available in command-line mode"
