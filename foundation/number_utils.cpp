/*
 * Converts between integers and strings whose byte 0 is the length and whose text starts at byte
 * 1. The functions that fill a caller's buffer set its length byte themselves, so its old contents
 * don't matter.
 */
#include "foundation/number_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/num_formatter.h"

std::int32_t PStrToInt(ConstStr255Param text) { return ParseInteger(text); }

std::int64_t PStrDigitsValue(ConstStr255Param text) {
  // At most 255 digits stay below 1e255, so the sum can't overflow a double before the range
  // check.
  double value = 0;
  for (int i = 1; i <= text[0] && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  // 2^63 is the first double past the range; converting it would be undefined.
  if (value >= 9223372036854775808.0) return INT64_MAX;
  return std::llround(value);
}

void Int64ToPStrPadded(std::int64_t value, StringPtr result, int width) {
  // The longest value, -9223372036854775808, takes 20 characters and a terminator.
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  std::string text;
  // More than 255 zeros would all be cut away again.
  if (width > length) text.assign(std::size_t(std::min(width - length, 255)), '0');
  text += digits;
  if (text.size() > 255) text.resize(255);  // ASCII only: no character to split
  result[0] = static_cast<unsigned char>(text.size());
  std::memcpy(result + 1, text.data(), text.size());
}

void DecimalTail(ConstStr255Param number, StringPtr result) {
  int length = number[0] < 127 ? number[0] : 127;
  const void* found = std::memchr(number + 1, DecimalSeparator, std::size_t(length));
  // The length and the separator were found before this write, and memmove allows overlap, so
  // result may be number itself.
  result[0] = 0;
  if (!found) return;
  int position = int(static_cast<const unsigned char*>(found) - (number + 1));
  if (position == 0) return;
  result[0] = static_cast<unsigned char>(length - position);
  std::memmove(result + 1, number + 1 + position, result[0]);
}
