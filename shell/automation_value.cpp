/*
 * Converts the VARIANTs of an automation call into tagged Values and turns results back into
 * VARIANTs. Arguments pass through FromVARIANTAt, which follows references and picks a Value
 * factory by type; the typed reads and ToScriptValue then switch on the kind the factory set. A
 * kind a read cannot take is logged and answered neutrally, so callers that must notice a failure
 * have to look at Kind(). Dates are unsigned 32-bit seconds since 1904 inside and days since 30
 * December 1899 outside, and 1462 days separate the two starting points.
 */
#include "shell/automation_value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/calendar_utils.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/selection.h"
#include "script/error_codes.h"
#include "script/name_table.h"
#include "script/script_value.h"

namespace {

// Days from 30 December 1899 to 1 January 1904.
constexpr double kOLEDaysTo1904 = 1462;
constexpr double kSecondsPerDay = 86400;
// The error a script value gets for a kind it cannot take.
constexpr std::int16_t kIllegalConversionError = 17;
// The deepest chain of VARIANTs pointing at VARIANTs that is followed.
constexpr int kMaxIndirection = 16;

// The decimal number at the start of text: blanks, a sign, digits up to the first other
// character; 32 bits (wrapping as the C library's reading of a long into an int does).
std::int32_t LeadingDecimal(const std::string& text) {
  // The blanks are listed by hand, so the result does not depend on the C locale.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\f' || text[i] == '\v'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint64_t magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + std::uint64_t(text[i] - '0');
    if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max())) magnitude = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  }
  const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
  // Only the low 32 bits survive: "4294967301" is 2^32 + 5 and reads as 5. Going through unsigned
  // types keeps the narrowing a plain modulo.
  return std::int32_t(std::uint32_t(std::uint64_t(value)));
}

// The type of the outer VARIANT decides how the payload is read; for a reference to a base type,
// the type stored in the pointee is not consulted. The depth grows by one with each VARIANT
// reference, so a chain that loops back on itself ends in an error value once it reaches
// kMaxIndirection.
Value FromVARIANTAt(const Variant& variant, int depth) {
  const std::uint16_t base = std::uint16_t(variant.type & ~VT_BYREF);
  const bool byReference = (variant.type & VT_BYREF) != 0;
  const Variant* read = &variant;
  if (byReference) {
    if (!variant.pointee || depth >= kMaxIndirection) {
      LogMessage("[ERROR] unimplemented VARIANT type %d", int(base));
      return Value::Error();
    }
    read = variant.pointee.get();
    // What a VT_VARIANT reference points to is a whole VARIANT, read by the same rules.
    if (base == VT_VARIANT) return FromVARIANTAt(*read, depth + 1);
  }
  switch (base) {
    case VT_I2:
      // Narrowing drops the upper bits of the 64-bit payload, so a stored 65535 reads as -1.
      return Value::Integer(std::int16_t(read->integer));
    case VT_I4:
      return Value::Integer(std::int32_t(read->integer));
    case VT_R4:
      // The detour through float gives the value single precision, as the sender's type had: 0.1
      // becomes about 0.100000001.
      return Value::Number(double(float(read->real)));
    case VT_R8:
      return Value::Number(read->real);
    case VT_DATE:
      // A day before 1904 wraps into the unsigned range: 1461 gives -86400 seconds, stored as
      // 4294880896.
      return Value::Date(Date1904(std::uint32_t(std::uint64_t(OLEDateToSeconds1904(read->real)))));
    case VT_BSTR:
      return Value::Text(WideToUTF8(read->text.data(), read->text.size()));
    case VT_BOOL:
      // Automation's true is usually -1; scripts get 1 for any nonzero payload.
      return Value::Integer(read->integer != 0 ? 1 : 0);
    default:
      break;
  }
  LogMessage("[ERROR] unimplemented VARIANT type %d", int(base));
  return Value::Error();
}

}  // namespace

Value Value::Text(std::string text) {
  Value value;
  value.mKind = kAutomationText;
  value.mText = std::move(text);
  // A fresh Value holds kAutomationErrorInteger, so each factory for another kind replaces it;
  // otherwise IntegerValue() would report the error number on a good value.
  value.mInteger = 0;
  return value;
}

Value Value::Number(double number) {
  Value value;
  value.mKind = kAutomationNumber;
  value.mNumber = number;
  value.mInteger = 0;
  return value;
}

Value Value::Date(Date1904 date) {
  Value value;
  value.mKind = kAutomationDate;
  value.mDate = date;
  value.mInteger = 0;
  return value;
}

Value Value::Integer(std::int64_t integer) {
  Value value;
  value.mKind = kAutomationInteger;
  value.mInteger = integer;
  return value;
}

// The default member values already are the error value, both its kind and its integer.
Value Value::Error() { return Value(); }

Value Value::Passed(Variant variant) {
  Value value;
  value.mKind = kAutomationVariant;
  value.mVariant = std::move(variant);
  value.mInteger = 0;
  return value;
}

Value Value::Selection(CSelection* selection) {
  Value value;
  value.mKind = kAutomationSelection;
  value.mSelection = selection;
  value.mInteger = 0;
  return value;
}

Value Value::Array(CAssociativeArray* array) {
  Value value;
  value.mKind = kAutomationArray;
  value.mArray = array;
  value.mInteger = 0;
  return value;
}

