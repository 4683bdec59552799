// A sticky note added to a job in its window shows beside the job, again when the job is
// opened once more, and is changed there through its Edit button; the books keep the note
// as changed. F4 puts the notes away, the job staying. A note's buttons show only while the
// pointer is on it.
//
// journey: command 6951 "F4"
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kJob[] = "Alpine store fit-out";

class StickyNotesJourney : public CJourney {
 protected:
  // On the sample, Show > Jobs, the job opened from All Jobs and a note added with its Add
  // Note button: the note shows in the notes beside the job.
  void AddNoteToTheJob(const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Show", "Jobs"});
    ASSERT_TRUE(WaitForWindow("Jobs")) << Screen();
    Click("All Jobs", "Jobs");
    DoubleClick(kJob, "Jobs");
    job = FrontTitle();
    ASSERT_NE(job, "Jobs") << Screen();
    notes = "Notes: " + job;
    EXPECT_FALSE(Shows(notes)) << "the job had a note already";
    Click("Add Note", job);
    ASSERT_TRUE(WaitForWindow("Sticky Note")) << Screen();
    Type(text);
    Click("Save Note", "Sticky Note");
    ASSERT_TRUE(WaitUntilGone("Sticky Note")) << Screen();
    ASSERT_TRUE(WaitForWindow(notes)) << Screen();
    EXPECT_TRUE(ShowsText(text, notes)) << Joined(notes);
  }
  std::string job, notes;
};

TEST_F(StickyNotesJourney, ANoteAddedToAJobShowsBesideItWhenReopenedAndCanBeEdited) {
  ASSERT_NO_FATAL_FAILURE(AddNoteToTheJob("Ring Mel before delivery"));
  CloseWindow(job);
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  EXPECT_FALSE(Shows(notes)) << "the notes stayed without their job";

  DoubleClick(kJob, "Jobs");
  ASSERT_TRUE(WaitForWindow(job)) << Screen();
  ASSERT_TRUE(WaitForWindow(notes)) << "the note does not show beside the job reopened\n" << Screen();
  const Rect jobPlace = WindowRect(job), notesPlace = WindowRect(notes);
  EXPECT_GE(notesPlace.left, jobPlace.right) << "the notes are not beside the job";
  EXPECT_EQ(notesPlace.top, jobPlace.top);
  EXPECT_TRUE(ShowsText("Ring Mel before delivery", notes)) << Joined(notes);
  Click("Ring Mel before delivery", notes);  // the pointer on the note shows its buttons
  Click("Edit", notes);
  ASSERT_TRUE(WaitForWindow("Sticky Note")) << Screen();
  Keys("ctrl+a");
  Type("Ring Mel on Monday");
  Click("Save Note", "Sticky Note");
  ASSERT_TRUE(WaitUntilGone("Sticky Note")) << Screen();
  EXPECT_TRUE(ShowsText("Ring Mel on Monday", notes)) << Joined(notes);
  CloseWindow(job);
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));

  ExpectSoundBooks();
  EXPECT_EQ(Shell({"=Find(\"Stickies.Message\", \"FileNum = 15\", 5, \",\")"}),
            std::vector<std::string>{"Ring Mel on Monday"});
}

TEST_F(StickyNotesJourney, F4PutsTheNotesAwayAndTheJobStays) {
  ASSERT_NO_FATAL_FAILURE(AddNoteToTheJob("Gate code 4411"));
  Keys("F4");
  EXPECT_TRUE(WaitUntilGone(notes)) << Screen();
  EXPECT_TRUE(Shows(job)) << Screen();
  CloseWindow(job);
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(Shell({"=Find(\"Stickies.Message\", \"FileNum = 15\", 5, \",\")"}),
            std::vector<std::string>{"Gate code 4411"});
}

// A note's Edit and Delete buttons show while the pointer is on it and go once it has left
// the notes for the job's window, which no move over the notes tells them.
TEST_F(StickyNotesJourney, ANotesButtonsGoOnceThePointerHasLeftIt) {
  ASSERT_NO_FATAL_FAILURE(AddNoteToTheJob("Deliver after ten"));
  Click("Deliver after ten", notes);
  ASSERT_TRUE(ShowsText("Edit", notes)) << Joined(notes);
  Wheel("Add Note", 0, job);  // the pointer carried onto the job's window
  Wait(200);
  EXPECT_FALSE(ShowsText("Edit", notes)) << Joined(notes);
  EXPECT_FALSE(ShowsText("Delete", notes)) << Joined(notes);
  EXPECT_TRUE(ShowsText("Deliver after ten", notes)) << Joined(notes);
  CloseWindow(job);
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
}

// Delete on a note asks first; the last note deleted takes its window with it.
TEST_F(StickyNotesJourney, TheLastNoteDeletedTakesItsWindowAway) {
  ASSERT_NO_FATAL_FAILURE(AddNoteToTheJob("Keys at reception"));
  Click("Keys at reception", notes);  // the pointer on the note shows its buttons
  Click("Delete", notes);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Delete note?", "Brantovale")) << Screen();
  Answer("Delete");
  EXPECT_TRUE(WaitUntilGone(notes)) << Screen();
  CloseWindow(job);
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::vector<std::string> left = Shell({"=Find(\"Stickies.Message\", \"FileNum = 15\", 5, \",\")"});
  EXPECT_TRUE(left.empty() || left == std::vector<std::string>{""}) << "a note stayed: " << left[0];
}

}  // namespace
