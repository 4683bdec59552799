// Editing a list's columns in place: hits, room for new columns, edge drags, stepping the
// selection, and clearing a column with its undo and redo.
#include "formdesign/list_column_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formdesign/clear_column_task.h"

namespace {

// A list 300 wide and 100 high at (50, 20), heading 16, of columns A, B, C.
void MakeList(CListItem& list, const std::vector<std::int16_t>& widths, int elastic = -1) {
  list.rect = {50, 20, 350, 120};
  list.headingHeight = 16;
  list.columnCounter = std::int16_t(widths.size());
  // The default elastic of -1 equals no index, so no column becomes elastic. The index here counts
  // from 0, while selectedColumn and the column arguments below count from 1, with 0 for the
  // heading row.
  for (std::size_t i = 0; i < widths.size(); ++i) {
    CListColumn column;
    column.name = std::string(1, char('A' + i));
    column.width = widths[i];
    column.elastic = int(i) == elastic ? 1 : 0;
    list.columns.push_back(column);
  }
}

// Joins the first letter of each name, so a whole column order compares as one string such as
// "BCA". A nameless column shows as "?" and still takes its place.
std::string Names(const CListItem& list) {
  std::string names;
  for (const CListColumn& column : list.columns) names += column.name.empty() ? "?" : column.name.substr(0, 1);
  return names;
}

TEST(ListColumnEditor, PointsHitRegionsInOrder) {
  CListItem list;
  // The columns span 0 to 100, 100 to 100 and 100 to 200. Edges 1 and 2 therefore coincide at x =
  // 100, and x = 250 is inside the list but past its last column.
  MakeList(list, {100, 0, 100});
  list.topInset = 4;
  list.bottomInset = 10;
  struct Case {
    Point p;
    bool ctrl;
    std::int16_t region, column;
  } const cases[] = {
      {{30, 21}, false, kListHeadingLine, 0},     // y' = 17, within 1 of the heading height
      {{30, 10}, false, kListHeadingRow, 0},
      {{30, 4}, true, kListTopInsetLine, 0},      // Ctrl only
      {{30, 4}, false, kListHeadingRow, 0},
      {{30, 89}, true, kListBottomInsetLine, 0},  // 100 - 10, within 2
      {{101, 50}, false, kListColumnEdge, 2},     // the empty column's edge lies inside: the last one wins
      {{201, 50}, false, kListColumnEdge, 3},
      {{150, 50}, false, kListColumnBody, 3},
      {{250, 50}, false, kListElsewhere, 0},
  };
  for (const Case& c : cases) {
    const ListHit hit = HitListRegion(list, c.p, c.ctrl);
    EXPECT_EQ(hit.region, c.region) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hit.column, c.column) << c.p.x << "," << c.p.y;
  }
}

TEST(ListColumnEditor, NewColumnsFindRoom) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> widths;
    int elastic;
    std::vector<std::int16_t> after;  // the new column last
    std::int32_t listWidth;
  } const cases[] = {
      {"free room", {100, 50}, -1, {100, 50, 96}, 300},
      {"full, elastic 200 gives up 96", {100, 200}, 1, {100, 104, 96}, 300},
      {"some room, elastic narrower than the excess", {250, 20}, 1, {250, 20, 30}, 300},
      {"full, no elastic: the list grows", {200, 100}, -1, {200, 100, 96}, 396},
      {"full, narrow elastic: the list grows", {250, 50}, 1, {250, 50, 96}, 396},
  };
  for (const Case& c : cases) {
    CListItem list;
    MakeList(list, c.widths, c.elastic);
    // The new column wants 96. With {250, 20} only 30 of the 300 are free; the missing 66 exceed
    // the elastic column's 20, so the column settles for 30 and nothing else moves. The list grows
    // only when no room at all is left and the elastic column cannot give up 96.
    AddListColumn(list);
    EXPECT_EQ(ColumnWidths(list), c.after) << c.what;
    EXPECT_EQ(list.rect.right - list.rect.left, c.listWidth) << c.what;
    EXPECT_EQ(list.selectedColumn, std::int16_t(list.columns.size())) << c.what;
    EXPECT_EQ(list.columns.back().name, "Column" + std::to_string(c.widths.size() + 1)) << c.what;
  }
}

TEST(ListColumnEditor, DuplicateCopiesTheSelectedColumnAfterIt) {
  CListItem list;
  // The widths total 200 of 300, so the copy's 80 fits and neither the elastic column nor the list
  // has to change.
  MakeList(list, {60, 80, 60}, 1);
  list.columns[1].expression = "Detail.Qty";
  list.columns[1].lines.push_back({"12", 0});
  list.selectedColumn = 2;
  DuplicateListColumn(list);
  ASSERT_EQ(list.columns.size(), 4u);
  const CListColumn& copy = list.columns[2];
  EXPECT_EQ(copy.expression, "Detail.Qty");
  // The number is the new count of columns, not the copy's position, which is 3. The copy also
  // drops the elastic mark, so the original stays the one elastic column.
  EXPECT_EQ(copy.name, "Column4");
  EXPECT_EQ(copy.elastic, 0);
  EXPECT_TRUE(copy.lines.empty());
  EXPECT_EQ(copy.width, 80);
  EXPECT_EQ(list.selectedColumn, 3);
  list.selectedColumn = -1;
  DuplicateListColumn(list);
  EXPECT_EQ(list.columns.size(), 4u) << "nothing selected, nothing copied";
}

