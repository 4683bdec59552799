// A sticky note added to a job in its window shows beside the job, again when the job is
// opened once more, and is changed there through its Edit button; the books keep the note
// as changed.
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

using StickyNotesJourney = CJourney;

constexpr char kJob[] = "Alpine store fit-out";

TEST_F(StickyNotesJourney, ANoteAddedToAJobShowsBesideItWhenReopenedAndCanBeEdited) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Jobs"});
  ASSERT_TRUE(WaitForWindow("Jobs")) << Screen();
  Click("All Jobs", "Jobs");
  DoubleClick(kJob, "Jobs");
  const std::string job = FrontTitle();
  ASSERT_NE(job, "Jobs") << Screen();
  const std::string notes = "Notes: " + job;
  EXPECT_FALSE(Shows(notes)) << "the job had a note already";

  Click("Add Note", job);
  ASSERT_TRUE(WaitForWindow("Sticky Note")) << Screen();
  Type("Ring Mel before delivery");
  Click("Save Note", "Sticky Note");
  ASSERT_TRUE(WaitUntilGone("Sticky Note")) << Screen();
  ASSERT_TRUE(WaitForWindow(notes)) << Screen();
  EXPECT_TRUE(ShowsText("Ring Mel before delivery", notes)) << Joined(notes);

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

}  // namespace
