// The operands of running handlers: a stack of values whose slots never move (the
// evaluator keeps pointers to them until the step ends) and whose storage is kept when
// the stack shrinks, so a loop that stores and releases a few operands at every step
// allocates nothing once it has run a step.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "script/script_value.h"

class COperandStack {
 public:
  COperandStack() = default;
  ~COperandStack() { ReleaseTo(0); }
  COperandStack(const COperandStack&) = delete;
  COperandStack& operator=(const COperandStack&) = delete;

  std::size_t Size() const { return mSize; }
  // Moves value into a new slot on top (value is left empty); the slot stays where it is
  // until released.
  ScriptValue* Push(ScriptValue& value);
  // Clears and releases the slots above floor, newest first.
  void ReleaseTo(std::size_t floor);

 private:
  static constexpr std::size_t kChunk = 64;
  std::vector<std::unique_ptr<ScriptValue[]>> mChunks;
  std::size_t mSize = 0;
};