TEST(ListColumnEditor, EdgeDragsMoveWidthBetweenNeighbours) {
  struct Case {
    const char* what;
    std::int16_t column;
    std::int32_t dx;
    bool alone;
    std::vector<std::int16_t> after;
  } const cases[] = {
      {"left by 20 widens the next", 1, -20, false, {80, 120, 50}},
      {"Ctrl: the next keeps its width", 1, -20, true, {80, 100, 50}},
      {"the next cannot go below 0", 1, 150, false, {200, 0, 50}},
      {"no width below 0", 2, -150, false, {100, 0, 150}},
      {"the last alone stays within the list", 3, 90, false, {100, 100, 100}},
      {"alone, within the list", 1, 80, true, {150, 100, 50}},
  };
  for (const Case& c : cases) {
    CListItem list;
    MakeList(list, {100, 100, 50});
    const std::vector<std::int16_t> saved = ColumnWidths(list);
    // The distance counts from the saved widths, not from the previous step. In the third case the
    // neighbour has only 100 to give, so 150 is cut to 100. The last two cases are stopped by the
    // list: 250 of its 300 are used, which leaves 50 to grow by.
    DragColumnEdge(list, saved, c.column, c.dx, c.alone);
    EXPECT_EQ(ColumnWidths(list), c.after) << c.what;
  }
}

TEST(ListColumnEditor, ADraggedColumnPassesTheMiddlesOfItsNeighbours) {
  struct Case {
    std::int16_t column;
    std::int32_t x;
    const char* order;
    std::int16_t at;
  } const cases[] = {
      {1, 250, "BCA", 3},  // a narrow column past a wide one and on: no swinging back
      {1, 200, "BAC", 2},  // past B's middle (78 + 58), not C's (194 + 48)
      {1, 130, "ABC", 1},
      {3, 10, "CAB", 1},
      {2, 60, "ABC", 2},   // not past A's middle
      {2, 30, "BAC", 1},
  };
  for (const Case& c : cases) {
    CListItem list;
    MakeList(list, {78, 116, 96});
    // A column changes place once x is beyond a neighbour's middle. For A at x = 250 both middles,
    // 136 and 242, are passed in a single call. C's middle stays at 242 whether A or B comes
    // first, because the two together are 194 wide either way.
    EXPECT_EQ(MoveColumnToward(list, c.column, c.x), c.at) << c.column << " to " << c.x;
    EXPECT_EQ(Names(list), c.order) << c.column << " to " << c.x;
  }
}

TEST(ListColumnEditor, TabStepsThroughTheColumnsAndTheHeadingRow) {
  CListItem list;
  MakeList(list, {100, 100, 100});
  // Forward the order is none (-1), heading row (0), columns 1 to 3, then the heading row again.
  // Backward, both -1 and 0 lead to the last column.
  EXPECT_EQ(NextListColumn(list, -1, false), 0);
  EXPECT_EQ(NextListColumn(list, 0, false), 1);
  EXPECT_EQ(NextListColumn(list, 3, false), 0);
  EXPECT_EQ(NextListColumn(list, 0, true), 3);
  EXPECT_EQ(NextListColumn(list, -1, true), 3);
  EXPECT_EQ(NextListColumn(list, 1, true), 0);
}

TEST(ClearColumnTask, ClearsUndoesAndRedoes) {
  FormItemList items;
  // First, middle and last place are each tried, since putting a column back at the front or the
  // end is where an index slip would show.
  for (std::size_t position : {1u, 2u, 3u}) {
    CListItem list;
    MakeList(list, {100, 100, 100});
    list.selectedColumn = std::int16_t(position);
    // The task works on this local list, which is never put into items, and runs without a
    // designer pane. It must be disposed while the list still exists, hence the Dispose at the end
    // of each round.
    auto* task = new CClearColumnTask(items, nullptr, list, position);
    const std::string without = std::string("ABC").erase(position - 1, 1);
    task->DoTask();
    EXPECT_EQ(Names(list), without);
    EXPECT_EQ(list.selectedColumn, -1);
    task->UndoTask();
    EXPECT_EQ(Names(list), "ABC") << "back at its place";
    EXPECT_EQ(list.selectedColumn, std::int16_t(position));
    task->RedoTask();
    EXPECT_EQ(Names(list), without);
    task->UndoTask();
    task->UndoTask();
    EXPECT_EQ(Names(list), "ABC") << "a second undo changes nothing";
    task->Dispose();
  }
}

}  // namespace
