// Test support: script values made in one expression, for the tests of values, their
// conversions and the units that hold them. The caller clears what it makes.
#pragma once

#include <cstdint>
#include <string>

#include "script/script_value.h"

namespace value_test {

inline ScriptValue Number(double number) {
  ScriptValue value;
  value.SetNumber(number);
  return value;
}

inline ScriptValue Text(const std::string& text) {
  ScriptValue value;
  value.SetText(text);
  return value;
}

// A value of any kind with raw payload bits (kinds that own nothing, or a null payload).
inline ScriptValue OfKind(std::int32_t kind, std::uint64_t bits = 0) {
  ScriptValue value;
  value.kind = kind;
  value.payload.bits = bits;
  return value;
}

}  // namespace value_test
