// Journeys of the Edit menu in an edit field and in a list, the clipboard read back in the
// Clipboard window (Window > Show Clipboard), and Select > Find... in a list.
//
// journey: command 16 "&Undo"
// journey: command 17 "Redo"
// journey: command 18 "Cu&t"
// journey: command 19 "&Copy"
// journey: command 20 "&Paste"
// journey: command 21 "C&lear"
// journey: command 3006 "Select &All"
// journey: command 3007 "&Find..."
// journey: command 22 "Show Clipboard"
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kJournal[] = "New Journal";
constexpr char kClipboard[] = "Clipboard";
constexpr char kText[] = "Stationery for March";

}  // namespace

class EditMenuJourney : public CJourney {
 protected:
  // What the Clipboard window shows, read in it and closed again.
  std::string ClipboardShown() {
    Choose({"Window", "Show Clipboard"});
    if (!WaitForWindow(kClipboard)) return Screen();
    const std::string shown = Joined(kClipboard);
    CloseWindow(kClipboard);
    return shown;
  }
  bool DescriptionShows(const std::string& text) const { return ShowsText(text, kJournal); }
};

// In the journal's description: Select All and Copy put the text on the clipboard; Cut
// takes it out of the field, Undo brings it back and Redo takes it again; Paste puts it
// back; Clear empties the field and leaves the clipboard as it was.
TEST_F(EditMenuJourney, TheEditCommandsWorkInAFieldThroughTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+5");
  ASSERT_TRUE(WaitForWindow(kJournal));
  ClickBeside("Description:", 40, kJournal);
  Type(kText);
  ASSERT_TRUE(DescriptionShows(kText)) << Screen();
  Choose({"Edit", "Select All"});
  Choose({"Edit", "Copy"});
  EXPECT_NE(ClipboardShown().find(kText), std::string::npos) << Screen();

  ClickBeside("Description:", 40, kJournal);
  Choose({"Edit", "Select All"});
  Choose({"Edit", "Cut"});
  EXPECT_FALSE(DescriptionShows(kText)) << Screen();
  Keys("ctrl+z");  // Edit > Undo's key (its item reads "Undo " and the task's name)
  EXPECT_TRUE(DescriptionShows(kText)) << Screen();
  Choose({"Edit", "Redo"});
  EXPECT_FALSE(DescriptionShows(kText)) << Screen();
  Choose({"Edit", "Paste"});
  EXPECT_TRUE(DescriptionShows(kText)) << Screen();
  Choose({"Edit", "Select All"});
  Choose({"Edit", "Clear"});
  EXPECT_FALSE(DescriptionShows(kText)) << Screen();
  EXPECT_NE(ClipboardShown().find(kText), std::string::npos) << Screen();

  Keys("Escape");
  if (Shows("Brantovale")) Answer("Don't Save");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// In the Names list: Find... narrows it to the names found; Select All and Copy put the
// rows shown on the clipboard as text.
TEST_F(EditMenuJourney, FindSelectAllAndCopyInAList) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names"));
  Choose({"Select", "Find..."});
  ASSERT_TRUE(WaitForWindow("Find")) << Screen();
  ClickField("Find");
  Type("ALP");
  Keys("Return");
  ASSERT_TRUE(WaitUntilGone("Find")) << Screen();
  EXPECT_TRUE(ShowsText("ALPINE", "Names")) << Screen();
  EXPECT_FALSE(ShowsText("BAYSIDE", "Names")) << Screen();
  Click("ALPINE", "Names");
  Choose({"Edit", "Select All"});
  Choose({"Edit", "Copy"});
  const std::string clipboard = ClipboardShown();
  EXPECT_NE(clipboard.find("Alpine Hardware Ltd"), std::string::npos) << clipboard;
  EXPECT_EQ(clipboard.find("Bayside"), std::string::npos) << clipboard;
  ASSERT_NO_FATAL_FAILURE(Exit());
}
