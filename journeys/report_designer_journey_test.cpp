// Journeys of the report designer: a new report made with the mouse and saved.
//
// journey: command 12601 "&Report"
#include "journeys/journey.h"

#include <filesystem>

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
