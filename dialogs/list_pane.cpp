/*
 * Shows a scrolling table of rows and columns and turns mouse, keyboard and menu input into
 * scrolling, selection changes, copying, printing and speech. Row contents are fetched on demand:
 * LoadRow makes a row current and GetText then reads its cells, an order that drawing, text export
 * and speech all follow. The selection object decides which rows are highlighted, and its callback
 * passes changes to the supervisor as a command. The vertical position is a row index, topRow,
 * while the horizontal one is a pixel offset. Commands the pane does not handle go on to the
 * supervisor.
 */
#include "dialogs/list_pane.h"

#include "dialogs/column_spec_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dialogs/speak_selection.h"
#include "dialogs/stored_page_setup.h"
#include "foundation/colour_table.h"
#include "foundation/int_set.h"
#include "dialogs/list_print.h"
#include "dialogs/list_print_window.h"
#include "dialogs/list_view_options.h"
#include "dialogs/speak_form.h"
#include "platform/window/clipboard.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/item_help.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

namespace {

// Converts pixels at 96 per inch to points at 72 per inch: 13 pixels are 9.75 points.
constexpr double kPointsPerListPixel = 72.0 / 96.0;

// Shared by all list panes and not owned here, so the object must stay valid while it is set.
// While it is null, copying does nothing.
MClipboard* sClipboard = nullptr;

}  // namespace

// An index outside 0 to 9 takes the colour of entry 0.
COLORREF RowTextColour(std::int16_t index) { return ColourWordOf(kRowColourTable[index >= 0 && index < 10 ? index : 0]); }

void SetListClipboard(MClipboard* clipboard) { sClipboard = clipboard; }
MClipboard* ListClipboard() { return sClipboard; }

// Must run before the pane is drawn or scrolled, since its last step sets the row height that the
// row arithmetic divides by. The table is taken over by value, and its stretch column is fitted to
// the width of place.
void CListPane::Setup(CView* enclosure, CBureaucrat* newSupervisor, CForm* owner, const Rect& place, ColumnTable table,
                      std::int32_t rows, std::int16_t item, std::uint8_t hSize, std::uint8_t vSize) {
  ownerForm = owner;
  columns = std::move(table);
  itemId = item;
  selection.SetRows(rows);
  // The callback captures this pane's address, so a copy of the selection would still notify this
  // pane.
  selection.notify = [this] { NotifySupervisor(); };
  InitPane(enclosure, newSupervisor, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(place.Height()),
           place.left, place.top, hSize, vSize);
  shown = active = activeLook = true;
  wantsClicks = true;
  opaque = true;
  drawsOwnBackground = true;
  focusLevel = 2;
  FitStretchColumn(place.Width());
  ApplyFont();
}

// The row height is worked out again before the redraw, because the row positions depend on it.
void CListPane::SetFont(std::int32_t choice) {
  mFontChoice = choice;
  ApplyFont();
  Refresh();
}

void CListPane::SetCustomFont(const FontSpec& font) {
  mCustomFont = font;
  SetFont(kListCustomFont);
}

FontSpec CListPane::ListFont() const {
  switch (mFontChoice) {
    case kListInterfaceFont: return StandardFont();
    // The pixel size is scaled first and then converted to points: at a scale of 1.5 this gives 13
    // × 1.5 × 0.75 = 14.625 points.
    case kListArialFont: return FontSpec{"Arial", 13 * UIScaleFactor() * kPointsPerListPixel, 0};
    default: return mCustomFont;
  }
}

std::int16_t CListPane::FontRowHeight(std::int32_t choice, double screenScale) const {
  // Rounds up so that text is not clipped: 16 × 1.1 = 17.6 gives 18. Taking off 1e-9 first keeps a
  // product that rounding error has pushed just above a whole number from gaining an extra pixel.
  if (choice == kListInterfaceFont) return static_cast<std::int16_t>(std::ceil(16 * screenScale - 1e-9));
  if (choice == kListArialFont) return static_cast<std::int16_t>(std::ceil(18 * screenScale - 1e-9));
  return 33;
}

