/*
 * Works out column resizing and reordering on a table passed in by the caller and keeps no state
 * between calls. For a resize, the border found under the pointer gives a pair of columns, whose
 * widths are then changed. For a move, the gap found gives the column's new index. Misses pass
 * through harmlessly: border 0 yields partners of -1, which the resize refuses, and the move
 * refuses gap -1.
 */
#include "dialogs/heading_layout.h"

#include <algorithm>

namespace {

std::int16_t Count(const ColumnTable& table) { return static_cast<std::int16_t>(table.columns.size()); }

std::int32_t Width(const ColumnTable& table, std::int16_t column) {
  return table.columns[static_cast<std::size_t>(column)].width;
}

// Index s following a column moved from i to v.
std::int16_t Follow(std::int16_t s, std::int16_t i, std::int16_t v) {
  // A negative index means no such column and must stay as it is. Moving column 3 to 0 turns index
  // 2 into 3 and index 3 into 0.
  if (s < 0) return s;
  if (s == i) return v;
  if (i < s && s <= v) return static_cast<std::int16_t>(s - 1);
  if (v <= s && s < i) return static_cast<std::int16_t>(s + 1);
  return s;
}

}  // namespace

std::int16_t HeadingBorderAt(const ColumnTable& table, std::int32_t x, std::int32_t zone) {
  const std::int16_t count = Count(table);
  if (count <= 1) return 0;
  std::int32_t edge = 0;
  for (std::int16_t k = 1; k < count; ++k) {
    edge += Width(table, static_cast<std::int16_t>(k - 1));
    if (x < edge - zone || x > edge + zone) continue;
    // Column k (0-based: the one right of border k) needs a width, unless the column left
    // of the border is the stretch column or lies right of it.
    const bool stretchAtOrLeft = table.stretch < 0 || table.stretch <= k - 1;
    // With widths 100, 0, 80 and stretch column 2, x = 100 skips border 1 and returns border 2, so
    // the drag widens the zero-width column.
    if (Width(table, k) > 0 || stretchAtOrLeft) return k;
  }
  return 0;
}

ResizePartners PartnersOfBorder(const ColumnTable& table, std::int16_t border) {
  ResizePartners partners;
  const std::int16_t count = Count(table);
  if (border < 1 || border >= count) return partners;
  const std::int16_t leftOfBorder = static_cast<std::int16_t>(border - 1), rightOfBorder = border;
  const std::int16_t s = table.stretch;
  if (s < 0 || s == leftOfBorder) {
    partners = {leftOfBorder, rightOfBorder};
  } else if (s < leftOfBorder) {
    // Columns between the partners keep their widths and shift by dx, so the border stays under
    // the pointer.
    partners = {s, rightOfBorder};
  } else {
    partners = {leftOfBorder, s};
  }
  return partners;
}

bool ResizeByBorder(ColumnTable& table, ResizePartners partners, std::int16_t leftStart, std::int16_t rightStart,
                    std::int32_t dx) {
  if (partners.left < 0 || partners.right < 0) return false;
  // Here dx counts from the start of the drag, not from the previous call; a refused step leaves
  // the last accepted widths.
  const std::int32_t left = leftStart + dx, right = rightStart - dx;
  if (left < 0 || right < 0) return false;
  table.columns[static_cast<std::size_t>(partners.left)].width = static_cast<std::int16_t>(left);
  table.columns[static_cast<std::size_t>(partners.right)].width = static_cast<std::int16_t>(right);
  return true;
}

std::int16_t HeadingDropPosition(const ColumnTable& table, std::int32_t x) {
  const std::int16_t count = Count(table);
  if (count == 0) return -1;
  std::int32_t left = 0, previousWidth = 80;
  for (std::int16_t j = 0; j < count; ++j) {
    // Halves round down, so the middle pixel of an odd width belongs to no gap: for 81 pixels
    // starting at 160, x = 200 gives -1.
    const std::int32_t width = Width(table, j);
    // Gap j: from half the previous column's width before column j up to its middle.
    if (x >= left - previousWidth / 2 && x < left + width / 2) return j;
    previousWidth = width;
    left += width;
  }
  // Past half the last column: the end.
  if (x >= left - previousWidth / 2) return count;
  return -1;
}

bool MoveHeadingColumn(ColumnTable& table, std::int16_t i, std::int16_t gap, std::int16_t& sortColumn) {
  const std::int16_t count = Count(table);
  if (i < 0 || i >= count || gap < 0 || gap > count || gap == i || gap == i + 1) return false;
  // The gap was counted with column i still in place; erasing it lowers later gaps by one, so
  // column 0 sent to gap 4 lands at 3.
  const std::int16_t v = gap < i ? gap : static_cast<std::int16_t>(gap - 1);
  RecordListColumn moved = table.columns[static_cast<std::size_t>(i)];
  table.columns.erase(table.columns.begin() + i);
  table.columns.insert(table.columns.begin() + v, std::move(moved));
  table.stretch = Follow(table.stretch, i, v);
  sortColumn = Follow(sortColumn, i, v);
  return true;
}
