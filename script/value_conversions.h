// Conversions of script values to text and to numbers: what report cells, form fields,
// lists, messages and the language's own operators show or compare. The parser's
// CParser::ValueToText and its kin forward here with the parser's modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/types.h"
#include "script/script_value.h"

// Number format codes of ValueToText beside the number formatter's own.
constexpr std::int32_t kFormatHex16 = -16;         // "%04x" of the low 16 bits
constexpr std::int32_t kFormatHex32 = -32;         // "%08x" of the low 32 bits
constexpr std::int32_t kFormatHex16Swapped = -15;  // the same with the two bytes swapped
constexpr std::int32_t kFormatHex32Swapped = -31;  // the same with the four bytes swapped
constexpr std::int32_t kFormatDefault = -2;        // replaced by the modes' default

// The parser state that the conversions read.
struct ValueTextModes {
  bool useDefaultFormats = false;  // the number formatter's default number and date formats
  bool rawFormats = false;         // number format 19 and date format -8
  // The identifier that caused the error, length-prefixed (at most 63 bytes), or null.
  const unsigned char* failingName = nullptr;
};

// Converts the value in place to text by the number and date format codes. True when it is
// now text; false when it is, or became, an error (17 for kinds that have no text).
bool ValueToText(const ValueTextModes& modes, ScriptValue& value, std::int32_t numberFormat,
                 std::int32_t dateFormat);
// The text ValueToText makes of a number by the default format under the modes, written
// into buffer without a value made of it; the view is of the buffer.
std::string_view NumberToText(const ValueTextModes& modes, double number, Str255 buffer);
// The text of the value into buffer (zero-terminated, at most size - 1 bytes); the value is
// not changed, except that a selection is given a new unique name, which is the text.
void ValueToCString(const ValueTextModes& modes, const ScriptValue& value, char* buffer, std::size_t size);
// ValueToCString within 1020 bytes, cut to 255 bytes on a UTF-8 boundary.
void ValueToPString(const ValueTextModes& modes, const ScriptValue& value, Str255 out);
// A text's own bytes (no limit); other kinds through ValueToCString within 1020 bytes.
std::string ValueToStdString(const ValueTextModes& modes, const ScriptValue& value);

// Converts the value in place to a number (kind 2), or to error 19 for kinds that have no
// number; errors and numbers are left as they are. A table, selection or array gives 1
// (0 when it holds no object).
void ValueToNumber(ScriptValue& value);

// A double as a 32-bit integer, truncated toward zero; NaN gives 0 and values beyond the
// range saturate (the hex formats, sort keys and operands read numbers this way).
std::int32_t SaturatingInt32(double value);
// The same for 64 bits.
std::int64_t SaturatingInt64(double value);