void CListPane::ApplyFont() {
  // A positive requested height wins over the font's own. The result must stay above zero, because
  // VisibleRows and DrawRows divide by it.
  rowHeight = rowHeightRequest > 0 ? rowHeightRequest : FontRowHeight(mFontChoice, UIScaleFactor());
}

// Returns the font that was selected before, which the caller hands to RestoreFont when it has
// finished drawing. Without a device context both calls leave everything as it is.
FontSpec CListPane::SelectListFont() {
  CWindowDC* dc = Dc();
  if (!dc) return {};
  const FontSpec before = dc->Font();
  dc->SelectFont(ListFont());
  return before;
}

void CListPane::RestoreFont(const FontSpec& before) {
  if (CWindowDC* dc = Dc()) dc->SelectFont(before);
}

void CListPane::FitStretchColumn(std::int32_t paneWidth) {
  // The stretch column takes up what the other columns leave of the width.
  if (columns.stretch >= 0 && columns.stretch < static_cast<std::int16_t>(columns.columns.size())) {
    std::int32_t sum = 0;
    for (const RecordListColumn& c : columns.columns) sum += c.width;
    auto& stretch = columns.columns[static_cast<std::size_t>(columns.stretch)];
    // Adding the pane width and subtracting the sum gives the column its old width plus the unused
    // space. With widths 100, 50 (stretch) and 120 in a pane of 400, it becomes 50 + 400 - 270 =
    // 180. In a pane of 200 the result would be -20, so the minimum of 20 applies.
    stretch.width = static_cast<std::int16_t>(std::max<std::int32_t>(stretch.width + paneWidth - sum, 20));
  }
}

// The selection learns the new count before the supervisor is notified, so a supervisor that asks
// about the selection sees the new state. The top row is kept inside the list, or at 0 when the
// list is empty.
void CListPane::RowCountChanged(std::int32_t rows) {
  selection.SetRows(rows);
  topRow = std::clamp(topRow, 0, std::max(rows - 1, 0));
  NotifySupervisor();
  Refresh();
}

std::string CListPane::ReportTitle() const {
  return ownerForm && ownerForm->window ? gWindowSystem->GetWindowText(ownerForm->window->hwnd) : std::string();
}

// Cells are separated by tabs and a row ends with a newline. The result holds the rows in list
// order, not in the order they were selected.
std::string CListPane::RowsText(bool highlightedOnly) {
  std::string text;
  for (std::int32_t row = 0; row < Rows(); ++row) {
    if (highlightedOnly && !selection.IsSelected(row)) continue;
    // A row that cannot be loaded ends the text; the rows before it are kept.
    if (!LoadRow(row)) break;
    for (std::size_t c = 0; c < columns.columns.size(); ++c) {
      if (c) text += '\t';
      text += GetText(row, static_cast<std::int16_t>(c));
    }
    text += '\n';
  }
  return text;
}

std::string CListPane::ColumnLayoutText(double screenScale) const {
  std::string text;
  for (std::size_t c = 0; c < columns.columns.size(); ++c) {
    const RecordListColumn& column = columns.columns[c];
    if (c) text += '\t';
    text += ColumnSpecText(column.title.value_or(""), column.width, screenScale * 1.1,
                           static_cast<std::int16_t>(c) == columns.stretch, column.kind);
  }
  return text;
}

// Counts whole rows: a height of 100 with rows of 18 gives 5. The minimum of 1 lets paging still
// move in a pane lower than one row.
std::int32_t CListPane::VisibleRows() const { return std::max<std::int32_t>(frame.Height() / rowHeight, 1); }

// Covers the wider of the columns and the pane, so the highlight and the focus frame reach across
// both. A row above topRow gets a rectangle above the frame.
Rect CListPane::RowRect(std::int32_t row) const {
  const std::int32_t top = frame.top + (row - topRow) * rowHeight;
  return {std::min(ColumnsLeft(), frame.left), top, std::max(ColumnsLeft() + TotalWidth(), frame.right), top + rowHeight};
}

