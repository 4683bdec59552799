#include "foundation/measure_utils.h"

#include <cmath>
#include <cstring>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

// Points per unit of the first unit letter in the text; inches when there is none.
double UnitFactor(ConstStr255Param text) {
  for (int i = 1; i <= text[0]; ++i) {
    switch (text[i]) {
      case '"':
      case 'I':
      case 'i':
        return kPointsPerInch;
      case 'C':
      case 'c':
        return kPointsPerCentimetre;
      case 'P':
      case 'p':
        return 1.0;
      default:
        break;
    }
  }
  return kPointsPerInch;
}

// Rounded halves to even; a value outside 32 bits (or NaN) gives the lowest value, as
// ParseInteger does.
std::int32_t RoundToInt32(double value) {
  double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return INT32_MIN;
  return std::int32_t(rounded);
}

// Appends suffix to text, as much of it as fits 255 bytes (cut on a character boundary).
void AppendSuffix(StringPtr text, const char* suffix) {
  std::size_t room = 255 - text[0];
  std::size_t length = std::strlen(suffix);
  if (length > room) length = UTF8CutLength(reinterpret_cast<const unsigned char*>(suffix), room);
  std::memcpy(text + 1 + text[0], suffix, length);
  text[0] = static_cast<unsigned char>(text[0] + length);
}

}  // namespace

std::int32_t ParseMeasurement(ConstStr255Param text) {
  return RoundToInt32(CNumFormatter::ParseNumber(9, text) * UnitFactor(text));
}

void FormatMeasurement(int unit, std::int16_t points, StringPtr result) {
  const CNumFormatter& formatter = StartNumFormatter();
  if (unit == kUnitPoints) {
    formatter.FormatNumber(0, points, result);
    AppendSuffix(result, " pts");
  } else if (unit == kUnitInches) {
    formatter.FormatNumber(1, points / kPointsPerInch, result);
    AppendSuffix(result, "\"");
  } else {
    formatter.FormatNumber(1, points / kPointsPerCentimetre, result);
    AppendSuffix(result, " cm");
  }
}
