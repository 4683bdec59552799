// The values of automation: a tagged Value carries each argument of an automation call and
// each result, and the script side reads it through three typed reads and ToScriptValue.
// Arguments arrive as VARIANTs: the typed values an outside program sends (over the
// session bus, automation_bus.h), each with its VARIANT type number; results leave as
// VARIANTs, every kind but a passed-through VARIANT as text. Conversions never raise: a
// failed one is logged with its "[ERROR] " line and gives the neutral answer (0, the empty
// text, an error value).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;
class CAssociativeArray;
struct ScriptValue;

// VARIANT type numbers (the by-reference bit is added to a base type).
constexpr std::uint16_t VT_EMPTY = 0;
constexpr std::uint16_t VT_I2 = 2;
constexpr std::uint16_t VT_I4 = 3;
constexpr std::uint16_t VT_R4 = 4;
constexpr std::uint16_t VT_R8 = 5;
constexpr std::uint16_t VT_CY = 6;
constexpr std::uint16_t VT_DATE = 7;
constexpr std::uint16_t VT_BSTR = 8;
constexpr std::uint16_t VT_DISPATCH = 9;
constexpr std::uint16_t VT_BOOL = 11;
constexpr std::uint16_t VT_VARIANT = 12;
constexpr std::uint16_t VT_BYREF = 0x4000;

// A VARIANT as received: its type, and the one payload member the type uses. A
// by-reference VARIANT holds what it points to in pointee (null: a null pointer); for
// VT_VARIANT | VT_BYREF the pointee is the whole VARIANT pointed to, else a VARIANT of the
// base type.
struct Variant {
  std::uint16_t type = VT_EMPTY;
  std::int64_t integer = 0;    // VT_I2, VT_I4, VT_BOOL (0 false, any other true) and the integer types
  double real = 0;             // VT_R4, VT_R8, VT_DATE (days since 30 December 1899)
  std::u16string text;         // VT_BSTR, UTF-16 as received
  std::shared_ptr<Variant> pointee;
};

// Value kinds (the script language's value kinds, plus the passed-through VARIANT).
constexpr std::int32_t kAutomationError = -1;
constexpr std::int32_t kAutomationText = 1;
constexpr std::int32_t kAutomationNumber = 2;
constexpr std::int32_t kAutomationDate = 3;
constexpr std::int32_t kAutomationInteger = 12;
constexpr std::int32_t kAutomationVariant = 14;
constexpr std::int32_t kAutomationSelection = 16;
constexpr std::int32_t kAutomationArray = 23;

// The integer an error value holds.
constexpr std::int64_t kAutomationErrorInteger = 666;

class Value {
 public:
  Value() = default;
  static Value Text(std::string text);
  static Value Number(double number);
  static Value Date(Date1904 date);
  static Value Integer(std::int64_t integer);
  static Value Error();
  static Value Passed(Variant variant);
  // References kept, not owned (the caller keeps them alive while the value lives).
  static Value Selection(CSelection* selection);
  static Value Array(CAssociativeArray* array);

  std::int32_t Kind() const { return mKind; }
  const std::string& TextValue() const { return mText; }
  double NumberValue() const { return mNumber; }
  std::int64_t IntegerValue() const { return mInteger; }
  Date1904 DateValue() const { return mDate; }
  const Variant& VariantValue() const { return mVariant; }

  // Text: read as a decimal number (leading blanks and a sign, up to the first other
  // character, 32 bits); number: truncated toward zero; integer: as it is.
  std::int32_t GetLong() const;
  // Text as it is; number with six decimals; date by the number formatter's date format
  // (empty for no date); integer: its low 32 bits in decimal.
  std::string GetString() const;
  // Text by the number formatter's date parser (at most 255 bytes); number as an
  // automation date; date as it is.
  Date1904 GetDate() const;
  // The script value of the same kind (text, number, date, handle, a new reference to the
  // selection, the array); any other kind an error value with error 17.
  void ToScriptValue(ScriptValue& out) const;

  // A VARIANT as received (by-reference read through its pointer).
  static Value FromVARIANT(const Variant& variant);
  // The VARIANT of a result: a passed-through VARIANT as it is, every other kind VT_BSTR
  // of GetString.
  Variant ToVARIANT() const;

 private:
  std::int32_t mKind = kAutomationError;
  std::string mText;
  double mNumber = 0;
  std::int64_t mInteger = kAutomationErrorInteger;
  Date1904 mDate = 0;
  CSelection* mSelection = nullptr;
  CAssociativeArray* mArray = nullptr;
  Variant mVariant;
};

// The arguments of one call, in the order automation passes them: the last argument first.
using AutomationArguments = std::vector<Value>;
// Arguments given in call order (first argument first), converted and put in automation
// order.
AutomationArguments ArgumentsFromCallOrder(const std::vector<Variant>& variants);

// Automation days since 30 December 1899 (time as the fraction) as seconds since 1904:
// (days - 1462) x 86400, rounded to the nearest second with ties to even, sign kept.
std::int64_t OLEDateToSeconds1904(double days);
// A date's automation days (the inverse, for results that carry dates).
double Seconds1904ToOLEDate(Date1904 date);

// A VARIANT text of UTF-8 (the BSTR of NewWideStringCopy); its byte length is
// 2 x the UTF-16 length.
Variant NewWideStringCopy(const std::string& text);
std::string VariantTextToUTF8(const Variant& variant);