Rect CListPane::CellRect(std::int16_t column, std::int32_t row) const {
  std::int32_t left = ColumnsLeft();
  for (std::int16_t c = 0; c < column && c < static_cast<std::int16_t>(columns.columns.size()); ++c)
    left += columns.columns[static_cast<std::size_t>(c)].width;
  const std::int32_t top = frame.top + (row - topRow) * rowHeight;
  const std::int32_t width = column < static_cast<std::int16_t>(columns.columns.size())
                                 ? columns.columns[static_cast<std::size_t>(column)].width
                                 : 0;
  // Leaves out the last pixel of the column, where the separator is drawn: columns of 80 and 50
  // starting at 0 give the second cell 81 to 129. A column index past the end gives a rectangle
  // whose right edge lies left of its left edge.
  return {left + 1, top, left + width - 1, top + rowHeight - 1};
}

// A point right of the last column yields the column count, so callers must check the index before
// using it. With columns of 80 and 50 starting at 0, x = 79 is column 0, x = 80 is column 1 and x
// = 130 gives 2.
void CListPane::ColumnAt(Point point, std::int16_t& column, std::int32_t& row) const {
  std::int32_t sum = ColumnsLeft();
  column = 0;
  while (column < static_cast<std::int16_t>(columns.columns.size())) {
    sum += columns.columns[static_cast<std::size_t>(column)].width;
    if (sum > point.x) break;
    ++column;
  }
  row = RowAt(point.y);
}

std::int32_t CListPane::TotalWidth() const {
  std::int32_t total = 0;
  for (const RecordListColumn& column : columns.columns) total += column.width;
  return total;
}

void CListPane::ScrollSideways(std::int32_t left) {
  // The furthest offset brings the right edge of the columns to the right edge of the pane:
  // columns of 500 in a width of 300 stop at 200. Columns that fit stay at 0.
  left = std::clamp(left, 0, std::max(TotalWidth() - width, 0));
  if (left == leftOffset) return;
  leftOffset = left;
  Refresh();
  // The heading is redrawn as well, so that its titles stay above their columns.
  if (heading) heading->Refresh();
}

void CListPane::ScrollTo(std::int32_t first) {
  // The last page stays full: 100 rows with 20 visible stop at top row 80, and a list shorter than
  // the pane stays at 0. Callers rely on this clamp and pass values below zero or past the end.
  first = std::clamp(first, 0, std::max(Rows() - VisibleRows(), 0));
  if (first == topRow) return;
  topRow = first;
  Refresh();
}

// Moves as little as needed: with 20 visible rows from row 0, asking for row 25 makes row 6 the
// top one and puts 25 at the bottom.
void CListPane::ScrollToRow(std::int32_t row) {
  if (row < 0) return;
  if (row < topRow) ScrollTo(row);
  else if (row > topRow + VisibleRows() - 1) ScrollTo(row - VisibleRows() + 1);
}

void CListPane::RevealRow(std::int32_t row) {
  if (row < 0) return;
  // Unlike ScrollToRow, this brings a hidden row to about the middle: row 50 with 20 visible rows
  // gives top row 40. A row already in view causes no scrolling.
  if (row < topRow || row > topRow + VisibleRows() - 1) ScrollTo(row - VisibleRows() / 2);
}

void CListPane::InvalidateRow(std::int32_t row) {
  // VisibleRows leaves out a row cut off by the bottom edge, so the test reaches past it to have
  // that row redrawn too.
  if (row >= topRow && row <= topRow + VisibleRows() + 1) InvalidateRect(RowRect(row));
}

void CListPane::RedrawRows(const std::vector<std::int32_t>& rows) {
  for (std::int32_t row : rows) InvalidateRow(row);
  // The dotted focus frame can change on a row whose highlight did not, so the focus row is
  // redrawn in any case.
  InvalidateRow(selection.focusRow);
}

