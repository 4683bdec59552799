// Journeys of File > New > Analysis...: an analysis made from the New Analysis dialog, its
// arrangement changed in its window, its settings changed in the dialog Do Analysis…
// shows, saved, opened again with File > Open..., and run to the preview.
//
// journey: command 12608 "&Analysis..."
#include <filesystem>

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
  // The Calculation window that shows now: its expression replaced by text, then OK.
  void AnswerCalculation(const std::string& text) {
    ASSERT_TRUE(WaitForWindow("Calculation")) << Screen();
    Keys("ctrl+a BackSpace");
    if (!text.empty()) Type(text);
    Click("OK", "Calculation");
    ASSERT_TRUE(WaitUntilGone("Calculation")) << Screen();
  }
  // The sample open, File > New > Analysis... of the names.
  void NewAnalysisOfNames() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"File", "New", "Analysis..."});
    ASSERT_TRUE(WaitForWindow("New Analysis")) << Screen();
    Click("Name", "New Analysis");
    Click("New", "New Analysis");
  }
};

TEST_F(AnalysisJourney, ANewAnalysisRunsThroughItsSettingsToThePreview) {
  const std::string settings = "Settings for “Untitled Analysis”";
  ASSERT_NO_FATAL_FAILURE(NewAnalysisOfNames());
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

// The analysis's own settings, each in its window: a level made a calculated value, a
// line filter, the help text, the page setup and the report settings; then saved and run
// to the preview.
TEST_F(AnalysisJourney, ItsOwnSettingsChangeInTheirWindowsBeforeItRuns) {
  const std::string window = "Untitled Analysis";
  ASSERT_NO_FATAL_FAILURE(NewAnalysisOfNames());
  ASSERT_TRUE(WaitForWindow(window)) << Screen();

  // Level 1's field box (below its title, which reads the same) offers a calculated value.
  Click("Code", window, 1);
  Click("Calculated value...");
  ASSERT_NO_FATAL_FAILURE(AnswerCalculation("Left(Code, 1)"));
  EXPECT_TRUE(ShowsText("Left(Code, 1)", window)) << Joined(window);

  // Filter opens its expression at once; an emptied one turns Filter off again.
  Click("Filter", window);
  ASSERT_NO_FATAL_FAILURE(AnswerCalculation(""));
  // Off again, the next click turns it on and opens the expression once more.
  Click("Filter", window);
  ASSERT_NO_FATAL_FAILURE(AnswerCalculation("Detail.Gross > 0"));

  Click("Set Help Text…", window);
  ASSERT_TRUE(WaitForWindow("Help Message")) << Screen();
  Type("Names by their initial");
  Click("OK", "Help Message");
  ASSERT_TRUE(WaitUntilGone("Help Message"));
  // Shown again, the help text is the one typed.
  Choose({"Edit", "Report Editor", "Set Help Text..."});
  ASSERT_TRUE(WaitForWindow("Help Message")) << Screen();
  EXPECT_TRUE(ShowsText("Names by their initial", "Help Message")) << Joined("Help Message");
  Click("Cancel", "Help Message");
  ASSERT_TRUE(WaitUntilGone("Help Message"));

  Click("Page Setup…", window);
  ASSERT_TRUE(WaitForWindow("Page Setup")) << Screen();
  Click("Landscape", "Page Setup");
  Click("OK", "Page Setup");
  ASSERT_TRUE(WaitUntilGone("Page Setup"));

  Choose({"Edit", "Report Editor", "Settings..."});
  ASSERT_TRUE(WaitForWindow("Report Prefs")) << Screen();
  Click("Cancel", "Report Prefs");
  ASSERT_TRUE(WaitUntilGone("Report Prefs"));

  const std::string file = DataFolder() + "/Names by Initial.adf_";
  Keys("ctrl+s");
  AnswerFileDialog("Save Analysis As:", file);
  ASSERT_TRUE(WaitForWindow("Names by Initial")) << Screen();
  EXPECT_TRUE(std::filesystem::exists(file));

  // Closed, File > Open... opens it again for editing, with what was saved.
  CloseWindow("Names by Initial");
  ASSERT_TRUE(WaitUntilGone("Names by Initial")) << Screen();
  Choose({"File", "Open..."});
  AnswerFileDialog("Open", file);
  ASSERT_TRUE(WaitForWindow("Names by Initial")) << Screen();
  EXPECT_TRUE(ShowsText("Left(Code, 1)", "Names by Initial")) << Joined("Names by Initial");
  Choose({"Edit", "Report Editor", "Set Help Text..."});
  ASSERT_TRUE(WaitForWindow("Help Message")) << Screen();
  EXPECT_TRUE(ShowsText("Names by their initial", "Help Message")) << Joined("Help Message");
  Click("Cancel", "Help Message");
  ASSERT_TRUE(WaitUntilGone("Help Message"));

  const std::string settings = "Settings for “Names by Initial”";
  Click("Do Analysis…", "Names by Initial");
  ASSERT_TRUE(WaitForWindow(settings)) << Screen();
  Click("Analyse", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  bool previewed = false;
  for (const std::string& title : Titles()) previewed |= title.rfind("Names by Initial @ ", 0) == 0;
  EXPECT_TRUE(previewed) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
