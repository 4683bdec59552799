// Journeys of the report designer: a new report made with the mouse and saved; a report
// signed from the designer, saved into the custom Reports folder first.
//
// journey: command 12601 "&Report"
#include "journeys/journey.h"

#include <filesystem>
#include <regex>

class ReportDesignerJourney : public CJourney {};

// File > New > Report opens the designer; a double-click on the slot under COL1 beside part
// 001 makes a cell there and opens its settings; the cell then shows in the grid. A
// double-click on the column in the ruler opens the column's settings, one on the part in
// the bar the part's. Ctrl+S saves the report to the file named.
TEST_F(ReportDesignerJourney, CellsColumnsAndPartsAreReachedWithTheMouse) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  std::optional<DrawnText> column, part;
  for (const DrawnText& t : DrawnTexts("Untitled Report")) {
    if (t.text == "COL1") column = t;
    if (t.text == "001") part = t;
  }
  ASSERT_TRUE(column && part) << Joined("Untitled Report");
  // The slot: under the column's caption in the ruler, level with the part's number.
  ClickAt({(column->rect.left + column->rect.right) / 2, (part->rect.top + part->rect.bottom) / 2}, 2);
  ASSERT_TRUE(WaitForWindow("Cell")) << "a double-click on the slot opened no cell";
  Type("Sales");
  Click("OK", "Cell");
  ASSERT_TRUE(WaitUntilGone("Cell"));
  const std::string changed = "Untitled Report •";
  ASSERT_TRUE(Shows(changed)) << Screen();
  EXPECT_TRUE(ShowsText("Sales", changed)) << "the new cell's ident: " << Joined(changed);

  DoubleClick("COL1", changed);
  EXPECT_EQ(FrontTitle(), "Column Settings");
  Keys("Escape");
  DoubleClick("Heading", changed);
  EXPECT_EQ(FrontTitle(), "Part Settings");
  Keys("Escape");
  ASSERT_EQ(FrontTitle(), changed);

  const std::string file = DataFolder() + "/Sales Report.crep";
  Keys("ctrl+s");
  AnswerFileDialog("Save Report As:", file);
  EXPECT_EQ(FrontTitle(), "Sales Report.crep");
  EXPECT_TRUE(std::filesystem::exists(file));
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// File > Print... in the designer runs the report as it stands; the divider dragged to the
// right widens the part bar until it has room for the time each part took in that run.
TEST_F(ReportDesignerJourney, ATrialRunLeavesEachPartsTimeInTheWidenedBar) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  Choose({"File", "Print..."});
  const std::string settings = "Settings for \"Untitled Report\"";
  ASSERT_TRUE(WaitForWindow(settings)) << Screen();
  Click("Print One", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  for (const std::string& title : Titles())
    if (title.rfind("Untitled Report @ ", 0) == 0) CloseWindow(title);
  const std::string changed = "Untitled Report \xE2\x80\xA2";
  ASSERT_TRUE(Shows(changed)) << Screen();
  const auto badge = [&] {
    for (const DrawnText& t : DrawnTexts(changed))
      if (std::regex_match(t.text, std::regex(R"(\d+\.\dms)"))) return true;
    return false;
  };
  EXPECT_FALSE(badge()) << "the narrow bar has no room for the times";
  std::optional<DrawnText> column;
  for (const DrawnText& t : DrawnTexts(changed))
    if (t.text == "COL1") column = t;
  ASSERT_TRUE(column) << Joined(changed);
  // The divider stands left of the ruler, level with it.
  DragAt({column->rect.left - 4, (column->rect.top + column->rect.bottom) / 2}, {340, 0});
  EXPECT_TRUE(badge()) << Joined(changed);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// File > Signing... over an untitled report on the protected sample offers to save it among
// the custom reports; saved there and then changed, Signing... asks to save the changes and
// then opens the Signing window on the report.
TEST_F(ReportDesignerJourney, SigningAReportSavesItIntoTheCustomReportsFirst) {
  const std::string file = DataFolder() + "/Brantovale Custom Plug-Ins/Reports/Signed Figures.crep";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ProtectSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report")) << Screen();

  Choose({"File", "Signing..."});
  ASSERT_TRUE(ShowsText("Save Report now?")) << Screen();
  EXPECT_TRUE(
      ShowsText("You should save this report into Brantovale Custom Plug-Ins/Reports in order to sign it", "", true))
      << Screen();
  Answer("Save As");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Report As:", file));
  ASSERT_TRUE(WaitForWindow("Signed Figures.crep")) << Screen();
  EXPECT_FALSE(Shows("Signing")) << "signing waits until the report is saved";

  Choose({"Edit", "Report Editor", "Append Part"});
  ASSERT_TRUE(WaitForWindow("Signed Figures.crep \xE2\x80\xA2")) << "the report is not changed: " << Screen();
  Choose({"File", "Signing..."});
  ASSERT_TRUE(ShowsText("Do you want to save the changes now?")) << Screen();
  Answer("Save");
  ASSERT_TRUE(WaitForWindow("Signing")) << Screen();
  EXPECT_TRUE(ShowsText("    Signed Figures.crep", "Signing")) << Joined("Signing");
  Click("Close", "Signing");
  ASSERT_TRUE(WaitUntilGone("Signing")) << Screen();
  EXPECT_TRUE(Shows("Signed Figures.crep")) << "the saved report stays unchanged: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