void CListPane::NotifySupervisor() {
  // The notice is the item id combined with kListNoticeBit. A pane whose item id is zero or
  // negative sends none.
  if (supervisor && itemId > 0) supervisor->DoCommand(static_cast<std::int32_t>(itemId | kListNoticeBit));
}

void CListPane::Draw(const Rect& r) {
  const FontSpec before = SelectListFont();
  DrawRows(r);
  RestoreFont(before);
}

void CListPane::DrawRows(const Rect& r) {
  const bool windowActive = IsActive();
  SetBackColour(gWindowSystem->GetSysColor(COLOR_WINDOW));
  // Turns the update area into row numbers: with topRow 5, rows of 18 and an area from 40 to 90
  // below the frame's top, first is 5 + 2 = 7 and last is 5 + 5 = 10. Row 10 starts exactly at 90,
  // so the loop's bounds test leaves it out.
  const std::int32_t first = topRow + std::max<std::int32_t>(r.top - frame.top, 0) / rowHeight;
  const std::int32_t last = topRow + (r.bottom - frame.top) / rowHeight;
  bool rowsLoad = true;
  for (std::int32_t row = first; row <= last; ++row) {
    const Rect rowRect{frame.left, frame.top + (row - topRow) * rowHeight, frame.right,
                       frame.top + (row - topRow + 1) * rowHeight};
    if (rowRect.top >= r.bottom || rowRect.top >= frame.bottom) break;
    // Rows past the end of the list still get a background, so the striping runs on to the bottom
    // of the pane.
    const bool exists = row < Rows() && rowsLoad;
    if (exists && !LoadRow(row)) rowsLoad = false;  // a row that cannot be read ends the drawing
    if (exists && rowsLoad) ++rowsLoaded;
    if (exists && rowsLoad && selection.IsSelected(row)) {
      SetForeColour(windowActive ? kListHilite : kListInactiveHilite, 1.0f);
      FillRect(rowRect);
    } else if (row % 2 == 1) {
      SetForeColour(kListShading, 1.0f);
      FillRect(rowRect);
    } else {
      EraseRect(rowRect);
    }
    if (!exists || !rowsLoad) continue;
    std::int32_t sum = ColumnsLeft();
    for (std::size_t c = 0; c < columns.columns.size() && sum < r.right; ++c) {
      const std::int32_t width = columns.columns[c].width;
      const Rect cell{sum + 2, rowRect.top + 1, sum + width - 1, rowRect.bottom - 1};
      // The running edge moves on before the column may be skipped; otherwise the columns after a
      // skipped one would be drawn too far left.
      sum += width;
      if (cell.right < r.left) continue;
      DrawCell(row, static_cast<std::int16_t>(c), cell);
    }
  }
  // Column separators.
  SetForeColour(kListGridLine, 1.0f);
  std::int32_t sum = ColumnsLeft();
  // The last column gets no separator. Comparing c + 1 also keeps an empty table from wrapping the
  // unsigned size below zero.
  for (std::size_t c = 0; c + 1 < columns.columns.size(); ++c) {
    sum += columns.columns[c].width;
    FillRect({sum - 1, r.top, sum, r.bottom});
  }
  // The focus row, dotted, while the pane is the target.
  if (gGopher == this && Rows() > 0 && selection.focusRowMode) {
    SetForeColour(RGBColour(96, 96, 96), 1.0f);
    FrameRect(RowRect(selection.focusRow));
  }
  // Drawn last so that it lies over the rows, separators and focus frame.
  DrawDropFeedback();
}

void CListPane::ShowDropFeedback(const Rect* place) {
  // A null place becomes the empty rectangle, which DrawDropFeedback takes as nothing to draw. An
  // unchanged place returns early, so repeated calls during a drag do not redraw the list.
  const Rect next = place ? *place : Rect{};
  if (next == mDropFeedback) return;
  mDropFeedback = next;
  Refresh();
}

