// The stored sticky notes on the sample: a note stored against its record, the notes of a
// record oldest first and by the side asked for, a note changed and deleted.
#include "dialogs/sticky_notes.h"

#include <gtest/gtest.h>

#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

namespace {

using StickyNotesTest = recwin_test::RecordWindowTest;

// The default flags of 3 set both the buying and the selling bit, so a note passes either side
// filter unless a test narrows it.
StickyNote Note(std::int16_t table, const std::string& text, std::uint16_t flags = 3) {
  StickyNote note;
  note.table = table;
  note.text = text;
  note.flags = flags;
  return note;
}

// Joins the texts in the order returned, so one comparison checks which notes came back and in
// what order.
std::string NoteTexts(const std::vector<StoredStickyNote>& notes) {
  std::string joined;
  for (const StoredStickyNote& stored : notes) joined += (joined.empty() ? "" : "|") + stored.note.text;
  return joined;
}

// Reads the raw fields of the stored record, so the owner link is checked without relying on
// StickyNotesOf.
TEST_F(StickyNotesTest, AStoredNoteNamesItsRecord) {
  StickyNote note = Note(kJobTable, "Client pays on completion");
  note.colour = 3;
  // The number 42 need not belong to a job on file, since StoreStickyNote refuses only 0.
  ASSERT_GE(StoreStickyNote(note, 42), 0);
  Owned<CRecord> sticky = posting_books::FindByText(kStickiesTable, StickiesFields::Message, note.text);
  ASSERT_EQ(sticky->Selection()->Count(), 1);
  EXPECT_EQ(RawField16(*sticky, StickiesFields::FileNum), kJobTable);
  EXPECT_EQ(RawField32(*sticky, StickiesFields::OwnerSeq), 42u);
  EXPECT_EQ(RawField16(*sticky, StickiesFields::Colour), 3);
  EXPECT_EQ(StoreStickyNote(note, 0), -1);  // no record to carry it
}

// The five notes differ in one respect at a time: flags, table or owner number. The product note
// shares number 7 and the last shares the table, so dropping either search in StickyNotesOf would
// let one of them through.
TEST_F(StickyNotesTest, ARecordsNotesOldestFirstAndByTheSideAskedFor) {
  ASSERT_GE(StoreStickyNote(Note(kNameTable, "first"), 7), 0);
  ASSERT_GE(StoreStickyNote(Note(kNameTable, "buying only", 1), 7), 0);
  ASSERT_GE(StoreStickyNote(Note(kNameTable, "selling only", 2), 7), 0);
  ASSERT_GE(StoreStickyNote(Note(kProductTable, "another table's"), 7), 0);
  ASSERT_GE(StoreStickyNote(Note(kNameTable, "another record's"), 8), 0);
  EXPECT_EQ(NoteTexts(StickyNotesOf(kNameTable, 7)), "first|buying only|selling only");
  // "first" has flags 3 and passes both filters; the notes with flags 1 and 2 each pass one.
  EXPECT_EQ(NoteTexts(StickyNotesOf(kNameTable, 7, {true, false}, true)), "first|buying only");
  EXPECT_EQ(NoteTexts(StickyNotesOf(kNameTable, 7, {false, true}, true)), "first|selling only");
  EXPECT_TRUE(StickyNotesOf(kNameTable, 0).empty());
}

// Follows one slot from storing to deletion, reading the note back through StickyNotesOf after
// each change.
TEST_F(StickyNotesTest, AStoredNoteIsChangedAndDeletedInPlace) {
  const std::int32_t slot = StoreStickyNote(Note(kJobTable, "Call before delivery"), 42);
  ASSERT_GE(slot, 0);
  StickyNote changed = Note(kJobTable, "Call the site foreman", 1);
  changed.colour = 2;
  ASSERT_TRUE(UpdateStickyNote(slot, changed));
  std::vector<StoredStickyNote> notes = StickyNotesOf(kJobTable, 42);
  ASSERT_EQ(notes.size(), 1u);
  // The same slot and a single note show that the update wrote over the record and added no second
  // one.
  EXPECT_EQ(notes[0].slot, slot);
  EXPECT_EQ(notes[0].note.text, "Call the site foreman");
  EXPECT_EQ(notes[0].note.colour, 2);
  EXPECT_EQ(notes[0].note.flags, 1);
  ASSERT_TRUE(DeleteStickyNote(slot));
  EXPECT_TRUE(StickyNotesOf(kJobTable, 42).empty());
  // The slot holds no record now, so the count check in DeleteStickyNote fails.
  EXPECT_FALSE(DeleteStickyNote(slot)) << "a note deleted already";
}

}  // namespace
