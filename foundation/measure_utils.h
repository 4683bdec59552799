// Lengths in points (1/72 inch) read from and written as texts with units: points,
// centimetres or inches, through the number formatter.
#pragma once

#include <cstdint>

#include "foundation/types.h"

constexpr double kPointsPerInch = 72.0;
constexpr double kPointsPerCentimetre = 28.346456693;

// Units of FormatMeasurement; any value other than points and inches is centimetres.
constexpr int kUnitPoints = 1;
constexpr int kUnitInches = 3;

// Points of a typed length ("2.54cm", "1in", "12 pt", "10" = inches): the number times
// the factor of the first unit letter in the text (", I/i, C/c, P/p), rounded halves to
// even; no unit letter means inches.
std::int32_t ParseMeasurement(ConstStr255Param text);

// The length as "72 pts", "1.00\"" or "2.54 cm" by unit.
void FormatMeasurement(int unit, std::int16_t points, StringPtr result);
