/*
 * Runs a modal list in which the user chooses rows and, in a drag list, carries them to other
 * places. Setup puts the list pane where the layout has its placeholder, Before sizes and titles
 * the window, and After cuts the request's rows down to the highlighted ones. The pane works on
 * the request's own rows, so a drag reorders the answer itself and nothing is copied back.
 * Highlights are kept by row number, so whatever moves or removes rows must keep both in step.
 */
#include "dialogs/custom_choose_list.h"

#include <algorithm>
#include <cmath>

#include "foundation/int_set.h"
#include "dialogs/custom_ask.h"
#include "dialogs/list_selection.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {

// In points; Before multiplies it by the form's scale.
constexpr std::int32_t kDialogHeight = 300;

}  // namespace

// Only the rows from the lower to the higher of the two places change. For 1 to 3 in a, b, c, d
// the part b, c, d rotates to c, d, b, and its highlights 1, 0, 1 become 0, 1, 1. Equal or
// out-of-range places leave everything as it is.
void MoveChooseListRow(std::vector<std::string>& rows, CListSelection& selection, std::int32_t from, std::int32_t to) {
  const auto count = static_cast<std::int32_t>(rows.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  const std::int32_t low = std::min(from, to), high = std::max(from, to);
  std::vector<bool> highlighted;
  for (std::int32_t row = low; row <= high; ++row) highlighted.push_back(selection.IsSelected(row));
  // Generic because it turns two kinds of vector; using the same rotation for both keeps each
  // highlight with its row.
  const auto rotate = [&](auto first, auto last) {
    if (from < to) std::rotate(first, first + 1, last);
    else std::rotate(first, last - 1, last);
  };
  rotate(rows.begin() + low, rows.begin() + high + 1);
  rotate(highlighted.begin(), highlighted.end());
  for (std::int32_t row = low; row <= high; ++row) {
    if (highlighted[static_cast<std::size_t>(row - low)]) selection.Set().Select(row);
    else selection.Set().Clear(row);
  }
  if (selection.focusRow == from) selection.focusRow = to;
  if (selection.anchor == from) selection.anchor = to;
}

std::string CChooseListPane::GetText(std::int32_t row, std::int16_t column) {
  if (row < 0 || static_cast<std::size_t>(row) >= mRows.size()) return {};
  return ChooseListCell(mRows[static_cast<std::size_t>(row)], column);
}

// The list handles the press first, because a drag may only start on a row that is highlighted
// afterwards. Double clicks and presses with Shift or Control never start one; -1 means that no
// row is being carried.
bool CChooseListPane::DoClick(Point point, const CMachineEvent& event) {
  const bool handled = CListPane::DoClick(point, event);
  const std::int32_t row = RowAt(point.y);
  mDragRow = draggable && gClickCount < 2 && !ShiftDown() && !ControlDown() && row >= 0 && row < Rows() &&
                     selection.IsSelected(row)
                 ? row
                 : -1;
  return handled;
}

// While a row is carried the base class doesn't see the move, so the highlight isn't extended as
// in other lists.
void CChooseListPane::MouseMoved(Point windowPoint, const CRegion* region) {
  if (mDragRow < 0 || !gMouseButtonDown || gLastClickedView != this) {
    CListPane::MouseMoved(windowPoint, region);
    return;
  }
  const Point point = PanePoint(windowPoint);
  if (point.y >= frame.bottom) ScrollTo(topRow + 1);
  if (point.y < frame.top) ScrollTo(topRow - 1);
  // The inner clamp keeps a pointer above or below the pane on its edge, the outer one keeps the
  // target an existing row. A carried row implies at least one row, so the bounds are in order.
  const std::int32_t to = std::clamp(RowAt(std::clamp(point.y, frame.top, frame.bottom - 1)), 0, Rows() - 1);
  if (to == mDragRow) return;
  MoveChooseListRow(mRows, selection, mDragRow, to);
  // The next move has to start from where the row now stands.
  mDragRow = to;
  Refresh();
}

void CChooseListPane::DoMouseUp(const CMachineEvent& event) {
  mDragRow = -1;
  CListPane::DoMouseUp(event);
}

void CCustomChooseList::AdjustHeader(FormHeader& header) {
  CForm::AdjustHeader(header);
  // The user may make it larger than it opens, never smaller.
  header.flags = static_cast<std::int16_t>(header.flags | kFormResizable | kFormMinIsDesign);
}

void CCustomChooseList::Setup(void*) {
  SetTextString(kPrompt, mRequest.prompt);
  SetTextString(kMeta, mRequest.meta);
  const std::int32_t columns = ChooseListColumns(mRequest);
  const std::int32_t width = ChooseListColumnWidth(columns);
  ColumnTable table;
  for (std::int32_t c = 0; c < columns; ++c) {
    RecordListColumn column;
    column.width = static_cast<std::int16_t>(std::lround(width * scale));
    column.field = static_cast<std::int16_t>(c);
    table.columns.push_back(column);
  }
  CPane* placeholder = GetPane(kPlaceholder);
  // Without the placeholder no list is made, which is why Before and After test mList.
  if (!placeholder) return;
  const Rect place{placeholder->hEncl, placeholder->vEncl, placeholder->hEncl + placeholder->width,
                   placeholder->vEncl + placeholder->height};
  HideItem(kPlaceholder);
  mList = new CChooseListPane(mRequest.rows);
  mList->Setup(window, this, this, place, std::move(table), static_cast<std::int32_t>(mRequest.rows.size()),
               kPlaceholder, ELASTIC, ELASTIC);
  mList->selection.flags = static_cast<std::uint16_t>(ChooseListFlags(mRequest)) | kListLiveNotify;
  mList->draggable = ChooseListDraggable(mRequest);
  // Item numbers start at 1, the vector at 0. From here on the placeholder's number leads to the
  // list.
  items[kPlaceholder - 1].pane = mList;
}

bool CCustomChooseList::Before(void*) {
  // Only the size: no script Before handler and no first focus here.
  const std::int32_t columns = ChooseListColumns(mRequest);
  SizeClientArea(*this, static_cast<std::int32_t>(std::ceil(ChooseListDialogWidth(columns) * scale)),
                 static_cast<std::int32_t>(std::ceil(kDialogHeight * scale)));
  if (!mRequest.title.empty() && window) CWindow::SetTitle(window, mRequest.title);
  if (mList) mList->BecomeTarget();
  return true;
}

void CCustomChooseList::After() {
  afterDone = true;
  if (!mList || ChooseListAnswersAll(mRequest)) return;
  // Backwards, since the highlights keep their old row numbers. With A and C chosen of A, B, C,
  // erasing B moves C to row 1, but C was already checked as row 2.
  for (auto row = static_cast<std::int32_t>(mRequest.rows.size()) - 1; row >= 0; --row)
    if (!mList->selection.IsSelected(row)) mRequest.rows.erase(mRequest.rows.begin() + row);
  mList->RowCountChanged(static_cast<std::int32_t>(mRequest.rows.size()));
}

bool RunChooseListDialog(ChooseListRequest& request) {
  return RunModalForm(new CCustomChooseList(request), kAskForm, nullptr, nullptr);
}
