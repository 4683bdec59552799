// The sticky note editor on the headless host: a new note's colour and display options, an
// empty text that cannot be saved, and the options folded away for transactions and job
// sheet items.
#include "dialogs/sticky_note_editor.h"

#include <gtest/gtest.h>

#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

namespace {

using posting_records::ShortText;

class StickyNoteTest : public recwin_test::RecordWindowTest {
 protected:
  CEditNote* Open(StickyNote& note) {
    auto* editor = new CEditNote;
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
  editor->SetChecked(CEditNote::kBuying, false);
  Hit(*editor, CEditNote::kBuying);
  ASSERT_TRUE(editor->valid);
  editor->After();
  EXPECT_EQ(note.text, "Call before delivery\nGate code 1234");
  EXPECT_EQ(note.colour, 2);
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

}  // namespace