void CListPane::DrawDropFeedback() {
  const Rect& r = mDropFeedback;
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (r.bottom - r.top <= 2) {
    // An insertion mark between rows.
    SetForeColour(kListDropFeedback, 1.0f);
    FillRect(r);
    return;
  }
  SetForeColour(kListDropFeedback, 0.2f);
  FillRect(r);
  SetForeColour(kListDropFeedback, 0.4f);
  constexpr std::int32_t pen = 3;
  FillRect({r.left, r.top, r.right, r.top + pen});
  FillRect({r.left, r.bottom - pen, r.right, r.bottom});
  // The side bars run between the top and bottom bars, so no corner is filled twice at partial
  // opacity.
  FillRect({r.left, r.top + pen, r.left + pen, r.bottom - pen});
  FillRect({r.right - pen, r.top + pen, r.right, r.bottom - pen});
}

void CListPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  const std::string text = GetText(row, column);
  if (text.empty()) return;
  SetForeColour(IsActive() ? TextColour(row) : kListInactiveText, 1.0f);
  const char kind = columns.columns[static_cast<std::size_t>(column)].kind;
  const Rect inset{cell.left + 2, cell.top, cell.right - 4, cell.bottom};
  // Kind 'D' is drawn right-aligned like 'R'; the other kinds are passed on as the alignment
  // unchanged.
  DrawText(text.data(), static_cast<std::int16_t>(std::min<std::size_t>(text.size(), 255)), inset,
           kind == 'D' ? 'R' : kind);
}

// GetKeyState sets its high bit while a key is held, which makes the result negative.
bool CListPane::ShiftDown() const { return gWindowSystem && gWindowSystem->GetKeyState(VK_SHIFT) < 0; }
bool CListPane::ControlDown() const { return gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0; }

void CListPane::BecomeTarget() {
  if (gGopher == this) return;
  CPane::BecomeTarget();
  // DrawRows frames the focus row just while this pane is the target, so that row has to be
  // redrawn when the pane becomes it.
  InvalidateRow(selection.focusRow);
}

bool CListPane::DoClick(Point point, const CMachineEvent&) {
  if (IsActive()) BecomeTarget();
  const std::int32_t row = RowAt(point.y);
  // A repeated click on an existing row goes to DoubleClick and does not press the selection
  // again. Below the last row it is handled like a single click.
  if (gClickCount >= 2 && row >= 0 && row < Rows()) {
    DoubleClick(row);
    return true;
  }
  std::vector<std::int32_t> changed;
  selection.Press(row, ShiftDown(), ControlDown(), &changed);
  RedrawRows(changed);
  ScrollToRow(selection.focusRow);
  return true;
}

// Clicks count as near when they fall on the same row, however far apart they are sideways. The
// pane's vertical origin is added because RowAt works in pane coordinates.
bool CListPane::IsNearLastClick(Point last, Point point) const {
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  return RowAt(last.y + v) == RowAt(point.y + v);
}

void CListPane::MouseMoved(Point windowPoint, const CRegion* region) {
  if (gMouseButtonDown && gLastClickedView == this) {
    const Point point = PanePoint(windowPoint);
    std::vector<std::int32_t> changed;
    // The height is clamped to the frame, so a pointer dragged outside selects at the nearest
    // edge. The row is worked out before the scrolling below, which moves one row for each mouse
    // event outside the frame.
    const std::int32_t row = std::clamp(RowAt(std::clamp(point.y, frame.top, frame.bottom - 1)), -1, Rows());
    if (point.y >= frame.bottom) ScrollTo(topRow + 1);
    if (point.y < frame.top) ScrollTo(topRow - 1);
    selection.TrackTo(row, ShiftDown(), ControlDown(), &changed);
    RedrawRows(changed);
    return;
  }
  CPane::MouseMoved(windowPoint, region);
}

void CListPane::DoMouseUp(const CMachineEvent&) { selection.Release(); }

void CListPane::DoubleClick(std::int32_t) {
  // With this flag a double click takes the same path as the Enter key, so both give the same
  // result; otherwise it sends the list's notice.
  if (selection.flags & kListDoubleClickIsEnter) {
    CMachineEvent enter;
    enter.kind = CMachineEvent::kKey;
    DoKeyDown(kKeyEnter, enter);
    return;
  }
  NotifySupervisor();
}

void CListPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Character 0 marks keys that produce no character. Home, End and the page keys move the view
  // and leave the selection alone.
  if (character == 0 && event.kind == CMachineEvent::kKey) {
    switch (event.wParam) {
      case VK_HOME: ScrollTo(0); return;
      case VK_END: ScrollTo(Rows() - VisibleRows()); return;
      case VK_PRIOR: PageUp(); return;
      case VK_NEXT: PageDown(); return;
      default: break;
    }
  }
  std::int32_t target = -1;
  const std::int32_t oldFocus = selection.focusRow;
  CSet before(Rows());
  for (std::int32_t k = 1, n; (n = selection.Set().NthSetBit(k)) >= 0; ++k) before.Select(n);
  if (selection.Key(character, ShiftDown(), ControlDown(), &target)) {
    InvalidateRow(oldFocus);
    Refresh();
    // The target stays -1 when the key handler names no row; the focus row is then brought into
    // view.
    ScrollToRow(target >= 0 ? target : selection.focusRow);
    return;
  }
  CPane::DoKeyDown(character, event);
}

void CListPane::AdjustCursor(Point point, const CRegion* region) {
  ShowListPartHelp(*this, 0);
  CPane::AdjustCursor(point, region);
}

void CListPane::ShowContextMenu(Point point, const CMachineEvent&) {
  // Brings the command states up to date before the menu is built and shown.
  if (gBartender) gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  AddContextCommands(*menu);
  menu->AddItems({kCopyCommand, kSelectAllCommand, 0, kPrintCommand});
  // A record list's frame offers its column settings (nothing is enabled for other lists).
  menu->AddItems({kCopyListViewSettingsCommand, kPasteListViewSettingsCommand, kCustomiseListViewCommand});
  const std::int32_t command = menu->Show(LocalToScreen(point));
  menu->Dispose();
  // The menu is disposed of before the command runs, and a result of 0 runs nothing.
  if (command) DoCommand(command);
}

void CListPane::AddContextCommands(CContextMenu&) {}

bool CListPane::ScrollWheel(bool, std::int32_t amount) {
  // A positive amount (the wheel turned towards the user) shows later rows, as in every
  // scrolled pane.
  ScrollTo(topRow + amount);
  return true;
}

void CListPane::PageUp() { ScrollTo(topRow - VisibleRows()); }
void CListPane::PageDown() { ScrollTo(topRow + VisibleRows()); }

void CListPane::ChangeSize(const Rect& delta, bool redraw) {
  if (columns.stretch >= 0 && columns.stretch < static_cast<std::int16_t>(columns.columns.size())) {
    // The stretch column takes what the others leave of the new width, none when they
    // leave nothing: then the columns run past the right edge and scroll sideways.
    auto& stretch = columns.columns[static_cast<std::size_t>(columns.stretch)];
    const std::int32_t others = TotalWidth() - stretch.width;
    // Must be computed before CPane::ChangeSize, while width still holds the old value. A pane of
    // 400 growing by 100 with other columns of 220 gives the stretch column 280. A change in
    // height alone leaves its width as it is.
    const std::int32_t next = width + delta.right - delta.left;
    if (delta.right != delta.left) stretch.width = static_cast<std::int16_t>(std::max(next - others, 0));
  }
  CPane::ChangeSize(delta, redraw);
  // Called last, when both the column widths and the pane's size are final.
  ColumnsLaidOut();
}

