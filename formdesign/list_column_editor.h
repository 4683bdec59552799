// Editing a list's columns in place in the forms designer (the logic under the list item
// pane, list_item_pane.h): what a point over the list hits, the room a new column gets,
// new and duplicated columns, dragging a column's edge and stepping the selected column.
// The editor spans the list's rectangle: its width is the list's, and growing it widens
// the list. Points are layout units relative to the list's top-left corner. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/list_item.h"
#include "platform/geometry.h"

// What a point hits, tested in this order.
enum : std::int16_t {
  kListElsewhere = 0,
  kListHeadingLine = 1,
  kListColumnEdge = 2,
  kListColumnBody = 3,
  kListHeadingRow = 4,
  kListTopInsetLine = 5,     // with Ctrl only
  kListBottomInsetLine = 6,  // with Ctrl only
};
struct ListHit {
  std::int16_t region = kListElsewhere;
  std::int16_t column = 0;  // 1-based, for an edge or a column
};
ListHit HitListRegion(const CListItem& list, Point p, bool ctrl);

// Width of a new column and of the list's growth when the columns fill it.
constexpr std::int32_t kNewColumnWidth = 96;

// A new left-aligned column named by the list, appended and selected.
void AddListColumn(CListItem& list);
// A copy of the selected column (not elastic, named by the list) after it, selected.
void DuplicateListColumn(CListItem& list);
// The width a new column of width w may take, making room for it: an elastic column wide
// enough gives up the excess; else the column takes the free room, and when there is none
// the list grows by kNewColumnWidth.
std::int32_t MakeRoomForColumn(CListItem& list, std::int32_t w);

// Moves the right edge of column (1-based) by dx from the saved widths. Alone (Ctrl), or
// for the last column, only that column changes and the columns stay within the list;
// otherwise the next column changes by the opposite amount. No width goes below 0.
void DragColumnEdge(CListItem& list, const std::vector<std::int16_t>& saved, std::int16_t column, std::int32_t dx,
                    bool alone);
// The widths of the columns in order.
std::vector<std::int16_t> ColumnWidths(const CListItem& list);

// Moves column (1-based) to where x points: it changes places with a neighbour while x lies
// past that neighbour's middle. Its new place.
std::int16_t MoveColumnToward(CListItem& list, std::int16_t column, std::int32_t x);

// The selection after Tab (or Shift+Tab: backwards): 0 is the heading row, -1 none.
std::int16_t NextListColumn(const CListItem& list, std::int16_t selected, bool backwards);
