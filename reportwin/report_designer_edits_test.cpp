// The designer's edits keep every cell on the part and column it was made for: inserting,
// deleting and duplicating parts and columns renumber the cells beyond, drop the cells of
// what is deleted, and keep the list sorted; the selection steps as the arrow keys move it.
#include "reportwin/report_designer_edits.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A report of n parts (headings) and m columns with a cell on every (part, column) given.
CReportDocument Grid(int parts, int columns, const std::vector<std::pair<int, int>>& cells) {
  CReportDocument report;
  report.parts.resize(std::size_t(parts));
  for (int c = 0; c < columns; ++c) report.columns.push_back(report.NewColumn());
  for (auto [part, column] : cells) {
    CRGCell cell;
    cell.partNumber = part;
    cell.columnNumber = column;
    cell.text = std::to_string(part) + "/" + std::to_string(column);
    EXPECT_TRUE(report.AddCell(cell));
  }
  return report;
}

// Each cell as (part, column, its original text), in list order.
std::vector<std::string> Cells(const CReportDocument& report) {
  std::vector<std::string> out;
  for (const CRGCell& cell : report.cells)
    out.push_back(std::to_string(cell.partNumber) + "," + std::to_string(cell.columnNumber) + "=" + cell.text);
  return out;
}

TEST(ReportDesignerEditsTest, ColumnEditsRenumberTheCellsBeyond) {
  CReportDocument report = Grid(1, 5, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}});
  // Deleting columns 2 to 3 of five drops their cells; those of 4 and 5 become 2 and 3.
  DeleteColumns(report, 2, 3);
  EXPECT_EQ(report.columns.size(), 3u);
  EXPECT_EQ(report.columns[1].ident, "COL4");
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"1,1=1/1", "1,2=1/4", "1,3=1/5"}));
  // Inserting before column 2 moves the cells of 2 and 3 on; column 1's stay.
  EXPECT_EQ(InsertColumn(report, 1, NewDesignerColumn(report, nullptr)), 2);
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"1,1=1/1", "1,3=1/4", "1,4=1/5"}));
  // Insert positions outside the report land first or last.
  EXPECT_EQ(InsertColumn(report, -3, CRGColumn()), 1);
  EXPECT_EQ(InsertColumn(report, 99, CRGColumn()), 6);
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"1,2=1/1", "1,4=1/4", "1,5=1/5"}));
}

TEST(ReportDesignerEditsTest, PartEditsKeepTheCellsSortedAndTheNesting) {
  CReportDocument report = Grid(3, 2, {{1, 2}, {2, 1}, {3, 1}, {3, 2}});
  DeleteParts(report, 2, 2);
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"1,2=1/2", "2,1=3/1", "2,2=3/2"}));
  // A part inserted first pushes every cell down one part, in key order still.
  CRGPart loop;
  loop.partKind = kPartForEach;
  EXPECT_EQ(InsertPart(report, 0, loop), 1);
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"2,2=1/2", "3,1=3/1", "3,2=3/2"}));
  EXPECT_EQ(report.parts[1].nestLevel, 1) << "the parts after the loop are inside it";
  // Deleting past the end is clamped; an empty range does nothing.
  DeleteParts(report, 3, 99);
  DeleteParts(report, 5, 4);
  EXPECT_EQ(report.parts.size(), 2u);
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"2,2=1/2"}));
  EXPECT_TRUE(DeleteCell(report, 2, 2));
  EXPECT_FALSE(DeleteCell(report, 2, 2));
}

TEST(ReportDesignerEditsTest, DuplicatesGoRightAfterWithoutCellsAndWithAFreeIdent) {
  CReportDocument report = Grid(2, 1, {{1, 1}});
  report.columns[0].heading = "Amount";
  EXPECT_EQ(DuplicateColumn(report, 1), 2);
  EXPECT_EQ(report.columns[1].ident, "COL2");
  EXPECT_EQ(report.columns[1].heading, "Amount");
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"1,1=1/1"})) << "the cell stays on COL1, uncopied";
  report.parts[0].SetSpecText("Title");
  EXPECT_EQ(DuplicatePart(report, 1), 2);
  EXPECT_EQ(report.parts[1].SpecText(), "Title");
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"1,1=1/1"}));
  EXPECT_EQ(DuplicatePart(report, 9), 0);
  EXPECT_EQ(DuplicateColumn(report, 0), 0);
  // A prototype's copy still takes the next free ident.
  CRGColumn prototype;
  prototype.ident = "COL1";
  prototype.width = 40;
  const CRGColumn made = NewDesignerColumn(report, &prototype);
  EXPECT_EQ(made.ident, "COL3");
  EXPECT_EQ(made.width, 40);
}

