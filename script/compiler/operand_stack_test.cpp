#include "script/compiler/operand_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Slots keep their place while the stack grows past several chunks, and releasing to a
// floor clears only what lies above it; storage is reused after a release.
TEST(OperandStackTest, SlotsStayPutAndReleaseDownToTheFloor) {
  COperandStack stack;
  std::vector<ScriptValue*> slots;
  for (int i = 0; i < 200; ++i) {
    ScriptValue value;
    value.SetText("v" + std::to_string(i));
    slots.push_back(stack.Push(value));
    EXPECT_EQ(value.kind, kValueEmpty);  // moved, not copied
  }
  for (int i = 0; i < 200; ++i) EXPECT_EQ(slots[i]->Text(), "v" + std::to_string(i));

  stack.ReleaseTo(70);
  EXPECT_EQ(stack.Size(), 70u);
  EXPECT_EQ(slots[69]->Text(), "v69");
  EXPECT_EQ(slots[70]->kind, kValueEmpty);

  ScriptValue again;
  again.SetNumber(7);
  EXPECT_EQ(stack.Push(again), slots[70]);
  EXPECT_EQ(slots[70]->payload.number, 7);
}

}  // namespace
