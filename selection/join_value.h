// The adjustment of a value carried from one table to another by a join: account codes
// become patterns that match every department of the account ("1-1000-@") or lose their
// department part, as the destination field needs.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// Adjusts the text value v (a Str255) taken from field fs of table T for a search of field
// fd of table D. A "-" among the first 8 characters separates a code from a department.
// Appending stops at 255 bytes.
void AdjustJoinValue(StringPtr v, std::int16_t T, std::int16_t D, std::int16_t fs, std::int16_t fd);