TEST(ReportDesignerEditsTest, MovingTheSelectionStaysInsideTheReport) {
  const CReportDocument report = Grid(3, 3, {});
  struct Case {
    DesignerSelection from;
    int dx, dy;
    bool moved;
    DesignerSelection to;
  };
  auto parts = [](int a, int b) { DesignerSelection s; s.SelectParts(a, b); return s; };
  auto columns = [](int a, int b) { DesignerSelection s; s.SelectColumns(a, b); return s; };
  auto cell = [](int c, int p) { DesignerSelection s; s.SelectCell(c, p); return s; };
  const Case cases[] = {
      {parts(1, 2), 0, 1, true, parts(3, 3)},      // down from a range: below its last
      {parts(2, 3), 0, -1, true, parts(1, 1)},     // up: above its first
      {parts(3, 3), 0, 1, false, parts(3, 3)},     // off the end
      {parts(2, 2), 1, 0, false, parts(2, 2)},     // sideways with parts: nothing
      {columns(1, 1), 1, 0, true, columns(2, 2)},
      {columns(1, 1), -1, 0, false, columns(1, 1)},
      {cell(2, 2), -1, 0, true, cell(1, 2)},
      {cell(2, 3), 0, 1, false, cell(2, 3)},
      {DesignerSelection(), 1, 1, false, DesignerSelection()},
  };
  for (const Case& c : cases) {
    DesignerSelection selection = c.from;
    EXPECT_EQ(MoveSelection(selection, report, c.dx, c.dy), c.moved);
    EXPECT_EQ(selection, c.to);
  }
}

// A cell's width is held between its own column and the next cell of its part (or the last
// column); cutting a part back takes only what overlaps.
TEST(ReportDesignerEditsTest, ACellsWidthStopsAtItsColumnAndTheNextCell) {
  // Four columns of 90 points; on part 1 cells in columns 1 and 4, on part 2 one in column 2.
  CReportDocument report = Grid(2, 4, {{1, 1}, {1, 4}, {2, 2}});
  EXPECT_EQ(MaxExtraWidth(report, 1, 1), 180);  // over columns 2 and 3, not the cell in 4
  EXPECT_EQ(MaxExtraWidth(report, 4, 1), 0);    // the last column
  EXPECT_EQ(MaxExtraWidth(report, 2, 2), 180);
  EXPECT_EQ(MaxExtraWidth(report, 5, 1), 0);
  const struct {
    std::int32_t width;
    bool changed;
    std::int16_t extra;
  } drags[] = {{150, true, 60}, {150, false, 60}, {40, true, 0}, {400, true, 180}, {-10, true, 0}};
  CRGCell* first = report.FindCell(1, 1);
  ASSERT_TRUE(first);
  for (const auto& d : drags) {
    EXPECT_EQ(SetCellWidth(report, *first, d.width), d.changed) << d.width;
    EXPECT_EQ(first->extraWidth, d.extra) << d.width;
  }
  // A cell put in column 3 of part 1 afterwards leaves the first one too wide: it is cut
  // back to column 2's width; part 2's cell is not touched.
  first->extraWidth = 180;
  report.FindCell(2, 2)->extraWidth = 100;
  CRGCell third;
  third.partNumber = 1;
  third.columnNumber = 3;
  ASSERT_TRUE(report.AddCell(third));
  EXPECT_FALSE(ClampCellWidths(report, 2));
  EXPECT_TRUE(ClampCellWidths(report, 1));
  EXPECT_EQ(report.FindCell(1, 1)->extraWidth, 90);
  EXPECT_EQ(report.FindCell(2, 2)->extraWidth, 100);
  EXPECT_FALSE(ClampCellWidths(report, 1));
}

// Several parts modified at once: what the window changed on their stand-in (bold on, a
// size chosen) goes to each of them and their cells; what it left (the font, italic) stays
// each one's own; a part outside the range and its cell are not touched.
TEST(ReportDesignerEditsTest, AStyleEditOfSeveralPartsChangesOnlyWhatWasChanged) {
  constexpr std::int16_t kBoldBit = 1, kItalicBit = 2;
  CReportDocument report = Grid(3, 1, {{1, 1}, {2, 1}, {3, 1}});
  const std::uint16_t fonts[] = {4, 7, 9};
  const std::int16_t styles[] = {0, kItalicBit, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    report.parts[i].fontNumber = fonts[i];
    report.parts[i].fontStyle = styles[i];
    report.cells[i].fontStyle = styles[i];
  }
  CRGPart before = report.parts[0];
  CRGPart after = before;
  EXPECT_FALSE(ApplyPartStyle(report, 1, 2, before, after)) << "nothing changed";
  after.fontStyle = kBoldBit;
  after.fontSize = 14;
  EXPECT_TRUE(ApplyPartStyle(report, 1, 2, before, after));
  const struct {
    std::uint16_t font;
    std::int16_t size, style;
  } parts[] = {{4, 14, kBoldBit}, {7, 14, kBoldBit | kItalicBit}, {9, 10, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(report.parts[i].fontNumber, parts[i].font) << i;
    EXPECT_EQ(report.parts[i].fontSize, parts[i].size) << i;
    EXPECT_EQ(report.parts[i].fontStyle, parts[i].style) << i;
    EXPECT_EQ(report.cells[i].fontSize, parts[i].size) << "cell " << i;
    EXPECT_EQ(report.cells[i].fontStyle, parts[i].style) << "cell " << i;
  }
  // A font chosen goes to all; italic turned off leaves the part that had it without.
  before = after;
  after.fontNumber = 12;
  after.fontStyle = kBoldBit;
  before.fontStyle = kBoldBit | kItalicBit;
  EXPECT_TRUE(ApplyPartStyle(report, 1, 3, before, after));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(report.parts[i].fontNumber, 12) << i;
    EXPECT_EQ(report.parts[i].fontStyle & kItalicBit, 0) << i;
    EXPECT_EQ(report.cells[i].fontNumber, 12) << "cell " << i;
  }
}

}  // namespace
