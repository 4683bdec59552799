// Find in the designer: where each object holds its texts, the walk's start after each kind
// of selection and its second pass, letter case; and in the designer window on the sample,
// Select > Find... asking for the text and selecting the cell found (golden picture), Find
// Again the next, a text that is nowhere leaving the selection as it was.
#include "reportwin/report_designer_find.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/document_commands.h"
#include "app/sample_app_test_fixture.h"
#include "reports/report_file.h"
#include "reports/report_test_fixture.h"
#include "reportwin/report_body_pane.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_designer_test_util.h"
#include "reportwin/report_document_windows.h"
#include "storage/plugin_folders.h"
#include "ui/framework/bartender.h"
#include "ui/framework/find_text.h"

namespace {

TEST(DesignerFindTest, ObjectsMatchInEachOfTheirTexts) {
  const CReportDocument sample = SampleReport();
  const auto part = [&](std::size_t i) { return [&, i](const char* text) { return PartMatches(sample.parts[i], text); }; };
  const auto column = [&](std::size_t i) {
    return [&, i](const char* text) { return ColumnMatches(sample.columns[i], text); };
  };
  const auto cell = [&](const char* text) { return CellMatches(sample.cells[0], text); };
  const struct {
    const char* where;
    std::function<bool(const char*)> matches;
    const char* text;
    bool found;
  } cases[] = {
      {"an account range's last code", part(1), "1999", true},
      {"a loop's name", part(2), "INV", true},
      {"a loop's search", part(2), "`di`", true},
      {"an accumulator's name", part(4), "net", true},
      {"an accumulator's operand", part(4), "- costs", true},
      {"a line holds no codes", part(3), "1999", false},
      {"a calculation's second operand", column(2), "100", true},
      {"an expression column's formula", column(3), "col2 *", true},
      {"a column's heading", column(1), "actual", true},
      {"another column's heading", column(0), "actual", false},
      {"a cell's hot link", cell, "[ledger]", true},
      {"a cell's text colour", cell, "#FF0000", true},
      {"a cell's ident", cell, "title", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.matches(c.text), c.found) << c.where;
}

TEST(DesignerFindTest, TheWalkStartsPastTheSelectionAndWrapsOnce) {
  // Part 1 "Sales TOTAL" with a cell on column 2; part 2 with "total due" on column 1;
  // part 3 with "Grand" on column 2; columns "Code" and "Total".
  CReportDocument report;
  for (const char* text : {"Sales TOTAL", "Other", "Third"}) {
    CRGPart part;
    part.SetSpecText(text);
    report.parts.push_back(part);
  }
  report.columns = {report.NewColumn()};
  report.columns.push_back(report.NewColumn());
  report.columns[0].heading = "Code";
  report.columns[1].heading = "Total";
  const auto add = [&](std::int32_t part, std::int32_t column, const char* text) {
    CRGCell cell;
    cell.partNumber = part;
    cell.columnNumber = column;
    cell.text = text;
    report.AddCell(cell);
  };
  add(1, 2, "x");
  add(2, 1, "total due");
  add(3, 2, "Grand");
  const struct {
    const char* name;
    DesignerSelection from;
    const char* text;
    std::optional<DesignerSelection> found;
  } cases[] = {
      {"nothing selected: part 1, case ignored", {}, "total", Parts(1, 1)},
      {"a part: its cell positions next", Parts(1, 1), "total", Cell(1, 2)},
      {"a part range: past its first part", Parts(1, 3), "total", Cell(1, 2)},
      {"a cell: the next position, then parts, then columns", Cell(1, 2), "total", Columns(2, 2)},
      {"the last position of the last part: the columns", Cell(2, 3), "code", Columns(1, 1)},
      {"the last column: from part 1", Columns(2, 2), "total", Parts(1, 1)},
      {"the last column: one pass only", Columns(2, 2), "nowhere", std::nullopt},
      {"only the selected cell holds it: found on the second pass", Cell(2, 3), "grand", Cell(2, 3)},
      {"a column: the columns right of it, then from part 1", Columns(1, 1), "code", Columns(1, 1)},
      {"nothing holds it", Parts(2, 2), "nowhere", std::nullopt},
      {"an empty text finds nothing", {}, "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FindInReport(report, c.from, c.text), c.found) << c.name;
}

class DesignerFindWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (HasFatalFailure()) return;
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    path = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString() + "/Find.crep";
  }
  // Select > Find... answered with the text and key (Return: Find, Escape: Cancel).
  void Find(CRGForm* form, const std::string& text, int key = VK_RETURN) {
    RunAnswering<CFindText>([&](CFindText& find) { find.SetTextString(1, text); }, key, [&] {
      form->DoCommand(kDesignerFind);
      return true;
    });
  }
  bool Enabled(CRGForm* form, std::int32_t command) { return EnabledFor(*bartender, form, command); }
  std::string path;
};

TEST_F(DesignerFindWindowTest, FindSelectsTheCellAndFindAgainTheNext) {
  // A heading, an account part with a total cell on column 2, a "Totals" heading with a
  // cell on column 2.
  CReportDocument report;
  for (const auto& [kind, text] : {std::pair{kPartHeading, "Find Report"}, {kPartAccountsOfType, "IN"},
                                   {kPartHeading, "Totals"}}) {
    CRGPart part;
    part.partKind = kind;
    part.SetSpecText(text);
    report.parts.push_back(part);
  }
  report.columns = {report.NewColumn()};
  report.columns.push_back(report.NewColumn());
  report.columns[0].heading = "Code";
  report.columns[1].heading = "Amount";
  for (const auto& [part, text] : {std::pair{2, "=Balance total"}, {3, "Grand total"}}) {
    CRGCell cell;
    cell.partNumber = part;
    cell.columnNumber = 2;
    cell.text = text;
    report.AddCell(cell);
  }
  ASSERT_EQ(SaveReportFile(report, path), noErr);
  ASSERT_TRUE(OpenDocumentCommand(path));
  ASSERT_EQ(OpenReportWindows().size(), 1u);
  CRGForm* form = OpenReportWindows().back();
  EXPECT_TRUE(Enabled(form, kDesignerFind));
  EXPECT_FALSE(Enabled(form, kDesignerFindAgain)) << "nothing searched for yet";

  Find(form, "TOTAL");
  EXPECT_EQ(form->searchText, "TOTAL");
  EXPECT_EQ(form->selection, Cell(2, 2));
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "report_designer_found", "reportwin");

  EXPECT_TRUE(Enabled(form, kDesignerFindAgain));
  EXPECT_EQ(bartender->GetCmdText(kDesignerFindAgain).rfind("Find Again", 0), 0u) << bartender->GetCmdText(kDesignerFindAgain);
  form->DoCommand(kDesignerFindAgain);
  EXPECT_EQ(form->selection, Parts(3, 3));
  form->DoCommand(kDesignerFindAgain);
  EXPECT_EQ(form->selection, Cell(2, 3));
  form->DoCommand(kDesignerFindAgain);
  EXPECT_EQ(form->selection, Cell(2, 2)) << "past the last one the walk starts again";

  // A text that is nowhere leaves the selection; Cancel keeps the text searched for.
  Find(form, "nowhere at all");
  EXPECT_EQ(form->selection, Cell(2, 2));
  Find(form, "Amount", VK_ESCAPE);
  EXPECT_EQ(form->searchText, "nowhere at all");
  EXPECT_EQ(form->selection, Cell(2, 2));
  EXPECT_FALSE(form->modified);
  form->closeDecided = true;
  ASSERT_TRUE(form->Close(false));
}

// What Find selects far to the right or down is scrolled into the body's view.
TEST_F(DesignerFindWindowTest, WhatIsFoundIsScrolledIntoView) {
  CReportDocument report;
  report.parts.resize(60);
  for (int c = 1; c <= 30; ++c) report.columns.push_back(report.NewColumn());
  report.columns[27].heading = "Far right";
  CRGCell cell;
  cell.partNumber = 55;
  cell.columnNumber = 2;
  cell.text = "Far down";
  report.AddCell(cell);
  ASSERT_EQ(SaveReportFile(report, path), noErr);
  ASSERT_TRUE(OpenDocumentCommand(path));
  ASSERT_EQ(OpenReportWindows().size(), 1u);
  CRGForm* form = OpenReportWindows().back();
  ASSERT_NE(form->body, nullptr);
  // Whether the body's scrolled view holds the slot whole (across in pixels, down in rows).
  const auto shown = [&](std::int32_t column, std::int32_t part) {
    std::int16_t spanH = 0, spanV = 0;
    form->body->GetFrameSpan(spanH, spanV);
    const Rect slot = form->body->CellRect(column, part), first = form->body->CellRect(1, 1);
    const Point at = form->body->position;
    return slot.left - first.left >= at.x && slot.right - first.left <= at.x + spanH && part - 1 >= at.y &&
           part - 1 < at.y + spanV;
  };
  ASSERT_FALSE(shown(28, 1));
  ASSERT_FALSE(shown(2, 55));
  Find(form, "far right");
  EXPECT_EQ(form->selection, Columns(28, 28));
  EXPECT_TRUE(shown(28, 1));
  Find(form, "far down");
  EXPECT_EQ(form->selection, Cell(2, 55));
  EXPECT_TRUE(shown(2, 55));
  form->closeDecided = true;
  ASSERT_TRUE(form->Close(false));
}

}  // namespace
