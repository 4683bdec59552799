// Frame slots of a running handler's locals. The compiler numbers the locals of each
// handler (parameters, let targets, loop variables) and writes the number into every
// reference to one of them; a call keeps, per number, the identifier that the name found
// last in the call's own table. The table stays what the locals are: built-ins and the
// debugger read and write them by name there, and a slot is used only while the table
// still holds its identifier at the remembered place, so a name removed, replaced or
// shadowed is searched for again. While no name table has changed since the place was
// last seen (gNameTablesGeneration), it is known without looking.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

struct LocalSlot {
  CIdentifier* identifier = nullptr;
  std::uint64_t serial = 0;  // the identifier's, so that a new one at a freed address misses
  std::int32_t index = -1;   // its place in the table (0-based)
  std::uint64_t seen = 0;    // gNameTablesGeneration when it was last seen there
};

// The slots of one running call, for lookups that start in its table.
struct LocalFrame {
  CNameTable* table = nullptr;
  LocalSlot* slots = nullptr;
  std::int32_t count = 0;
};

// The innermost running call's frame; null when none has slots.
extern LocalFrame* gLocalFrame;

// The slot number (from 1) of a reference to a handler's local, in auxiliary bytes 0 to 3
// (the interned name and the search hint follow, operand_node.h); 0 for any other.
inline std::int32_t ReferenceSlot(const ScriptValue& reference) {
  std::int32_t slot;
  std::memcpy(&slot, reference.auxiliary.bytes, sizeof slot);
  return slot;
}
void SetReferenceSlot(ScriptValue& reference, std::int32_t slot);

// The innermost call's frame when searches start in names, its own table; else null.
inline const LocalFrame* OwnFrame(CNameTable* names) {
  const LocalFrame* frame = gLocalFrame;
  return frame && frame->table == names ? frame : nullptr;
}

// The identifier the 0-based slot of a search's own frame holds, or null when the search
// must be made (no such slot, or the slot is stale).
inline CIdentifier* FrameSlot(const LocalFrame& frame, std::uint32_t slot) {
  // Unsigned comparisons: slot 0 (none, here -1) and index -1 (empty) fall outside too.
  if (slot >= static_cast<std::uint32_t>(frame.count)) return nullptr;
  CNameTable* names = frame.table;
  LocalSlot& held = frame.slots[slot];
  if (held.seen != gNameTablesGeneration) {
    // Some table changed: the identifier must still be at its place.
    if (static_cast<std::uint32_t>(held.index) >= static_cast<std::uint32_t>(names->Count())) return nullptr;
    CIdentifier* found = static_cast<CIdentifier*>(reinterpret_cast<CObject**>(*names->ItemsHandle())[held.index]);
    if (found != held.identifier || found->mSerial != held.serial) return nullptr;
    held.seen = gNameTablesGeneration;
  }
  names->mReferenced = true;
  return held.identifier;
}

// The identifier the reference's slot holds in a frame known to be the search's own.
inline CIdentifier* FrameSlot(const LocalFrame& frame, const ScriptValue& reference) {
  return FrameSlot(frame, static_cast<std::uint32_t>(ReferenceSlot(reference)) - 1);
}

// The identifier the reference's slot holds for a search starting in names, or null when
// the search must be made (no frame for names, no slot, or the slot is stale).
inline CIdentifier* FindInLocalSlot(CNameTable* names, const ScriptValue& reference) {
  const LocalFrame* frame = OwnFrame(names);
  return frame ? FrameSlot(*frame, reference) : nullptr;
}

// Remembers what a search starting in names found in names itself, at index (0-based).
void NoteLocalSlot(CNameTable* names, const ScriptValue& reference, CIdentifier* found, std::int32_t index);
