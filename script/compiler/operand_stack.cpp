/*
 * Addresses slots by a running count in blocks of 64: slot 70 is entry 6 of block 1.
 */
#include "script/compiler/operand_stack.h"

ScriptValue* COperandStack::Push(ScriptValue& value) {
  // Blocks outlive releases, so only a new peak allocates.
  if (mSize == mChunks.size() * kChunk) mChunks.push_back(std::make_unique<ScriptValue[]>(kChunk));
  ScriptValue& slot = mChunks[mSize / kChunk][mSize % kChunk];
  ++mSize;
  value.HandOver(slot);
  return &slot;
}

void COperandStack::ReleaseTo(std::size_t floor) {
  while (mSize > floor) {
    --mSize;
    mChunks[mSize / kChunk][mSize % kChunk].Clear();
  }
}
