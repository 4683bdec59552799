// The sticky note editor on the headless host: a new note's colour and display options, an
// empty text that cannot be saved, the options folded away for transactions and job sheet
// items, a saved note stored against its record, and a record's notes shown again, a
// changed one written back.
#include "recwin/sticky_note_editor.h"

#include <gtest/gtest.h>

#include "records/raw_fields.h"
#include "recwin/recwin_test_books.h"

namespace {

using posting_records::ShortText;

// Puts an editor on a note owned by the test. The editor works on the note through the pointer it
// is given, so each test declares the note first and closes the editor before the note goes out of
// scope.
class StickyNoteTest : public recwin_test::RecordWindowTest {
 protected:
  CEditNote* Open(StickyNote& note) {
    auto* editor = new CEditNote;
    // A form that cannot be built gives null, which the tests assert against before touching the
    // editor.
    if (!editor->InitForm(kStickyNoteForm, &note, nullptr)) return nullptr;
    ws.RunUntilIdle();
    return editor;
  }
};

TEST_F(StickyNoteTest, ASavedNoteTakesItsTextColourAndOptions) {
  StickyNote note;
  note.table = kNameTable;
  CEditNote* editor = Open(note);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsSet(CEditNote::kYellow));
  EXPECT_TRUE(editor->IsSet(CEditNote::kBuying));
  EXPECT_TRUE(editor->IsSet(CEditNote::kSelling));
  EXPECT_TRUE(editor->GetPane(CEditNote::kBuying)->shown);
  editor->AdjustControls();
  EXPECT_FALSE(editor->valid);  // an empty text cannot be saved
  Type(*editor, CEditNote::kText, "Call before delivery\nGate code 1234");
  Hit(*editor, CEditNote::kGreen);
  EXPECT_FALSE(editor->IsSet(CEditNote::kYellow));
  // The box is cleared first and then hit, so the editor's own handling runs on the new state.
  editor->SetChecked(CEditNote::kBuying, false);
  Hit(*editor, CEditNote::kBuying);
  ASSERT_TRUE(editor->valid);
  // After is called directly: it copies the fields into the note but leaves the window up, hence
  // the CancelAndClose at the end.
  editor->After();
  EXPECT_EQ(note.text, "Call before delivery\nGate code 1234");
  EXPECT_EQ(note.colour, 2);
  // Both options began set; with Buying cleared, only Selling's bit, 2, is left.
  EXPECT_EQ(note.flags, 2);
  editor->CancelAndClose();
}

TEST_F(StickyNoteTest, NotesOnTransactionsAndJobSheetItemsHaveNoDisplayOptions) {
  for (const std::int16_t table : {kTransactionTable, kJobSheetTable}) {
    StickyNote note;
    note.table = table;
    CEditNote* editor = Open(note);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->GetPane(CEditNote::kBuying)->shown) << table;
    EXPECT_FALSE(editor->GetPane(CEditNote::kSelling)->shown) << table;
    editor->CancelAndClose();
  }
}

TEST_F(StickyNoteTest, AStoredNoteNamesItsRecord) {
  StickyNote note;
  note.table = kJobTable;
  note.colour = 3;
  note.text = "Client pays on completion";
  ASSERT_TRUE(StoreStickyNote(note, 42));
  // The record is looked up by its message, and the count of 1 shows that the call stored it
  // exactly once.
  Owned<CRecord> sticky = posting_books::FindByText(kStickiesTable, StickiesFields::Message, note.text);
  ASSERT_EQ(sticky->Selection()->Count(), 1);
  EXPECT_EQ(RawField16(*sticky, StickiesFields::FileNum), kJobTable);
  EXPECT_EQ(RawField32(*sticky, StickiesFields::OwnerSeq), 42u);
  EXPECT_EQ(RawField16(*sticky, StickiesFields::Colour), 3);
  EXPECT_FALSE(StoreStickyNote(note, 0));  // no record to carry it
}

TEST_F(StickyNoteTest, ARecordsNotesShowAndTakeTheirChanges) {
  StickyNote note;
  note.table = kNameTable;
  note.text = "Ring first";
  ASSERT_TRUE(StoreStickyNote(note, 42));
  // The same struct is stored again under another owner. This must add a second record: had it
  // replaced the first, record 42 would have no note to show below.
  note.text = "Another name's note";
  ASSERT_TRUE(StoreStickyNote(note, 43));
  std::string shown;
  std::int32_t count = 0;
  RunAnswering<CEditNote>(
      [&](CEditNote& editor) {
        shown = editor.GetTextString(CEditNote::kText);
        editor.SetTextString(CEditNote::kText, "Ring first, then knock");
        // The default button saves the changed text, which is then looked for in the table.
        editor.HitDefaultButton();
      },
      VK_ESCAPE, [&] { return (count = ShowStickyNotes(kNameTable, 42)) > 0; });
  EXPECT_EQ(count, 1) << "only the record's own notes";
  EXPECT_EQ(shown, "Ring first");
  Owned<CRecord> sticky = posting_books::FindByText(kStickiesTable, StickiesFields::Message, "Ring first, then knock");
  EXPECT_EQ(sticky->Selection()->Count(), 1);
  // No note was stored for 44, so nothing opens and no answer has to be arranged.
  EXPECT_EQ(ShowStickyNotes(kNameTable, 44), 0);
}

}  // namespace
