// The number an array's element holds for a number key, as a read of a[key] finds it: from
// the array's compact part in place, else from the element (made when missing, as a read
// makes it).
#pragma once

#include "script/identifier.h"
#include "script/name_table.h"

// ElementNumber past the compact part (out of line, so that the inline path stays short).
const double* ElementVariableNumber(CVariable* array, double key);

// Where the element of array for the number key holds its number; null when the variable
// no longer holds an array or the element holds no number.
inline const double* ElementNumber(CVariable* array, double key) {
  if (array->mValue.kind != kValueArray) return nullptr;
  if (const double* held = array->mValue.payload.array->CompactNumber(key)) return held;
  return ElementVariableNumber(array, key);
}