namespace {

constexpr std::int32_t kSpeakCommand = 3016;
constexpr std::int32_t kSpeakAgainCommand = 3017;

// A list pane as the speech reads it: its highlighted rows, each loaded before its cells.
class SpokenListPane : public SpeakableList {
 public:
  // Takes a list of the highlighted rows, in ascending order, when it is made; later selection
  // changes do not reach it. It refers to the pane without owning it and so must not outlive it.
  explicit SpokenListPane(CListPane& pane) : mPane(pane) {
    for (std::int32_t row = 0; row < pane.Rows(); ++row)
      if (pane.selection.IsSelected(row)) mRows.push_back(row);
  }
  std::int16_t ColumnCount() const override { return static_cast<std::int16_t>(mPane.columns.columns.size()); }
  // The address of the pane's column table stays the same across commands, although DoCommand
  // makes a new adapter for each one.
  const void* ColumnSetIdentity() const override { return &mPane.columns; }
  std::string ColumnTitle(std::int16_t column) const override {
    return mPane.columns.columns[static_cast<std::size_t>(column)].title.value_or("");
  }
  // n counts from 1: with three highlighted rows, 1 to 3 give rows and other values give -1.
  std::int32_t SelectedRow(std::int32_t n) const override {
    return n >= 1 && n <= std::int32_t(mRows.size()) ? mRows[std::size_t(n - 1)] : -1;
  }
  std::string CellText(std::int32_t row, std::int16_t column) override {
    // Loads a row once for all its cells. This holds as long as nothing else loads another row
    // into the pane between the calls.
    if (row != mLoaded) {
      mPane.LoadRow(row);
      mLoaded = row;
    }
    return mPane.GetText(row, column);
  }

 private:
  CListPane& mPane;
  std::vector<std::int32_t> mRows;
  std::int32_t mLoaded = -1;
};

}  // namespace

void CListPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kSpeakCommand:
    case kSpeakAgainCommand: {
      SpokenListPane spoken(*this);
      SpeakSelection(spoken, command == kSpeakCommand, &ChooseSpokenColumns);
      return;
    }
    case kSelectAllCommand:
      selection.SelectAll();
      Refresh();
      return;
    case kInvertSelectionCommand:
      selection.Invert();
      Refresh();
      return;
    case kCopyCommand:
      CopyRows();
      return;
    case kPrintCommand:
      PrintCommand();
      return;
    case kPageSetupCommand:
      // On a pane without a kept page the command ends here and is not passed to the supervisor.
      if (PrintsOnKeptPage()) RunStoredPageSetup(GetPrintOptionsID());
      return;
    default:
      if (supervisor) supervisor->DoCommand(command, a, b);
  }
}

void CListPane::UpdateMenus() {
  if (supervisor) supervisor->UpdateMenus();
  // Selecting all and inverting make no sense in a list limited to one selected row, so they are
  // not enabled there.
  if (!(selection.flags & kListSingle)) {
    EnableMenuCommand(kSelectAllCommand);
    EnableMenuCommand(kInvertSelectionCommand);
  }
  // Copying needs rows but no selection, because CopyRows takes the whole list when nothing is
  // highlighted.
  if (Rows() > 0) EnableMenuCommand(kCopyCommand);
  EnableMenuCommand(kPrintCommand);
  if (PrintsOnKeptPage()) EnableMenuCommand(kPageSetupCommand);
  if (SpeakCommandsEnabled(selection.Count() > 0)) {
    EnableMenuCommand(kSpeakCommand);
    EnableMenuCommand(kSpeakAgainCommand);
  }
}

void CListPane::CopyRows() {
  MClipboard* clipboard = ListClipboard();
  if (!clipboard) return;
  // With no highlighted rows the whole list is copied.
  clipboard->SetText(RowsText(selection.Count() > 0));
}

void CListPane::PrintCommand() {
  // A pane with its own report prints just the highlighted rows when some but not all are
  // highlighted: 3 of 10 print 3, while 0 or 10 of 10 print the whole list. Other panes go through
  // AskAndPrintList instead.
  if (PrintsOwnReport()) Print(selection.Count() > 0 && selection.Count() < Rows(), false);
  else AskAndPrintList(*this);
}

void CListPane::Print(bool highlightedOnly, bool subtotal) {
  ListPrintRequest request;
  request.title = ReportTitle();
  request.highlightedOnly = highlightedOnly;
  request.subtotal = subtotal;
  PrintList(*this, request);
}
