#include "script/value_conversions.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/selection.h"
#include "script/error_codes.h"
#include "script/fast_paths.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_dump.h"
#include "script/script_table.h"

namespace {

constexpr std::size_t kConversionLimit = 1020;  // text of non-text values
constexpr std::size_t kNumberTextLimit = 31;    // bytes of a text read as a number
constexpr double kSecondsPerDay = 86400.0;
// References to variables that lead to further references give up after this many.
constexpr int kMaxReferenceDepth = 64;

void AppendFormatted(std::string& out, const char* format, std::uint64_t number) {
  char text[32];
  std::snprintf(text, sizeof text, format, number);
  out += text;
}

// A number's text is written into a buffer of 256 bytes: its bytes are at the front, or
// after a length byte where the formatter writes a length-prefixed string.
using NumberBuffer = unsigned char[256];

std::string_view Written(const NumberBuffer buffer, int length) {
  return {reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length > 0 ? length : 0)};
}

// The text of a number by the hexadecimal codes, from the low bits of its integer part.
bool HexText(std::int32_t code, double number, NumberBuffer buffer, std::string_view& out) {
  const auto bits = static_cast<std::uint64_t>(SaturatingInt64(number));
  const auto low16 = static_cast<std::uint16_t>(bits);
  const auto low32 = static_cast<std::uint32_t>(bits);
  char* text = reinterpret_cast<char*>(buffer);
  switch (code) {
    case kFormatHex16:
      out = Written(buffer, std::snprintf(text, 32, "%04" PRIx64, std::uint64_t(low16)));
      return true;
    case kFormatHex32:
      out = Written(buffer, std::snprintf(text, 32, "%08" PRIx64, std::uint64_t(low32)));
      return true;
    case kFormatHex16Swapped:
      out = Written(buffer, std::snprintf(text, 32, "%04" PRIx64, std::uint64_t(std::uint16_t((low16 << 8) | (low16 >> 8)))));
      return true;
    case kFormatHex32Swapped:
      out = Written(buffer, std::snprintf(text, 32, "%08" PRIx64, std::uint64_t(__builtin_bswap32(low32))));
      return true;
    default:
      return false;
  }
}

// The default text of a whole number other than 0 below 10^15: its digits, with a minus in
// front when negative, as the formatter writes it (no separator, nothing after the point).
// False for any other number and format, which the formatter writes.
bool WholeNumberText(std::int32_t code, double number, NumberBuffer buffer, std::string_view& out) {
  if (!gFastPaths.script || code != kFormatDefault || number == 0 || !(std::fabs(number) < 1e15) ||
      number != std::trunc(number))
    return false;
  char* digits = reinterpret_cast<char*>(buffer);
  const auto written = std::to_chars(digits, digits + 24, static_cast<std::int64_t>(number));
  out = Written(buffer, static_cast<int>(written.ptr - digits));
  return true;
}

// The text of a number by a format code, in buffer.
std::string_view NumberText(std::int32_t code, double number, NumberBuffer buffer) {
  std::string_view text;
  if (HexText(code, number, buffer, text) || WholeNumberText(code, number, buffer, text)) return text;
  StartNumFormatter().FormatNumber(code, number, buffer);
  return Written(buffer + 1, buffer[0]);
}

