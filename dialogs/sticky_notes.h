// The sticky notes stored in the Stickies table against a record of another table (by the
// table's number and the record's sequence number): the notes of a record, oldest first,
// and a note added, changed or deleted. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/sticky_note_editor.h"

// A stored note with where it lies.
struct StoredStickyNote {
  StickyNote note;
  std::uint32_t owner = 0;  // the sequence number of the record it belongs to
  std::int32_t slot = -1;   // the Stickies record's slot
};

// The side a window shows a record's notes for: notes that ask to be shown when buying or
// selling only are left out on the other side.
struct StickySides {
  bool buying = true, selling = true;
};

// The notes of the record, oldest first; with sides, a note whose flags lack a side asked
// for is left out.
std::vector<StoredStickyNote> StickyNotesOf(std::int16_t table, std::uint32_t owner,
                                            StickySides sides = {}, bool bySides = false);
// Stores a new note on the record; its slot, or -1 when it could not be written.
std::int32_t StoreStickyNote(const StickyNote& note, std::uint32_t recordSequence);
// Writes the note's colour, flags and text over the stored one (the user's initials as the
// writer); false when its record is locked by another user or could not be written.
bool UpdateStickyNote(std::int32_t slot, const StickyNote& note);
// False when the stored note could not be deleted.
bool DeleteStickyNote(std::int32_t slot);
