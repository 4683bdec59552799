// The number and date texts of text controls (static texts and edit texts alike): a value
// shown in a field's number format, the number or date a field's text holds, and the
// normalised text a field of a kind shows for what was typed (integers rounded half up,
// numbers in the field's format, dates in the short style).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

// Texts of numbers beyond this read as 0 (after a beep).
constexpr double kReadableFieldNumber = 9999999999999.0;
// Numbers beyond this keep the text typed.
constexpr double kShownFieldNumber = 99999999999.99;

// The value in number format; -0 shows as 0.
std::string FieldNumberText(std::int32_t format, double value);
// The number a field's text holds (at most 255 bytes read): a formula ("=...") reads as
// 0, NaN passes unchanged, a value beyond kReadableFieldNumber beeps and reads as 0.
double FieldTextNumber(const std::string& text, std::int32_t format);
// The short date, or "" for 0.
std::string FieldDateText(Date1904 date);
// The date of the text's first 30 bytes; 0 when empty or none.
Date1904 FieldTextDate(const std::string& text);
// What a field of the kind (2 integer, 3 number, 4 date; others unchanged) shows for text.
std::string NormalisedFieldText(std::int8_t kind, std::int32_t format, const std::string& text);
// Equal but for the letter case of ASCII letters.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b);
