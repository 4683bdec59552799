/*
 * Works out hits, widths and order for a list's columns from the list item alone, keeping no state
 * of its own. Column positions are not stored: they are added up from the widths, so changing one
 * width shifts the columns after it. Both ways of adding a column first call MakeRoomForColumn,
 * which may shrink the elastic column or widen the list. A drag takes ColumnWidths once at its
 * start and passes that result to each DragColumnEdge call.
 */
#include "formdesign/list_column_editor.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

std::int32_t TotalWidth(const CListItem& list) {
  std::int32_t total = 0;
  for (const CListColumn& column : list.columns) total += column.width;
  return total;
}

std::int32_t ListWidth(const CListItem& list) { return std::abs(list.rect.right - list.rect.left); }

}  // namespace

ListHit HitListRegion(const CListItem& list, Point p, bool ctrl) {
  const std::int32_t height = std::abs(list.rect.bottom - list.rect.top);
  const std::int32_t y = p.y - list.topInset;
  if (ctrl && std::abs(p.y - (height - list.bottomInset)) <= 2) return {kListBottomInsetLine, 0};
  // The heading row also starts at y 0, so this test has to come before it.
  if (ctrl && std::abs(y) <= 1) return {kListTopInsetLine, 0};
  if (std::abs(y - list.headingHeight) <= 1) return {kListHeadingLine, 0};
  if (y >= 0 && y <= list.headingHeight) return {kListHeadingRow, 0};
  ListHit hit;
  std::int32_t right = 0;
  for (std::size_t i = 0; i < list.columns.size(); ++i) {
    right += list.columns[i].width;
    // The loop does not stop at a match, so the last edge wins and a column of width 0 can be
    // pulled open again: with widths 50 and 0 in a list 100 wide, x = 50 hits column 2. In a list
    // 50 wide the empty column is passed over and column 1 is hit.
    if (std::abs(p.x - right) <= 1 && (list.columns[i].width > 0 || right < ListWidth(list)))
      hit = {kListColumnEdge, std::int16_t(i + 1)};
  }
  if (hit.region) return hit;
  std::int32_t left = 0;
  for (std::size_t i = 0; i < list.columns.size(); ++i) {
    const std::int32_t next = left + list.columns[i].width;
    if (p.x > left && p.x < next) return {kListColumnBody, std::int16_t(i + 1)};
    left = next;
  }
  return hit;
}

std::int32_t MakeRoomForColumn(CListItem& list, std::int32_t w) {
  const std::int32_t total = TotalWidth(list);
  const std::int32_t excess = total + w - ListWidth(list);
  if (excess <= 0) return w;
  CListColumn* elastic = list.ElasticColumn();
  if (elastic && elastic->width >= excess) {
    // With a list 400 wide, columns totalling 360 and w = 96, the excess is 56, so an elastic
    // column of 100 shrinks to 44. The minimum matters when the columns already overflow the list:
    // the elastic column then gives up no more than w.
    elastic->width = std::int16_t(elastic->width - std::min(w, excess));
    return w;
  }
  w = std::max(0, ListWidth(list) - total);
  if (w == 0) {
    w = kNewColumnWidth;
    // ListWidth takes the absolute difference, so moving the right edge widens the list only once
    // the rectangle is in normal order.
    list.NormaliseRect();
    list.rect.right += kNewColumnWidth;
    if (elastic) {
      // Covers columns that overflowed before: with a total of 420 in a list of 400, the list
      // grows to 496 and an elastic column of 50 gives up the remaining 20.
      const std::int32_t give = std::clamp(total + w - ListWidth(list), 0, std::int32_t(elastic->width));
      elastic->width = std::int16_t(elastic->width - std::min(w, give));
    }
  } else if (!elastic) {
    list.NormaliseRect();
    list.rect.right += kNewColumnWidth;
  }
  return w;
}

void AddListColumn(CListItem& list) {
  CListColumn column;
  // Room is made before the column is appended, or its own width would count in the total.
  column.width = std::int16_t(MakeRoomForColumn(list, kNewColumnWidth));
  list.NameNewColumn(column);
  list.columns.push_back(column);
  list.selectedColumn = std::int16_t(list.columns.size());
}

