// Journeys of File > New > Analysis...: an analysis made from the New Analysis dialog, its
// arrangement changed in its window, its settings changed in the dialog Do Analysis…
// shows, and run to the preview.
//
// journey: command 12608 "&Analysis..."
#include "journeys/journey.h"

class AnalysisJourney : public CJourney {
 protected:
  // The previews of the analysis (their titles begin with its name and the time).
  std::vector<std::string> Previews() {
    std::vector<std::string> previews;
    for (const std::string& title : Titles())
      if (title.rfind("Untitled Analysis @ ", 0) == 0) previews.push_back(title);
    return previews;
  }
};

TEST_F(AnalysisJourney, ANewAnalysisRunsThroughItsSettingsToThePreview) {
  const std::string settings = "Settings for “Untitled Analysis”";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Analysis..."});
  ASSERT_TRUE(WaitForWindow("New Analysis")) << Screen();
  Click("Name", "New Analysis");
  Click("New", "New Analysis");
  ASSERT_TRUE(WaitForWindow("Untitled Analysis")) << Screen();
  EXPECT_TRUE(ShowsText("9 Names in file to analyse")) << Screen();
  Click("List");

  // Do Analysis… asks for the settings first; Cancel runs nothing.
  Click("Do Analysis…");
  ASSERT_TRUE(WaitForWindow(settings)) << Screen();
  EXPECT_TRUE(ShowsText("Jan:2024/25", settings)) << "the period range: " << Screen();
  Click("Cancel", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  EXPECT_TRUE(Previews().empty()) << Screen();

  // A range of dates in place of the periods, run to the preview.
  Click("Do Analysis…");
  ASSERT_TRUE(WaitForWindow(settings)) << Screen();
  Click("Dates", settings);
  ASSERT_TRUE(ShowsText("From:", settings)) << "the date fields: " << Screen();
  // Each date field opens its calendar below it: Tab moves on to the next field.
  ClickField(settings, 0);
  Keys("ctrl+a");
  Type("12/01/24");
  Keys("Tab ctrl+a");
  Type("01/15/25");
  Keys("Tab");
  Click("Analyse", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  const std::vector<std::string> previews = Previews();
  ASSERT_EQ(previews.size(), 1u) << Screen();
  CloseWindow(previews[0]);

  // The next run starts from the interval of the last.
  Click("Do Analysis…", "Untitled Analysis");
  ASSERT_TRUE(WaitForWindow(settings)) << Screen();
  EXPECT_TRUE(ShowsText("12/01/24", settings)) << Screen();
  Keys("Tab");  // the calendar of the first date covers the second
  EXPECT_TRUE(ShowsText("01/15/25", settings)) << Screen();
  EXPECT_FALSE(ShowsText("Jan:2024/25", settings)) << "the period menus still show: " << Screen();
  Keys("Tab");  // back to the first, whose calendar leaves Cancel in view
  Click("Cancel", settings);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
