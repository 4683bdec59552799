// Numbers read from and written into length-prefixed strings: integers through the number
// formatter, leading digits, zero padding and the decimal part of a number text.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// ParseInteger: the text as a number (type 0), rounded halves to even, as 32 bits.
std::int32_t PStrToInt(ConstStr255Param text);

// The value of the decimal digits at the start of the text (none: 0); a value beyond the
// 64-bit range saturates.
std::int64_t PStrDigitsValue(ConstStr255Param text);

// value with "%lld", preceded by as many '0' as width exceeds its length; a negative
// value keeps its '-' after the zeros ("00-42"). Cut to 255 bytes.
void Int64ToPStrPadded(std::int64_t value, StringPtr result, int width);

// The decimal separator and everything after it, from the first 127 bytes of number;
// empty when there is no separator or it is the first byte.
void DecimalTail(ConstStr255Param number, StringPtr result);
