// Resizing a list in the designer (its elastic column takes up the change) and the default
// names of new columns.
#include <gtest/gtest.h>

#include <vector>

#include "forms/list_item.h"

namespace {

// Checks the rectangle and the column widths that come out of a resize, and the numbering of new
// columns. The resize tests build their lists through this helper, which appends one column per
// width and marks the one at index elastic; -1 matches no index and leaves them all fixed. No
// canvas is needed, as drawing is not covered.
void SetColumns(CListItem& list, const std::vector<std::int16_t>& widths, int elastic) {
  for (std::size_t i = 0; i < widths.size(); ++i) {
    CListColumn column;
    column.width = widths[i];
    column.elastic = int(i) == elastic ? 1 : 0;
    list.columns.push_back(column);
  }
}

TEST(ListItemResize, TheElasticColumnTakesUpTheChange) {
  const Rect saved{100, 50, 400, 150};  // 300 wide
  struct Case {
    const char* what;
    int elastic;  // index of the elastic column, -1 none
    Rect proposed;
    Rect rect;
    std::vector<std::int16_t> widths;
  };
  // The saved list is 300 wide with three columns of 100, so the fixed columns need 200 when one
  // is elastic; a proposal narrower than that leaves the elastic column at 0 and a rectangle 200
  // wide.
  const Case cases[] = {
      {"wider to the right", 1, {100, 50, 450, 150}, {100, 50, 450, 150}, {100, 150, 100}},
      {"narrower from the left", 1, {160, 50, 400, 170}, {160, 50, 400, 170}, {100, 40, 100}},
      {"moved whole", 1, {120, 60, 420, 160}, {120, 60, 420, 160}, {100, 100, 100}},
      {"right edge past the other columns", 1, {100, 50, 150, 150}, {100, 50, 300, 150}, {100, 0, 100}},
      {"left edge past the other columns", 0, {390, 50, 400, 150}, {200, 50, 400, 150}, {0, 100, 100}},
      {"dragged upside down", 2, {100, 150, 400, 50}, {100, 50, 400, 150}, {100, 100, 100}},
      {"no elastic: only the height follows", -1, {100, 50, 500, 250}, {100, 50, 400, 250}, {100, 100, 100}},
      {"no elastic: a whole move moves it", -1, {90, 40, 390, 140}, {90, 40, 390, 140}, {100, 100, 100}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh list, since a resize changes the column widths.
    CListItem list;
    SetColumns(list, {100, 100, 100}, c.elastic);
    list.rect = saved;
    list.SetRectFromSaved(saved, c.proposed);
    EXPECT_EQ(list.rect, c.rect) << c.what;
    std::vector<std::int16_t> widths;
    for (const CListColumn& column : list.columns) widths.push_back(column.width);
    EXPECT_EQ(widths, c.widths) << c.what;
  }
}

TEST(ListItemResize, OnlyTheFirstElasticColumnGrows) {
  CListItem list;
  SetColumns(list, {50, 50, 50}, 1);
  // The third column is elastic too but counts as a fixed 50: 200 - 50 - 50 leaves 100 for the
  // second.
  list.columns[2].elastic = 1;
  const Rect saved{0, 0, 150, 40};
  list.SetRectFromSaved(saved, {0, 0, 200, 40});
  EXPECT_EQ(list.columns[1].width, 100);
  EXPECT_EQ(list.columns[2].width, 50);
  // Back to the saved rectangle, as an undo does: the columns fill it again.
  list.SetRectFromSaved(saved, saved);
  EXPECT_EQ(list.columns[1].width, 50);
}

TEST(ListItemColumns, NewColumnsAreNamedByTheNextNumber) {
  CListItem list;
  list.columnCounter = 4;
  CListColumn column;
  list.NameNewColumn(column);
  EXPECT_EQ(column.name, "Column5");
  EXPECT_EQ(column.heading, "Heading 5");
  list.NameNewColumn(column);
  EXPECT_EQ(column.name, "Column6");
  EXPECT_EQ(list.columnCounter, 6);
}

}  // namespace
