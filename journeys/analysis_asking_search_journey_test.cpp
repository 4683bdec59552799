// Journeys of an analysis that asks for its search value: Ask for Search Code… sets up the
// search in the Setup Search window, Do Analysis… asks for the value in the Analysis
// Criterion window and counts what it finds, and Fewer Options and More Options swap the
// full and the simple settings dialog, the choice kept for the next run; run to the preview.
#include "journeys/journey.h"

namespace {

const char kWindow[] = "Untitled Analysis";
const char kSettings[] = "Settings for “Untitled Analysis”";

}  // namespace

class AnalysisAskingSearchJourney : public CJourney {
 protected:
  // Search… in the settings, the value asked typed over the last one.
  void SearchAgainFor(const std::string& value) {
    Click("Search…", kSettings);
    ASSERT_TRUE(WaitForWindow("Analysis Criterion")) << Screen();
    Keys("ctrl+a BackSpace");
    Type(value);
    Click("OK", "Analysis Criterion");
    ASSERT_TRUE(WaitUntilGone("Analysis Criterion")) << Screen();
  }
  std::vector<std::string> Previews() {
    std::vector<std::string> previews;
    for (const std::string& title : Titles())
      if (title.rfind("Untitled Analysis @ ", 0) == 0) previews.push_back(title);
    return previews;
  }
};

TEST_F(AnalysisAskingSearchJourney, TheValueAskedPicksTheRecordsAndTheSimpleDialogRunsThem) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Analysis..."});
  ASSERT_TRUE(WaitForWindow("New Analysis")) << Screen();
  Click("Name", "New Analysis");
  Click("New", "New Analysis");
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  Click("List", kWindow);

  // Ask for Search Code… opens Setup Search at once: the field, its comparison, the prompt.
  Click("Ask for Search Code…", kWindow);
  ASSERT_TRUE(WaitForWindow("Setup Search")) << Screen();
  EXPECT_TRUE(ShowsText("=", "Setup Search")) << Joined("Setup Search");
  Click("SequenceNumber", "Setup Search");  // the first field of names, its menu opened
  Click("Code");
  ASSERT_TRUE(ShowsText("Code", "Setup Search")) << Screen();
  ClickField("Setup Search", 0);
  Type("Which customer?");
  Click("OK", "Setup Search");
  ASSERT_TRUE(WaitUntilGone("Setup Search")) << Screen();

  // Do Analysis… asks the value before the settings show what it finds.
  Click("Do Analysis…", kWindow);
  ASSERT_TRUE(WaitForWindow("Analysis Criterion")) << Screen();
  EXPECT_TRUE(ShowsText("Which customer?", "Analysis Criterion")) << Joined("Analysis Criterion");
  EXPECT_TRUE(ShowsText("Analyse Names whose Code = ?", "Analysis Criterion")) << Joined("Analysis Criterion");
  Type("EDGE");
  Click("OK", "Analysis Criterion");
  ASSERT_TRUE(WaitForWindow(kSettings)) << Screen();
  EXPECT_TRUE(ShowsText("1 records found to analyse", kSettings)) << Joined(kSettings);

  // Search… asks again: a value no name has finds none.
  ASSERT_NO_FATAL_FAILURE(SearchAgainFor("NOBODY"));
  EXPECT_TRUE(ShowsText("0 records found to analyse", kSettings)) << Joined(kSettings);
  ASSERT_NO_FATAL_FAILURE(SearchAgainFor("EDGE"));

  // Fewer Options: the simple dialog on the same analysis, which runs it to the preview.
  Click("Fewer Options", kSettings);
  ASSERT_TRUE(WaitForWindow(kSettings)) << Screen();
  ASSERT_TRUE(ShowsText("More Options", kSettings)) << Joined(kSettings);
  EXPECT_TRUE(ShowsText("1 records found to analyse", kSettings)) << Joined(kSettings);
  Click("Year to Date", kSettings);
  Click("Analyse", kSettings);
  ASSERT_TRUE(WaitUntilGone(kSettings)) << Screen();
  const std::vector<std::string> previews = Previews();
  ASSERT_EQ(previews.size(), 1u) << Screen();
  CloseWindow(previews[0]);

  // The next run keeps the simple dialog and the value asked; More Options goes back.
  Click("Do Analysis…", kWindow);
  ASSERT_TRUE(WaitForWindow(kSettings)) << Screen();
  ASSERT_TRUE(ShowsText("More Options", kSettings)) << "the simple dialog is kept: " << Joined(kSettings);
  EXPECT_FALSE(Shows("Analysis Criterion")) << "asked once in this window";
  Click("More Options", kSettings);
  ASSERT_TRUE(WaitForWindow(kSettings)) << Screen();
  ASSERT_TRUE(ShowsText("Fewer Options", kSettings)) << Joined(kSettings);
  Click("Cancel", kSettings);
  ASSERT_TRUE(WaitUntilGone(kSettings)) << Screen();
  EXPECT_TRUE(Previews().empty()) << "Cancel runs nothing: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
