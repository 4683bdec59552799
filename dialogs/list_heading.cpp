/*
 * Paints column titles from left to right over a list, using the list's own column widths and
 * sideways scroll so that titles and columns stay aligned.
 */
#include "dialogs/list_heading.h"

#include <cmath>
#include <string>

#include "dialogs/list_pane.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"

// The height is rounded up before the two extra pixels are added: scale 1.5 gives 28.5, then 29,
// then 31.
std::int32_t ListHeadingHeight(double scale) { return static_cast<std::int32_t>(std::ceil(19 * scale)) + 2; }

void DrawColumnHeadings(CPane& pane, const ColumnTable& columns, std::int16_t sortColumn, std::int32_t offset) {
  const Rect& frame = pane.frame;
  pane.SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  pane.FillRect(frame);
  // The running left edge of the column. With frame.left 0, offset 50 and a first width of 40 it
  // starts at -50, skips that column, and draws the next from -10.
  std::int32_t sum = frame.left - offset;
  for (std::size_t c = 0; c < columns.columns.size() && sum < frame.right; ++c) {
    const RecordListColumn& column = columns.columns[c];
    if (sum + column.width <= frame.left) {  // scrolled out of view at the left
      sum += column.width;
      continue;
    }
    const Rect cell{sum + 3, frame.top + 2, sum + column.width - 4, frame.bottom - 2};
    const bool sorted = static_cast<std::int16_t>(c) == sortColumn;
    if (sorted) {
      pane.SetForeColour(RGBColour(224, 232, 244), 1.0f);
      pane.FillRect({sum, frame.top, sum + column.width, frame.bottom});
    }
    pane.SetForeColour(sorted ? RGBColour(0, 0, 128) : RGBColour(0, 0, 0), 1.0f);
    const std::string title = column.title.value_or("");
    pane.DrawText(title.data(), static_cast<std::int16_t>(title.size()), cell, column.kind == 'D' ? 'R' : column.kind);
    sum += column.width;
    pane.SetForeColour(kListGridLine, 1.0f);
    // Drawn after the sorted column's fill, which would otherwise cover this last pixel of the
    // column.
    pane.FillRect({sum - 1, frame.top, sum, frame.bottom});
  }
  pane.SetForeColour(kListGridLine, 1.0f);
  pane.FillRect({frame.left, frame.bottom - 1, frame.right, frame.bottom});
}

void CListHeading::Draw(const Rect&) {
  // Sort column -1 equals no column index, so no heading is marked.
  if (list) DrawColumnHeadings(*this, list->columns, -1, list->leftOffset);
}
