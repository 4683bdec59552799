#include "controls/field_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "controls/edit_rules.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

std::string FieldNumberText(std::int32_t format, double value) {
  Str255 out;
  StartNumFormatter().FormatNumber(format, value == 0 ? 0 : value, out);
  return PStrToString(out);
}

double FieldTextNumber(const std::string& text, std::int32_t format) {
  const std::string read = CutUTF8(text, 255);
  if (!read.empty() && read[0] == '=') return 0;  // formulas are worked out when a field is left
  Str255 p;
  StringToPStr(read, p);
  const double value = CNumFormatter::ParseNumber(format, p);
  if (std::isnan(value)) return value;
  if (value < -kReadableFieldNumber || value > kReadableFieldNumber) {
    if (!QuietFlag) SysBeep();
    return 0;
  }
  return value;
}

std::string FieldDateText(Date1904 date) {
  if (date == 0) return {};
  Str255 out;
  StartNumFormatter().FormatDate(0, date, out);
  return PStrToString(out);
}

Date1904 FieldTextDate(const std::string& text) {
  const std::string read = text.substr(0, 30);
  if (read.empty()) return 0;
  Str255 p;
  StringToPStr(read, p);
  return StartNumFormatter().ParseDate(p);
}

std::string NormalisedFieldText(std::int8_t kind, std::int32_t format, const std::string& text) {
  if (kind == kIntegerFieldKind) {
    const double value = FieldTextNumber(text, format);
    if (std::isnan(value)) return text;
    char printed[32];
    std::snprintf(printed, sizeof printed, "%d", static_cast<int>(RoundHalfUp(value)));
    return printed;
  }
  if (kind == kNumberFieldKind) {
    const double value = FieldTextNumber(text, format);
    return std::fabs(value) <= kShownFieldNumber ? FieldNumberText(format, value) : text;
  }
  if (kind == kDateFieldKind) {
    const Date1904 date = FieldTextDate(text);
    return date || text.empty() ? FieldDateText(date) : text;
  }
  return text;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