void DuplicateListColumn(CListItem& list) {
  if (list.selectedColumn < 1 || std::size_t(list.selectedColumn) > list.columns.size()) return;
  CListColumn copy = list.columns[list.selectedColumn - 1];
  // The copy is not elastic, so duplicating does not add a second elastic column.
  copy.elastic = 0;
  copy.lines.clear();
  copy.width = std::int16_t(MakeRoomForColumn(list, copy.width));
  list.NameNewColumn(copy);
  // The 1-based selection, used as an offset, is the place just after the selected column.
  list.columns.insert(list.columns.begin() + list.selectedColumn, copy);
  ++list.selectedColumn;
}

std::vector<std::int16_t> ColumnWidths(const CListItem& list) {
  std::vector<std::int16_t> widths;
  for (const CListColumn& column : list.columns) widths.push_back(column.width);
  return widths;
}

void DragColumnEdge(CListItem& list, const std::vector<std::int16_t>& saved, std::int16_t column, std::int32_t dx,
                    bool alone) {
  if (column < 1 || std::size_t(column) > list.columns.size() || saved.size() != list.columns.size()) return;
  const std::size_t i = std::size_t(column - 1);
  // dx counts from the start of the drag, so each call begins again from the saved widths and
  // moves do not add up.
  for (std::size_t k = 0; k < saved.size(); ++k) list.columns[k].width = saved[k];
  if (alone || i + 1 == saved.size()) {
    const std::int32_t others = std::accumulate(saved.begin(), saved.end(), 0) - saved[i];
    // Room is never less than the saved width, so in an overfull list pulling outwards leaves the
    // column as it was instead of shrinking it.
    const std::int32_t room = std::max<std::int32_t>(saved[i], ListWidth(list) - others);
    list.columns[i].width = std::int16_t(dx > 0 ? std::min(saved[i] + dx, room) : std::max(0, saved[i] + dx));
    return;
  }
  // With saved widths 100 and 60, a dx of 80 is held to 60, giving 160 and 0; the sum stays the
  // same.
  const std::int32_t move = std::clamp(dx, -std::int32_t(saved[i]), std::int32_t(saved[i + 1]));
  list.columns[i].width = std::int16_t(saved[i] + move);
  list.columns[i + 1].width = std::int16_t(saved[i + 1] - move);
}

std::int16_t MoveColumnToward(CListItem& list, std::int16_t column, std::int32_t x) {
  if (column < 1 || std::size_t(column) > list.columns.size()) return column;
  std::size_t at = std::size_t(column - 1);
  // Each swap moves the column past a middle that x lies beyond, so it cannot swing back.
  for (;;) {
    // The left edge is added up again on each pass because a swap changes it. With widths 100 and
    // 60, column 1 and x = 140, x lies past 130, so the columns swap and the result is 2.
    std::int32_t left = 0;
    for (std::size_t i = 0; i < at; ++i) left += list.columns[i].width;
    const std::int32_t right = left + list.columns[at].width;
    if (at + 1 < list.columns.size() && x > right + list.columns[at + 1].width / 2) {
      std::swap(list.columns[at], list.columns[at + 1]);
      ++at;
    } else if (at > 0 && x < left - list.columns[at - 1].width / 2) {
      std::swap(list.columns[at], list.columns[at - 1]);
      --at;
    } else {
      return std::int16_t(at + 1);
    }
  }
}

std::int16_t NextListColumn(const CListItem& list, std::int16_t selected, bool backwards) {
  const std::int16_t last = std::int16_t(list.columns.size());
  // With three columns, stepping back runs 0, 3, 2, 1, 0 and stepping forward 0, 1, 2, 3, 0. From
  // -1, forward gives the heading row and backward the last column.
  if (backwards) return selected <= 0 ? last : std::int16_t(selected - 1);
  return selected < 0 || selected >= last ? 0 : std::int16_t(selected + 1);
}
