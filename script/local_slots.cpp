/*
 * Holds the innermost call's frame pointer and fills its slots: NoteLocalSlot() stores what a name
 * search found, with its place, so FrameSlot() can answer the next one.
 */
#include "script/local_slots.h"

#include <cstring>

#include "foundation/process_state.h"

LocalFrame* gLocalFrame = nullptr;

namespace {

const ProcessStateReset kResetLocalFrame([] { gLocalFrame = nullptr; });

}  // namespace

void SetReferenceSlot(ScriptValue& reference, std::int32_t slot) {
  std::memcpy(reference.auxiliary.bytes, &slot, sizeof slot);
}

void NoteLocalSlot(CNameTable* names, const ScriptValue& reference, CIdentifier* found, std::int32_t index) {
  LocalFrame* frame = gLocalFrame;
  if (!frame || frame->table != names || !found) return;
  const std::int32_t slot = ReferenceSlot(reference);
  // Numbers start at 1, so number 3 uses slots[2]; 0 means none.
  if (slot <= 0 || slot > frame->count) return;
  // A place not known (index -1) is never taken as seen.
  frame->slots[slot - 1] = LocalSlot{found, found->mSerial, index, index >= 0 ? gNameTablesGeneration : 0};
}
