// The expression and script language's error codes and their message texts. Parser,
// compiler and run time record these codes; an error travels as a value of kind -1 whose
// payload is the code. The texts are data (script/data/error_messages.tsv).
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/types.h"

// A signed 16-bit code; 0 is no error. Codes 1-67 are the language's own, 500-519 those of
// the automation and command-line operations.
using ScriptErrorCode = std::int16_t;

constexpr ScriptErrorCode kScriptNoError = 0;
constexpr ScriptErrorCode kErrSyntax = 1;
constexpr ScriptErrorCode kErrUnterminatedQuote = 2;
constexpr ScriptErrorCode kErrExpectedOpenParen = 3;
constexpr ScriptErrorCode kErrExpectedCloseParen = 4;
constexpr ScriptErrorCode kErrTooComplex = 5;
constexpr ScriptErrorCode kErrWrongArgumentCount = 6;
constexpr ScriptErrorCode kErrAddTwoDates = 7;
constexpr ScriptErrorCode kErrDivideByZero = 8;
constexpr ScriptErrorCode kErrUnknownIdentifier = 9;
constexpr ScriptErrorCode kErrNotImplemented = 10;
constexpr ScriptErrorCode kErrCircularReference = 11;
constexpr ScriptErrorCode kErrCannotAdd = 12;
constexpr ScriptErrorCode kErrDateRequired = 14;
constexpr ScriptErrorCode kErrTypeConversion = 17;
constexpr ScriptErrorCode kErrExpectedEllipsis = 18;
constexpr ScriptErrorCode kErrBadResultType = 19;
constexpr ScriptErrorCode kErrNoContext = 20;
constexpr ScriptErrorCode kErrDateRange = 22;
constexpr ScriptErrorCode kErrNumberRange = 23;
constexpr ScriptErrorCode kErrPrivilege = 24;
constexpr ScriptErrorCode kErrFunctionParameter = 32;
constexpr ScriptErrorCode kErrNotAssignable = 39;
constexpr ScriptErrorCode kErrExpectedArray = 40;
constexpr ScriptErrorCode kErrCompilerBug = 41;
constexpr ScriptErrorCode kErrNameConflict = 46;
constexpr ScriptErrorCode kErrNotNow = 48;
constexpr ScriptErrorCode kErrUserBreak = 51;
constexpr ScriptErrorCode kErrBreakOutsideLoop = 36;
constexpr ScriptErrorCode kErrContinueOutsideLoop = 37;
constexpr ScriptErrorCode kErrBuiltinAsHandler = 43;
constexpr ScriptErrorCode kErrComparisonStatement = 45;
constexpr ScriptErrorCode kErrLoopVariableKind = 52;
constexpr ScriptErrorCode kErrFileAccess = 53;
constexpr ScriptErrorCode kErrHandlerNotDefined = 54;
constexpr ScriptErrorCode kErrStackLimit = 55;
constexpr ScriptErrorCode kErrDuplicateHandler = 60;
constexpr ScriptErrorCode kErrNotAHandler = 63;
constexpr ScriptErrorCode kErrJsonInvalid = 57;
constexpr ScriptErrorCode kErrTooManyParameters = 58;
constexpr ScriptErrorCode kErrRegex = 59;
constexpr ScriptErrorCode kErrReservedWord = 61;
constexpr ScriptErrorCode kErrLoopVariableDestroyed = 65;
constexpr ScriptErrorCode kErrXmlInvalid = 67;

// The message of a code: 500-600 from the automation list, any other code from the
// language's list; "" for a code that has no text (0, 68, 520 ...). The view stays valid.
std::string_view ScriptErrorText(std::int32_t code);
// The same as a length-prefixed string (at most 255 bytes).
void ScriptErrorMessage(std::int32_t code, Str255 out);
