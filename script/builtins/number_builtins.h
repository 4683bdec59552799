// The number built-ins of the script language (rows in data/intrinsics/number.tsv; their
// handlers are reached through the built-in tables, builtin_table.h). Rounding is also
// offered to C++ callers.
#pragma once

#include <cstdint>

// Rounds x to places decimals (negative: tens, hundreds ...). Mode 1 rounds halves away from
// zero, any other mode to the even neighbour; a value within 8 further digits of the half
// counts as the half, so binary representation does not decide.
double RoundToPlaces(double x, std::int16_t places, std::int32_t mode);
