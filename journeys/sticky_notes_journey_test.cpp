// A sticky note added to a job in its window shows beside the job and is stored with the job
// when the job is saved (closing the job asks), not before: a job closed without saving
// leaves no note. Saved, the note shows again when the job is opened once more, and is
// changed there through its Edit button; the books keep the note as changed. F4 puts the
// notes away, the job staying. A note's buttons show only while the pointer is on it.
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
  // Closes the job by its close box, answering the question about saving it.
  void CloseJob(const std::string& answer) {
    CloseWindow(job);
    ASSERT_TRUE(WaitForWindow("Brantovale")) << "closing a job with a new note asks\n" << Screen();
    EXPECT_TRUE(ShowsText("Do you want to save the changes", "Brantovale", true)) << Screen();
    Answer(answer);
    ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  }
  std::vector<std::string> StoredJobNotes() const {
    const std::vector<std::string> found = Shell({"=Find(\"Stickies.Message\", \"FileNum = 15\", 5, \",\")"});
    return found == std::vector<std::string>{""} ? std::vector<std::string>{} : found;
  }
  std::string job, notes;
};

TEST_F(StickyNotesJourney, ANoteAddedToAJobShowsBesideItWhenReopenedAndCanBeEdited) {
  ASSERT_NO_FATAL_FAILURE(AddNoteToTheJob("Ring Mel before delivery"));
  ASSERT_NO_FATAL_FAILURE(CloseJob("Save"));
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
  EXPECT_EQ(StoredJobNotes(), std::vector<std::string>{"Ring Mel on Monday"});
}

TEST_F(StickyNotesJourney, ANoteOfAJobClosedWithoutSavingIsNotStored) {
  ASSERT_NO_FATAL_FAILURE(AddNoteToTheJob("Not to be kept"));
  ASSERT_NO_FATAL_FAILURE(CloseJob("Don't Save"));
  EXPECT_FALSE(Shows(notes)) << Screen();
  DoubleClick(kJob, "Jobs");
  ASSERT_TRUE(WaitForWindow(job)) << Screen();
  EXPECT_FALSE(Shows(notes)) << "a note of a job not saved shows";
  CloseWindow(job);
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_TRUE(StoredJobNotes().empty());
}

// A note added to a new invoice before it is saved is stored with the invoice when OK saves it.
TEST_F(StickyNotesJourney, ANoteOfANewInvoiceIsStoredWithTheInvoice) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string invoice = "New Sales Invoice";
  ASSERT_NO_FATAL_FAILURE(NewTransaction("Sales Invoices", invoice));
  Type("ALPINE");
  Keys("Tab");
  Click("Add Note", invoice);
  ASSERT_TRUE(WaitForWindow("Sticky Note")) << Screen();
  Type("Deliver to the back door");
  Click("Save Note", "Sticky Note");
  ASSERT_TRUE(WaitUntilGone("Sticky Note")) << Screen();
  ASSERT_TRUE(WaitForWindow("Notes: " + invoice)) << Screen();
  Click("Add Line", invoice);
  Type("4000");
  Keys("Tab Tab");
  Type("100");
  Keys("Tab");
  Click("OK", invoice);
  // The sample's Alpine Hardware is over its credit limit already.
  ASSERT_TRUE(ShowsText("Put invoice on hold?", "Brantovale")) << Screen();
  Answer("Don't Hold");
  ASSERT_TRUE(WaitUntilGone(invoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(Shell({"=Find(\"Stickies.Message\", \"FileNum = 5\", 5, \",\")"}),
            std::vector<std::string>{"Deliver to the back door"});
  // Stored on the invoice saved: Alpine's, of 115.00.
  const std::vector<std::string> owner = Shell({"=Find(\"Stickies.OwnerSeq\", \"FileNum = 5\", 5, \",\")"});
  ASSERT_EQ(owner.size(), 1u);
  const std::string invoiceOf = "\"SequenceNumber = " + owner[0] + "\", 5, \",\")";
  EXPECT_EQ(Shell({"=Find(\"Transaction.NameCode\", " + invoiceOf, "=Find(\"Transaction.Gross\", " + invoiceOf}),
            (std::vector<std::string>{"ALPINE", "115"}));
}

TEST_F(StickyNotesJourney, F4PutsTheNotesAwayAndTheJobStays) {
  ASSERT_NO_FATAL_FAILURE(AddNoteToTheJob("Gate code 4411"));
  Keys("F4");
  EXPECT_TRUE(WaitUntilGone(notes)) << Screen();
  EXPECT_TRUE(Shows(job)) << Screen();
  // Put away before the job is saved, the note is still stored with it.
  ASSERT_NO_FATAL_FAILURE(CloseJob("Save"));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(StoredJobNotes(), std::vector<std::string>{"Gate code 4411"});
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
  ASSERT_NO_FATAL_FAILURE(CloseJob("Save"));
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
  ASSERT_NO_FATAL_FAILURE(CloseJob("Save"));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_TRUE(StoredJobNotes().empty()) << "a note stayed: " << StoredJobNotes()[0];
}

}  // namespace
