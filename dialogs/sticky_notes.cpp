/*
 * Reads and writes notes as records of the Stickies table, each tied to its owner by table number
 * and sequence number. StickyNotesOf finds notes by owner and returns their slots;
 * UpdateStickyNote and DeleteStickyNote then reach a note by that slot through StickyAt. Storing
 * and updating share SetNoteFields, and writes and deletions run inside a session transaction.
 */
#include "dialogs/sticky_notes.h"

#include "foundation/pstring.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Bits of a note's flags; 3 shows it on both sides.
constexpr std::uint16_t kBuyingFlag = 0x1, kSellingFlag = 0x2;
constexpr std::int16_t kMessageBytes = 256;

// The writer's initials, at most 3 bytes and never a broken character.
std::string WriterInitials() { return CutUTF8(LogDocument().UserInitials(), 3); }

// Leaves the owner fields alone, so an update cannot move a note to another record. The initials
// become those of whoever writes last.
void SetNoteFields(CRecord& sticky, const StickyNote& note) {
  SetField16(sticky, StickiesFields::Colour, std::uint16_t(note.colour));
  SetField16(sticky, StickiesFields::Flags, note.flags);
  SetTextField(sticky, StickiesFields::User, WriterInitials());
  sticky.SetTextFromString(StickiesFields::Message, note.text, kMessageBytes);
}

// The Stickies record of the slot as the only one of its selection.
OwnedRecord StickyAt(std::int32_t slot) {
  // The slot may no longer hold a record, so callers check that Count() is 1 before using the
  // result.
  OwnedRecord sticky = NewRecordOnSelection(kStickiesTable);
  sticky->Selection()->Clear();
  sticky->Selection()->AddRecordBySlot(slot);
  sticky->Selection()->GoToFirst();
  return sticky;
}

}  // namespace

std::vector<StoredStickyNote> StickyNotesOf(std::int16_t table, std::uint32_t owner, StickySides sides, bool bySides) {
  std::vector<StoredStickyNote> notes;
  if (owner == 0) return notes;
  OwnedRecord sticky = NewRecordOnSelection(kStickiesTable);
  CSelection& selection = *sticky->Selection();
  selection.Search(kSearchNew, StickiesFields::FileNum, kRelationEqual, std::intptr_t(table));
  // Both searches are needed, since records of different tables can share a sequence number: a
  // name and a product may both be 7.
  selection.Search(kSearchNarrow, StickiesFields::OwnerSeq, kRelationEqual, std::intptr_t(owner));
  const std::int16_t bySequence[] = {StickiesFields::SequenceNumber};
  const std::uint32_t ascending[] = {kDirectionAscending};
  // Ascending sequence numbers give the oldest first.
  selection.VSortByField(1, bySequence, ascending);
  for (std::int32_t i = 0, n = selection.Count(); i < n; ++i) {
    if (!sticky->LoadAt(i)) continue;
    StoredStickyNote stored;
    stored.note.table = std::int16_t(RawField16(*sticky, StickiesFields::FileNum));
    stored.note.colour = std::int16_t(RawField16(*sticky, StickiesFields::Colour));
    stored.note.flags = RawField16(*sticky, StickiesFields::Flags);
    stored.note.text = sticky->GetFieldString(StickiesFields::Message);
    stored.owner = RawField32(*sticky, StickiesFields::OwnerSeq);
    stored.slot = std::int32_t(RawField32(*sticky, StickiesFields::Slot));
    // Each side asked for must be flagged. A note with flags 1 passes for buying alone, but is
    // left out for selling alone or for both. Without bySides the flags are ignored.
    if (bySides && ((sides.buying && !(stored.note.flags & kBuyingFlag)) ||
                    (sides.selling && !(stored.note.flags & kSellingFlag))))
      continue;
    notes.push_back(std::move(stored));
  }
  return notes;
}

std::int32_t StoreStickyNote(const StickyNote& note, std::uint32_t recordSequence) {
  // Refused before a record is made: a note needs an owner and some text. Whether the owner exists
  // is not checked.
  if (recordSequence == 0 || note.text.empty()) return -1;
  OwnedRecord sticky = NewRecordOnSelection(kStickiesTable);
  sticky->Clear();
  SetField16(*sticky, StickiesFields::FileNum, std::uint16_t(note.table));
  SetField32(*sticky, StickiesFields::OwnerSeq, recordSequence);
  SetNoteFields(*sticky, note);
  StSessionTransaction transaction(kTransAddRecord);
  if (sticky->Write() != noErr) return -1;
  // Read after the write; this slot is what later updates and deletions need.
  return std::int32_t(RawField32(*sticky, StickiesFields::Slot));
}

bool UpdateStickyNote(std::int32_t slot, const StickyNote& note) {
  OwnedRecord sticky = StickyAt(slot);
  // Loading comes before the fields are set, so that those SetNoteFields does not touch keep their
  // stored values.
  if (sticky->Selection()->Count() != 1 || !sticky->LoadWithLock()) return false;
  SetNoteFields(*sticky, note);
  StSessionTransaction transaction(kTransModifyRecord);
  return sticky->Write() == noErr;
}

bool DeleteStickyNote(std::int32_t slot) {
  OwnedRecord sticky = StickyAt(slot);
  // A slot already deleted ends here, before a transaction is opened.
  if (sticky->Selection()->Count() != 1) return false;
  StSessionTransaction transaction(kTransDeleteRecords);
  return sticky->Selection()->TryDeleteSelection();
}