std::int32_t Value::GetLong() const {
  switch (mKind) {
    case kAutomationText:
      return LeadingDecimal(mText);
    case kAutomationNumber:
      // Truncated toward zero; what does not fit 32 bits saturates.
      if (std::isnan(mNumber)) return 0;
      // The limits are tested before the cast because converting a double outside the int range is
      // undefined. 3e9 gives 2147483647.
      if (mNumber >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
      if (mNumber <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
      return std::int32_t(mNumber);
    case kAutomationInteger:
      return std::int32_t(std::uint32_t(std::uint64_t(mInteger)));
    default:
      LogMessage("[ERROR] Value::GetLong: illegal conversion");
      return 0;
  }
}

std::string Value::GetString() const {
  switch (mKind) {
    case kAutomationText:
      return mText;
    case kAutomationNumber: {
      // The longest "%f" text of a finite double has a sign, 309 digits, the point and six
      // decimals, 317 characters, so it fits.
      char buffer[512];
      std::snprintf(buffer, sizeof buffer, "%f", mNumber);
      return buffer;
    }
    case kAutomationDate: {
      // Zero stands for no date here, so midnight of 1 January 1904 also gives the empty text.
      if (mDate == 0) return {};
      Str255 text;
      StartNumFormatter().FormatDate(StartNumFormatter().mDateStyle, mDate, text);
      return PStrToString(text);
    }
    case kAutomationInteger:
      return std::to_string(std::int32_t(std::uint32_t(std::uint64_t(mInteger))));
    default:
      LogMessage("[ERROR] Value::GetString: illegal conversion");
      return {};
  }
}

Date1904 Value::GetDate() const {
  switch (mKind) {
    case kAutomationText: {
      Str255 text;
      CToPStr(mText.c_str(), text, 255);
      return StartNumFormatter().ParseDate(text);
    }
    case kAutomationNumber: {
      // Calendar fields of the automation date, tidied, as seconds since 1904. The time of
      // a date before 1899 counts forward from its day, as automation dates do.
      if (!std::isfinite(mNumber) || std::fabs(mNumber) > 3.0e6) return 0;
      // Day and time are split because the fraction of a negative date still counts forward. For
      // -1.25 the day is -1 and the fraction 0.25, which means 06:00 on 29 December 1899; for
      // 1463.25 the result is 86400 + 21600 = 108000.
      const double day = std::trunc(mNumber);
      const double fraction = std::fabs(mNumber - day);
      const double seconds = (day - kOLEDaysTo1904) * kSecondsPerDay + std::nearbyint(fraction * kSecondsPerDay);
      // The signed step comes first, since converting a negative double straight to an unsigned
      // type is undefined.
      return Date1904(std::uint32_t(std::uint64_t(std::int64_t(seconds))));
    }
    case kAutomationDate:
      return mDate;
    default:
      LogMessage("[ERROR] Value::GetDate: illegal conversion");
      return 0;
  }
}

// Hands the value over so that the script value does not depend on this one's borrowed pointers. A
// null selection or array leaves the switch and ends as error 17, as do error values and
// passed-through VARIANTs.
void Value::ToScriptValue(ScriptValue& out) const {
  switch (mKind) {
    case kAutomationText:
      out.SetText(mText);
      return;
    case kAutomationNumber:
      out.SetNumber(mNumber);
      return;
    case kAutomationDate:
      out.SetDate(mDate);
      return;
    case kAutomationInteger:
      out.SetHandle(ScriptHandle(mInteger));
      return;
    case kAutomationSelection:
      if (mSelection) {
        out.SetSelection(static_cast<CSelection*>(mSelection->Clone()));
        return;
      }
      break;
    case kAutomationArray:
      if (mArray) {
        // The reference is taken before the script value gets the array, because this Value owns
        // none it could give away.
        mArray->Retain();
        out.SetArray(mArray);
        return;
      }
      break;
    default:
      break;
  }
  LogMessage("[ERROR] Value: illegal conversion");
  out.SetError(kIllegalConversionError);
}

Value Value::FromVARIANT(const Variant& variant) { return FromVARIANTAt(variant, 0); }

Variant Value::ToVARIANT() const {
  if (mKind == kAutomationVariant) return mVariant;
  // Kinds that GetString cannot convert, such as an error value, leave as an empty VT_BSTR, with
  // the log line as the only trace.
  return NewWideStringCopy(GetString());
}

// Walks the list backwards, so index 0 holds the caller's last argument; a call (1, 2, 3) is
// stored as 3, 2, 1.
AutomationArguments ArgumentsFromCallOrder(const std::vector<Variant>& variants) {
  AutomationArguments arguments;
  arguments.reserve(variants.size());
  for (auto it = variants.rbegin(); it != variants.rend(); ++it) arguments.push_back(Value::FromVARIANT(*it));
  return arguments;
}

std::int64_t OLEDateToSeconds1904(double days) {
  const double seconds = std::nearbyint((days - kOLEDaysTo1904) * kSecondsPerDay);
  // Catches NaN and both infinities, which pass through the arithmetic above unchanged in nature.
  // The two bounds after it lie just inside the 64-bit range, so the final cast is defined.
  if (!std::isfinite(seconds)) return 0;
  if (seconds >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (seconds <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(seconds);
}

// 43200 seconds, noon of the first day, gives 0.5 + 1462 = 1462.5.
double Seconds1904ToOLEDate(Date1904 date) { return double(date) / kSecondsPerDay + kOLEDaysTo1904; }

Variant NewWideStringCopy(const std::string& text) {
  Variant variant;
  variant.type = VT_BSTR;
  variant.text = UTF8ToWide(text.data(), text.size());
  return variant;
}

// Reads the text member whatever the type says, so a VARIANT that carries no text gives the empty
// string.
std::string VariantTextToUTF8(const Variant& variant) { return WideToUTF8(variant.text.data(), variant.text.size()); }