// The number of a text of one to fifteen decimal digits and nothing else, as the number
// reader gives it (digits below 10^15 are exact, and no separator is a digit); false for any
// other text, which the reader parses.
bool DigitsNumber(std::string_view text, double& out) {
  const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  if (!gFastPaths.script || text.empty() || text.size() > 15 || digit(DecimalSeparator) ||
      (ThousandsSeparator[0] > 0 && digit(ThousandsSeparator[1])))
    return false;
  std::int64_t number = 0;
  for (const char c : text) {
    if (!digit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + (c - '0');
  }
  out = static_cast<double>(number);
  return true;
}

std::string DateText(std::int32_t style, Date1904 date) {
  Str255 formatted;
  StartNumFormatter().FormatDate(style, date, formatted);
  return PStrToString(formatted);
}

std::string HandleText(std::int32_t code, ScriptHandle handle) {
  std::string text;
  const auto low32 = static_cast<std::uint32_t>(handle);
  if (code == kFormatHex16)
    AppendFormatted(text, "%04" PRIx64, low32);
  else if (code == kFormatHex32)
    AppendFormatted(text, "%08" PRIx64, low32);
  else
    AppendFormatted(text, "%020" PRIu64, handle);
  return text;
}

// The text dump of an array: "NAMETABLE:\t[name]\t\n" when it has a name, then one line per
// element: its name, a tab, its kind name, a tab and its value as text.
// Copies text into a C buffer of size bytes, cut without a partial UTF-8 sequence.
void CopyToBuffer(std::string_view text, char* buffer, std::size_t size) {
  if (size == 0) return;
  std::size_t length = text.size();
  if (length > size - 1) length = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
}

bool ConvertToText(const ValueTextModes& modes, ScriptValue& value, std::int32_t numberFormat,
                   std::int32_t dateFormat, int depth) {
  std::string text;
  switch (value.kind) {
    case kValueText:
      return true;
    case kValueNumber: {
      NumberBuffer buffer;
      value.SetText(NumberText(numberFormat, value.payload.number, buffer));
      return true;
    }
    case kValueDate:
      text = DateText(dateFormat, value.payload.date);
      break;
    case kValueVar: {
      CVariable* variable = value.payload.identifier ? value.payload.identifier->AsVariable() : nullptr;
      if (!variable || depth >= kMaxReferenceDepth) break;
      ScriptValue referenced;
      variable->GetValue(referenced);
      value.payload.bits = 0;  // a reference owns nothing
      referenced.MoveTo(value);
      return ConvertToText(modes, value, numberFormat, dateFormat, depth + 1);
    }
    case kValueHandle:
      text = HandleText(numberFormat, value.payload.scriptHandle);
      break;
    case kValueTable:
      if (value.payload.table) ScriptTableToText(*value.payload.table, text);
      break;
    case kValueSelection:
      break;  // released below; the value becomes the empty text
    case kValueArray:
      if (value.payload.array) DumpNameTable(*value.payload.array, text);
      break;
    case kValueError:
      LogMessage("[ERROR] error %d", int(value.payload.code));
      return false;
    default:
      value.SetError(kErrTypeConversion);
      return false;
  }
  if (value.kind == kValueVar) {  // a reference that leads nowhere
    value.SetError(kErrTypeConversion);
    return false;
  }
  value.SetText(text);
  return true;
}

}  // namespace

std::int32_t SaturatingInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int64_t SaturatingInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

namespace {

// The number format ValueToText uses for a requested code under the modes.
std::int32_t ModesNumberFormat(const ValueTextModes& modes, std::int32_t numberFormat) {
  if (numberFormat != kFormatDefault) return numberFormat;
  if (modes.rawFormats) return 19;
  if (modes.useDefaultFormats) return StartNumFormatter().mMoneyFormat;
  return numberFormat;
}

}  // namespace

bool ValueToText(const ValueTextModes& modes, ScriptValue& value, std::int32_t numberFormat,
                 std::int32_t dateFormat) {
  if (value.kind == kValueText) return true;  // a text converts to itself, whatever the modes
  if (modes.rawFormats) {
    if (dateFormat == 0) dateFormat = -8;
  } else if (modes.useDefaultFormats) {
    if (dateFormat == 0) dateFormat = StartNumFormatter().mDateStyle;
  }
  return ConvertToText(modes, value, ModesNumberFormat(modes, numberFormat), dateFormat, 0);
}

