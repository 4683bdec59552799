// The note window's parts that need no display: the wrapping of a note's text and the
// ten notes a window holds, each stored note once. On the headless host over the sample: a
// name's note shown in a job's window offers only Drill, which opens the name's window; a
// note added to a job waits unsaved and is stored when the job is saved.
#include "dialogs/sticky_note_window.h"

#include <gtest/gtest.h>

#include "dialogs/file_list.h"
#include "recwin/job_window.h"
#include "recwin/name_window.h"
#include "dialogs/record_window.h"
#include "dialogs/recwin_test_books.h"

namespace {

// One unit a byte: a line of width w holds w bytes.
std::int32_t Bytes(const std::string& line, void*) { return std::int32_t(line.size()); }

TEST(StickyNoteWrapTest, LinesBreakAtSpacesWithinTheWidth) {
  const struct {
    const char* text;
    std::int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"Ring Mel", 10, {"Ring Mel"}},
      {"Ring Mel before delivery", 10, {"Ring Mel", "before", "delivery"}},
      {"one\ntwo three", 20, {"one", "two three"}},
      {"one\r\n\r\ntwo", 20, {"one", "", "two"}},
      {"abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}},
      {"caf\xC3\xA9\xC3\xA9", 5, {"caf\xC3\xA9", "\xC3\xA9"}},  // never inside a character
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width, &Bytes, nullptr), c.lines) << c.text;
}

TEST(StickyNoteWindowTest, HoldsTenNotesAndEachStoredNoteOnce) {
  CStickyNote notes;
  StoredStickyNote stored;
  stored.slot = 4;
  EXPECT_TRUE(notes.AddNote(stored));
  EXPECT_FALSE(notes.AddNote(stored)) << "a stored note twice";
  for (std::int32_t slot = 5; slot < 14; ++slot) {
    stored.slot = slot;
    EXPECT_TRUE(notes.AddNote(stored)) << slot;
  }
  stored.slot = 14;
  EXPECT_FALSE(notes.AddNote(stored)) << "an eleventh note";
  EXPECT_EQ(notes.entries.size(), CStickyNote::kMostNotes);
  notes.ClearNotes();
  EXPECT_TRUE(notes.entries.empty());
}

class StickyNoteOwnerTest : public recwin_test::RecordWindowTest {
 protected:
  CJobForm* OpenFirstJob() {
    auto* job = new CJobForm;
    if (!recwin_test::OpenOn(*job, kJobForm, FirstOf(kJobTable, JobFields::Code, 1))) return nullptr;
    ws.RunUntilIdle();
    return job;
  }
};

TEST_F(StickyNoteOwnerTest, ANameNoteInAJobWindowOffersOnlyDrillWhichOpensTheName) {
  CSelection* names = FirstOf(kNameTable, NameFields::Code, 1);
  const std::uint32_t name = names->CurrentSequenceNumber();
  names->Dispose();
  StickyNote note;
  note.table = kNameTable;
  note.text = "Call before delivery";
  ASSERT_GE(StoreStickyNote(note, name), 0);
  CJobForm* job = OpenFirstJob();
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(FindOpenFormWindow(kNameForm), nullptr);
  ShowStickyNotes(*job, kNameTable, name);
  CStickyNote* notes = job->noteWindow;
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->entries.size(), 1u);
  EXPECT_FALSE(notes->OwnNote(0));
  notes->pane->hotNote = 0;
  EXPECT_FALSE(notes->pane->ButtonRect(CNotePane::kDrill).IsEmpty());
  EXPECT_TRUE(notes->pane->ButtonRect(CNotePane::kEdit).IsEmpty()) << "another record's note is not edited here";
  EXPECT_TRUE(notes->pane->ButtonRect(CNotePane::kDelete).IsEmpty());
  notes->OpenOwner(0);
  ws.RunUntilIdle();
  CForm* opened = FindOpenFormWindow(kNameForm);
  ASSERT_NE(opened, nullptr) << "Drill opened no name window";
  auto* nameWindow = dynamic_cast<CRForm*>(opened);
  ASSERT_NE(nameWindow, nullptr);
  EXPECT_EQ(nameWindow->selection->CurrentSequenceNumber(), name);
  opened->Close(false);
  job->Close(false);
  ws.RunUntilIdle();
}

TEST_F(StickyNoteOwnerTest, ANewNoteIsStoredWhenItsRecordIsSavedAndNotBefore) {
  CJobForm* job = OpenFirstJob();
  ASSERT_NE(job, nullptr);
  const std::uint32_t owner = job->selection->CurrentSequenceNumber();
  StoredStickyNote added;
  added.note.table = kJobTable;
  added.note.text = "Gate code 4411";
  added.owner = owner;
  ShowNewStickyNote(*job, added);
  ASSERT_NE(job->noteWindow, nullptr);
  EXPECT_TRUE(job->noteWindow->HoldsUnsavedNotes());
  EXPECT_TRUE(StickyNotesOf(kJobTable, owner).empty()) << "stored before the job was saved";
  EXPECT_FALSE(job->noteWindow->Close(false)) << "closed with a note waiting";
  ASSERT_NE(job->noteWindow, nullptr);
  job->recordWritten = true;  // as the window's save leaves it
  job->StoreNewStickyNotes();
  const std::vector<StoredStickyNote> stored = StickyNotesOf(kJobTable, owner);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].note.text, "Gate code 4411");
  EXPECT_FALSE(job->noteWindow->HoldsUnsavedNotes());
  EXPECT_EQ(job->noteWindow->entries[0].slot, stored[0].slot);
  job->Close(false);
  ws.RunUntilIdle();
}

}  // namespace
