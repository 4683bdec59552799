// A note of a job shows, as a foreign note, beside a new job sheet item when the job's code
// is typed into it: only a Drill button shows on it (no Edit or Delete), and Drill opens
// the job's own window, where the note is the job's own again.
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kJobTitle[] = "Alpine store fit-out";

class StickyNoteDrillJourney : public CJourney {};

TEST_F(StickyNoteDrillJourney, AJobsNoteBesideAJobSheetItemDrillsToTheJob) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  // The job's note, added in its window and saved with it.
  Choose({"Show", "Jobs"});
  ASSERT_TRUE(WaitForWindow("Jobs")) << Screen();
  Click("All Jobs", "Jobs");
  DoubleClick(kJobTitle, "Jobs");
  const std::string job = FrontTitle();
  ASSERT_NE(job, "Jobs") << Screen();
  Click("Add Note", job);
  ASSERT_TRUE(WaitForWindow("Sticky Note")) << Screen();
  Type("Crane on site Tuesday");
  Click("Save Note", "Sticky Note");
  ASSERT_TRUE(WaitUntilGone("Sticky Note")) << Screen();
  CloseWindow(job);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  Answer("Save");
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  CloseWindow("Jobs");

  // A new job sheet item for the job: the job's note shows beside it with Drill only.
  Choose({"Show", "Job Sheet Items"});
  Keys("ctrl+n");
  const std::string item = FrontTitle();
  const std::string notes = "Notes: " + item;
  Type("ALPFIT");
  Keys("Tab");
  ASSERT_TRUE(WaitForWindow(notes)) << "the job's note does not show beside the item\n" << Screen();
  ASSERT_TRUE(ShowsText("Crane on site Tuesday", notes)) << Joined(notes);
  Click("Crane on site Tuesday", notes);  // the pointer on the note shows its buttons
  ASSERT_TRUE(ShowsText("Drill", notes)) << Joined(notes);
  EXPECT_FALSE(ShowsText("Edit", notes)) << "a foreign note is not edited here: " << Joined(notes);
  EXPECT_FALSE(ShowsText("Delete", notes)) << Joined(notes);
  Click("Drill", notes);
  ASSERT_TRUE(WaitForWindow(job)) << "Drill did not open the job\n" << Screen();
  const std::string jobNotes = "Notes: " + job;
  ASSERT_TRUE(WaitForWindow(jobNotes)) << Screen();
  Click("Crane on site Tuesday", jobNotes);
  EXPECT_TRUE(ShowsText("Edit", jobNotes)) << "the job's own note: " << Joined(jobNotes);
  CloseWindow(job);
  ASSERT_TRUE(WaitUntilGone(job)) << Screen();
  Click("Cancel", item);
  ASSERT_TRUE(WaitUntilGone(item)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
}

}  // namespace