std::string_view NumberToText(const ValueTextModes& modes, double number, Str255 buffer) {
  return NumberText(ModesNumberFormat(modes, kFormatDefault), number, buffer);
}

void ValueToCString(const ValueTextModes& modes, const ScriptValue& value, char* buffer, std::size_t size) {
  std::string text;
  Str255 formatted;
  switch (value.kind) {
    case kValueError:
      text = ScriptErrorText(value.payload.code);
      if (modes.failingName && modes.failingName[0]) text += " " + PStrToString(modes.failingName);
      if (text.size() > 255) text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), 255));
      break;
    case kValueText:
      text = value.Text();
      break;
    case kValueNumber: {
      const CNumFormatter& formatter = StartNumFormatter();
      formatter.FormatNumber(modes.useDefaultFormats ? formatter.mMoneyFormat : 9, value.payload.number, formatted);
      text = PStrToString(formatted);
      break;
    }
    case kValueDate:
      text = PStrToString(FormatDateDefault(value.payload.date, formatted));
      break;
    case kValueHandle:
      if (value.payload.scriptHandle == 0)
        text = "NULL";
      else
        AppendFormatted(text, "%016" PRIx64, static_cast<std::uint32_t>(value.payload.scriptHandle));
      break;
    case kValueTable:
      if (value.payload.table) ScriptTableToText(*value.payload.table, text);
      break;
    case kValueSelection:
      // A fresh unique name for each conversion, given to the selection so that the text
      // reaches it by name.
      if (value.payload.selection) {
        NewGuidName(formatted);
        value.payload.selection->SetName(formatted);
        text = PStrToString(formatted);
      }
      break;
    default:
      break;
  }
  CopyToBuffer(text, buffer, size);
}

void ValueToPString(const ValueTextModes& modes, const ScriptValue& value, Str255 out) {
  char buffer[kConversionLimit + 1];
  ValueToCString(modes, value, buffer, sizeof buffer);
  CToPStr(buffer, out, 255);
}

std::string ValueToStdString(const ValueTextModes& modes, const ScriptValue& value) {
  if (value.kind == kValueText) return std::string(value.Text());
  char buffer[kConversionLimit + 1];
  ValueToCString(modes, value, buffer, sizeof buffer);
  return buffer;
}

void ValueToNumber(ScriptValue& value) {
  double number = 0;
  switch (value.kind) {
    case kValueError:
    case kValueNumber:
      return;
    case kValueText: {
      const std::string_view text = value.Text().substr(0, kNumberTextLimit);
      if (text == "-") {
        number = std::numeric_limits<double>::infinity();  // the formatter's text of infinity
      } else if (!DigitsNumber(text, number)) {
        Str255 digits;
        digits[0] = static_cast<unsigned char>(text.size());
        std::memcpy(digits + 1, text.data(), text.size());
        number = CNumFormatter::ParseNumber(9, digits);
      }
      break;
    }
    case kValueDate:
      number = std::floor(value.payload.date / kSecondsPerDay);
      break;
    case kValueHandle:
      // A script handle is a number the run time handed out (0 for none).
      number = static_cast<double>(static_cast<std::int64_t>(value.payload.bits));
      break;
    case kValueTable:
    case kValueSelection:
    case kValueArray:
      // Tells a null object from any other. Never the object's address: that would put a
      // different number into sums and texts on each run. What the value held is
      // released below.
      number = value.payload.bits != 0 ? 1 : 0;
      break;
    case kValueLoopControl: {
      CVariable* variable = value.payload.identifier ? value.payload.identifier->AsVariable() : nullptr;
      if (!variable) break;
      ScriptValue current;
      variable->GetValue(current);
      if (current.kind == kValueNumber) number = current.payload.number;
      else if (current.kind == kValueText) number = std::atof(std::string(current.Text()).c_str());
      current.Clear();
      break;
    }
    default:
      value.SetError(kErrBadResultType);
      return;
  }
  value.SetNumber(number);
}
