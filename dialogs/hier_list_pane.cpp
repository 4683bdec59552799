/*
 * Draws the visible rows of a node list and turns mouse and keyboard input into selection,
 * expansion, reordering and commands for the supervisor. A press is classified in DoClick,
 * followed in MouseMoved and carried out in DoMouseUp, with mPress, mPressRow and mPressedInside
 * shared between them; a plain click on a selectable row acts at once through Choose. The
 * selection works in visible rows while the nodes have fixed positions, so a change in the number
 * of rows has to go through NodesChanged before a new row is selected.
 */
#include "dialogs/hier_list_pane.h"

#include <cmath>
#include <cstdlib>

#include "controls/scroll_pane.h"
#include "documents/document_hooks.h"
#include "documents/global_preferences.h"
#include "foundation/colour_table.h"
#include "foundation/draw_utils.h"
#include "dialogs/file_list.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/window.h"

namespace {

// Unscaled pixels of the rows' parts.
constexpr double kRowHeight = 20, kLevelIndent = 16, kIconGap = 4, kIconTextGap = 26, kTriangleCentre = 10;
constexpr double kTriangleSquareLeft = 2, kHoverLeft = 4, kHoverRight = 18, kHoverTop = 2, kHoverSide = 14;
// The pointer moves this far up or down before a press becomes a drag.
constexpr std::int32_t kDragStart = 4;
constexpr COLORREF kInactiveNavigatorHilite = RGBColour(192, 192, 192);
constexpr COLORREF kInactiveNavigatorBackground = RGBColour(232, 232, 232);

}  // namespace

// Rounds up to whole pixels: at a scale of 1.25 an indent of 16 gives 20, and 18 gives 22.5 and so
// 23. The small subtraction keeps a product that floating point leaves just above a whole number
// from gaining a pixel.
std::int32_t CHierNavListPane::Scaled(double pixels) const {
  return static_cast<std::int32_t>(std::ceil(pixels * UIScaleFactor() - 1e-9));
}

// The rows are counted from the nodes present at this call; nodes added later need NodesChanged.
void CHierNavListPane::SetupNavigator(CView* enclosure, CBureaucrat* newSupervisor, CForm* owner, const Rect& place,
                                      std::int16_t item, std::uint8_t hSize, std::uint8_t vSize) {
  ColumnTable table;
  table.columns.push_back({1, 0, 'L', 0, std::nullopt, ""});
  table.stretch = 0;
  rowHeightRequest = static_cast<std::int16_t>(Scaled(kRowHeight));
  Setup(enclosure, newSupervisor, owner, place, std::move(table), nodes.CountVisibleRows(), item, hSize, vSize);
  selection.flags = kListSelectable | kListSingle;
  selection.focusRowMode = false;
}

std::int16_t CHierNavListPane::FontRowHeight(std::int32_t choice, double screenScale) const {
  // Tree rows are lower than a plain list's in the same font.
  if (choice == kListInterfaceFont) return static_cast<std::int16_t>(std::ceil(13 * screenScale - 1e-9));
  if (choice == kListArialFont) return static_cast<std::int16_t>(std::ceil(16 * screenScale - 1e-9));
  return 33;
}

// Needed after every change in the number of visible rows. The hovered row is forgotten because
// its number may now belong to another node, and the full refresh makes separate row repaints
// unnecessary.
void CHierNavListPane::NodesChanged() {
  selection.SetRows(nodes.CountVisibleRows());
  mHoveredRow = -1;
  FitScrollBar();
  Refresh();
}

void CHierNavListPane::FitScrollBar() {
  if (!scrollFrame) return;
  auto* scroller = dynamic_cast<CScrollPane*>(scrollFrame);
  if (autoScrollBar && scroller) {
    // Rows that fit exactly need no bar: at a row height of 20, a pane 200 high holds 10 rows
    // without one and needs it for 11.
    const bool needed = height < Rows() * rowHeight;
    // When the bar has to appear or go, ShowScrollBars is the only step taken; the scroll range is
    // adjusted below only if the bar stays as it is.
    if (scroller->HasBar(true) != needed) {
      scroller->ShowScrollBars(false, needed);
      return;
    }
  }
  scrollFrame->ResetScrolling();
  scrollFrame->AdjustScrollBars();
}

void CHierNavListPane::ChangeSize(const Rect& delta, bool redraw) {
  CListPane::ChangeSize(delta, redraw);
  // Whether the rows fit depends on the height alone, so a change of width leaves the bar as it
  // is.
  if (delta.bottom - delta.top != 0) FitScrollBar();
}

// Only visible rows are searched, so a node under a collapsed parent gives false. Unlike Choose,
// this does not itself send the node's command.
bool CHierNavListPane::SelectByKey(std::int16_t iconValue, std::int16_t tabValue) {
  const std::int32_t row = nodes.RowOfKey(iconValue, tabValue);
  if (row < 0) return false;
  selection.SelectRow(row, false, true);
  Refresh();
  return true;
}

CHierListNode* CHierNavListPane::SelectCommand(std::int32_t command) {
  const std::int32_t row = nodes.FindRowByCommand(command);
  // The search may have expanded a parent, so the selection must learn the new row count before it
  // is given a row that may lie beyond the old one.
  NodesChanged();
  selection.SelectRow(row, false, true);
  Refresh();
  // Row 0 is also the answer for an unknown command, so the node returned may carry a different
  // command from the one asked for.
  return SelectedNode();
}

CHierListNode* CHierNavListPane::SelectedNode() {
  const std::int32_t node = SelectedNodePosition();
  return node ? &nodes.Node(node) : nullptr;
}

std::int32_t CHierNavListPane::SelectedNodePosition() const { return nodes.NodeOfRow(selection.First()); }

std::string CHierNavListPane::GetText(std::int32_t row, std::int16_t) {
  const std::int32_t node = nodes.NodeOfRow(row);
  return node ? nodes.Node(node).text : std::string();
}

// At scale 1 the text of a level 2 node begins 58 pixels from the left edge with an icon or
// picture (32 + 26), and 36 without (32 + 4).
std::int32_t CHierNavListPane::TextLeft(std::int32_t row) const {
  const std::int32_t n = nodes.NodeOfRow(row);
  if (!n) return frame.left;
  const CHierListNode& node = const_cast<CHierList&>(nodes).Node(n);
  const std::int32_t level = frame.left + node.level * Scaled(kLevelIndent);
  return level + (node.kind || node.picture ? Scaled(kIconTextGap) : Scaled(kIconGap));
}

// At scale 1 the square of a level 1 row spans 2 to 18 from the left edge, so its middle is the 10
// at which DrawRow centres the triangle. A row without a node is treated as level 1.
Rect CHierNavListPane::TriangleRect(std::int32_t row) const {
  const std::int32_t n = nodes.NodeOfRow(row);
  const std::int32_t level = n ? const_cast<CHierList&>(nodes).Node(n).level : 1;
  const std::int32_t left = frame.left + Scaled(kTriangleSquareLeft) + (level - 1) * Scaled(kLevelIndent);
  const Rect line = RowRect(row);
  const std::int32_t side = Scaled(kLevelIndent);
  const std::int32_t top = line.top + (line.Height() - side) / 2;
  return {left, top, left + side, top + side};
}

// The place is the same at every level, so on a level 1 parent the button lies over the triangle.
Rect CHierNavListPane::HoverButtonRect(std::int32_t row) const {
  const Rect line = RowRect(row);
  const std::int32_t top = line.top + Scaled(kHoverTop);
  return {frame.left + Scaled(kHoverLeft), top, frame.left + Scaled(kHoverRight), top + Scaled(kHoverSide + 1)};
}

void CHierNavListPane::Draw(const Rect& r) {
  const FontSpec before = SelectListFont();
  // Starts at the first row that touches the area to paint: with topRow 5, rows of 20 and an area
  // beginning 45 below the frame's top, that is row 7. An area beginning above the frame starts at
  // topRow.
  const std::int32_t first = topRow + std::max<std::int32_t>(r.top - frame.top, 0) / rowHeight;
  const SidebarColours colours = CurrentSidebarColours();
  const bool windowActive = IsActive();
  BringBarAlong();
  // The plain-sidebar preference paints the rows in the lists' own back colour.
  if (gWhiteSidebars) SetForeColour(gWindowSystem->GetSysColor(COLOR_WINDOW), 1.0f);
  else SetForeColour(windowActive ? ColourWordOf(colours.background) : kInactiveNavigatorBackground, 1.0f);
  FillRect(r);
  for (std::int32_t row = first; row < Rows(); ++row) {
    const Rect rowRect{frame.left, frame.top + (row - topRow) * rowHeight, frame.right,
                       frame.top + (row - topRow + 1) * rowHeight};
    if (rowRect.top >= r.bottom) break;
    DrawRow(row, rowRect, colours, windowActive);
  }
  RestoreFont(before);
  // The insertion mark is painted last, as the rows would otherwise cover it.
  if (!DropFeedback().IsEmpty()) {
    SetForeColour(kListDropFeedback, 1.0f);
    FillRect(DropFeedback());
  }
}

// Paints from back to front: highlight, press feedback, icon, triangle, hover button, text. The
// pressed looks show only while the pointer is over the place where the press began.
void CHierNavListPane::DrawRow(std::int32_t row, const Rect& rowRect, const SidebarColours& colours,
                               bool windowActive) {
  const std::int32_t n = nodes.NodeOfRow(row);
  if (!n) return;
  CHierListNode& node = nodes.Node(n);
  const bool selected = selection.IsSelected(row);
  if (selected) {
    SetForeColour(windowActive ? ColourWordOf(colours.highlight) : kInactiveNavigatorHilite, 1.0f);
    FillRect(rowRect);
  }
  const bool pressedHere = mPressRow == row && mPressedInside;
  if (node.buttonRow && pressedHere && mPress == Press::kButtonRow) {
    SetForeColour(kListDropFeedback, 0.3f);
    FillRoundRect({rowRect.left + 2, rowRect.top, rowRect.right - 2, rowRect.bottom}, 3);
  }
  CWindowDC* dc = Dc();
  const std::int32_t iconLeft = rowRect.left + node.level * Scaled(kLevelIndent) + Scaled(kIconGap);
  const std::int32_t middle = (rowRect.top + rowRect.bottom) / 2;
  if (dc) {
    // A node with both an icon number and a picture shows the icon.
    CDcDrawContext context(*dc);
    if (node.kind) DrawIconScaled(context, iconLeft + Scaled(8), middle, node.kind, 0, false);
    else if (node.picture) dc->DrawImage(*node.picture, {iconLeft, rowRect.top + 1});
    if (node.hasChildren) {
      const bool pressed = pressedHere && mPress == Press::kTriangle;
      const std::int16_t icon = node.expanded ? (pressed ? kExpandedTrianglePressedIcon : kExpandedTriangleIcon)
                                              : (pressed ? kCollapsedTrianglePressedIcon : kCollapsedTriangleIcon);
      DrawIconScaled(context, rowRect.left + (node.level - 1) * Scaled(kLevelIndent) + Scaled(kTriangleCentre), middle,
                     icon, 0, false);
    }
    // Drawn after the triangle, which it may overlap. Without a pressed image the normal one
    // serves for both states.
    if (hoverButtonMode && row == mHoveredRow) {
      ImageSurface* image = mPress == Press::kHoverButton && pressedHere && hoverPressedImage ? hoverPressedImage.get()
                                                                                             : hoverImage.get();
      const Rect place = HoverButtonRect(row);
      if (image) dc->DrawImage(*image, {place.left, place.top});
    }
  }
  const bool heading = node.hasChildren && (!node.selectable || nodes.forbidParentSelection);
  const Rect text{TextLeft(row), rowRect.top + 2, rowRect.right - 2, rowRect.bottom - 2};
  const bool lit = selected && windowActive;
  // A selected row of the active window is written twice in the bold interface font: a shadow
  // a pixel below, then the light text over it, letter on letter.
  const bool embossed = lit && !heading && dc;
  FontSpec plain;
  if (embossed) {
    plain = dc->Font();
    FontSpec bold = plain;
    bold.style |= kFontBold;
    dc->SelectFont(bold);
    SetForeColour(kNavigatorHeadingText, 0.7f);
    const Rect shadow{text.left, text.top + 1, text.right, text.bottom + 1};
    DrawText(node.text.data(), static_cast<std::int16_t>(node.text.size()), shadow, 'L');
  }
  SetForeColour(lit ? gWindowSystem->GetSysColor(COLOR_WINDOW)
                    : heading ? kNavigatorHeadingText : RGBColour(0, 0, 0),
                1.0f);
  DrawText(node.text.data(), static_cast<std::int16_t>(node.text.size()), text, 'L');
  // The next row draws with the same device context, so the bold font must not stay selected.
  if (embossed) dc->SelectFont(plain);
}

// The selection is updated before the command goes out, so the supervisor finds the new row
// selected. A node whose command is 0 is selected without sending anything.
void CHierNavListPane::Choose(std::int32_t row) {
  if (!nodes.IsRowSelectable(row)) return;
  // A pane that takes several rows: Shift extends from the anchor, Ctrl adds or removes one.
  if (!(selection.flags & kListSingle) && (ShiftDown() || ControlDown())) {
    selection.Press(row, ShiftDown(), ControlDown());
    selection.Release();
  } else {
    selection.SelectRow(row, false, true);
  }
  Refresh();
  const std::int32_t node = nodes.NodeOfRow(row);
  if (node && nodes.Node(node).command && supervisor) supervisor->DoCommand(nodes.Node(node).command);
}

void CHierNavListPane::ToggleRow(std::int32_t row) {
  const std::int32_t node = nodes.NodeOfRow(row);
  if (!node) return;
  // The selection is kept as a node position, because toggling renumbers the rows below while
  // positions stay. With levels 1, 2, 2, 1 and node 4 selected in row 3, collapsing node 1 moves
  // the selection to row 1.
  const std::int32_t selected = SelectedNodePosition();
  nodes.ToggleExpanded(node);
  NodesChanged();
  const std::int32_t again = selected ? nodes.RowOfNode(selected) : -1;
  if (again >= 0) {
    selection.SelectRow(again, false, true);
  } else if (selected && nodes.IsRowSelectable(row)) {
    // The selected node has just been hidden. The toggled parent keeps its row number, since only
    // rows below it move, and takes over the selection, which also runs its command.
    Choose(row);
  } else if (selected) {
    nodes.ToggleExpanded(node);  // the selected row stays visible
    NodesChanged();
  }
}

bool CHierNavListPane::DoClick(Point point, const CMachineEvent&) {
  const std::int32_t row = RowAt(point.y);
  const std::int32_t n = nodes.NodeOfRow(row);
  // Cleared before the early returns, so that a click on empty space or on a heading leaves no
  // press for MouseMoved and DoMouseUp to act on.
  mPress = Press::kNone;
  mPressRow = row;
  mPressPoint = point;
  if (!n) return true;
  CHierListNode& node = nodes.Node(n);
  // Tested before the triangle because the two places can overlap, and the hover button is the one
  // drawn on top.
  if (hoverButtonMode && row == mHoveredRow && HoverButtonRect(row).Contains(point)) {
    mPress = Press::kHoverButton;
  } else if (node.hasChildren && point.x < frame.left + node.level * Scaled(kLevelIndent) + Scaled(kIconGap)) {
    mPress = Press::kTriangle;
  } else if (node.buttonRow) {
    mPress = Press::kButtonRow;
  } else if (!nodes.IsRowSelectable(row)) {
    return true;
  } else if (dragReorderMode && !ShiftDown() && !ControlDown()) {
    // The row is selected now, but its command waits for the release, where EndDrag tells a click
    // from a move. With Shift or Ctrl held no drag begins and Choose handles the click.
    mPress = Press::kDrag;
    mDragShown = false;
    selection.SelectRow(row, false, true);
    Refresh();
    return true;
  } else {
    Choose(row);
    return true;
  }
  mPressedInside = PressInside(point);
  InvalidateRow(row);
  return true;
}

bool CHierNavListPane::PressInside(Point point) const {
  switch (mPress) {
    case Press::kHoverButton: return HoverButtonRect(mPressRow).Contains(point);
    case Press::kTriangle: return TriangleRect(mPressRow).Contains(point);
    case Press::kButtonRow: return RowRect(mPressRow).Contains(point);
    default: return false;
  }
}

// Half a row is added so that the nearest boundary wins: with rows of 20 and topRow 0, a point 29
// below the top gives 1 and one at 30 gives 2. The result may equal Rows(), meaning after the last
// row.
std::int32_t CHierNavListPane::DropRow(Point point) const {
  const std::int32_t y = std::clamp(point.y, frame.top, frame.bottom - 1);
  const std::int32_t row = topRow + (y - frame.top + rowHeight / 2) / rowHeight;
  return std::clamp(row, 0, Rows());
}

void CHierNavListPane::MouseMoved(Point windowPoint, const CRegion* region) {
  if (!gMouseButtonDown || mPress == Press::kNone) return CListPane::MouseMoved(windowPoint, region);
  const Point point = PanePoint(windowPoint);
  if (mPress == Press::kDrag) {
    // Once the mark has been shown the drag stays a drag, even if the pointer comes back to where
    // it started.
    if (!mDragShown && std::abs(point.y - mPressPoint.y) < kDragStart) return;
    mDragShown = true;
    const std::int32_t before = DropRow(point);
    const std::int32_t y = frame.top + (before - topRow) * rowHeight;
    // Two pixels high, centred on the boundary above the row that the dragged one would be put
    // before.
    const Rect mark{frame.left, y - 1, frame.right, y + 1};
    ShowDropFeedback(&mark);
    return;
  }
  const bool inside = PressInside(point);
  // The row is repainted only when the pointer enters or leaves the pressed place, not on each
  // move.
  if (inside == mPressedInside) return;
  mPressedInside = inside;
  InvalidateRow(mPressRow);
}

void CHierNavListPane::DoMouseUp(const CMachineEvent& event) {
  const Press press = mPress;
  const std::int32_t row = mPressRow;
  // The release may come from outside the pane, which then saw no moves there.
  const Point point = PanePoint(event.where);
  // Has to come before mPress is cleared, since PressInside chooses its rectangle by it. The press
  // is then cleared before any command runs, so a handler that repaints finds no row pressed.
  const bool inside = PressInside(point);
  mPress = Press::kNone;
  mPressedInside = false;
  InvalidateRow(row);
  switch (press) {
    case Press::kHoverButton:
      if (!inside || !supervisor) return;
      SetHoveredRow(-1);
      // HoverButtonRow answers only during the command; the handler must read it before returning.
      mHoverButtonRow = row;
      supervisor->DoCommand(kHoverButtonCommand);
      mHoverButtonRow = -1;
      return;
    case Press::kTriangle: {
      if (!inside) return;
      const std::int32_t before = selection.First();
      ToggleRow(row);
      // The supervisor hears of a toggle only if the first selected row has a different number
      // afterwards.
      if (selection.First() != before) NotifySupervisor();
      return;
    }
    case Press::kButtonRow:
      if (inside) RunButtonRow(nodes.NodeOfRow(row));
      return;
    case Press::kDrag:
      // A quick drag may be released before any move was seen, so the distance is measured once
      // more here.
      if (std::abs(point.y - mPressPoint.y) >= kDragStart) mDragShown = true;
      EndDrag(point);
      return;
    case Press::kNone:
      return;
  }
}

void CHierNavListPane::EndDrag(Point point) {
  ShowDropFeedback(nullptr);
  const std::int32_t from = mPressRow;
  std::int32_t to = mDragShown ? DropRow(point) : from;
  // Taking the row out moves those below it up by one: row 2 dropped before row 5 ends as row 4.
  // Dropping before row 3 gives 2 again, which is no move.
  if (to > from) --to;
  const std::int32_t fromNode = nodes.NodeOfRow(from), toNode = nodes.NodeOfRow(to);
  // A drag that goes nowhere or that MoveNode refuses counts as a click on the starting row and
  // runs its command.
  if (to == from || !fromNode || !toNode || !nodes.MoveNode(fromNode, toNode)) {
    Choose(from);
    return;
  }
  // The node moved a step at a time; the rows it passed show their new texts.
  for (std::int32_t r = std::min(from, to); r <= std::max(from, to); ++r) InvalidateRow(r);
  selection.SelectRow(to, false, true);
  // The nodes are already in their new order when onMove is called, so the old position now holds
  // a neighbour.
  if (onMove) onMove(fromNode, toNode);
  if (CWindow* top = TopWindow(); top && gWindowSystem) gWindowSystem->UpdateWindow(top->hwnd);
  NotifySupervisor();
}

void CHierNavListPane::SetHoveredRow(std::int32_t row) {
  if (row == mHoveredRow) return;
  InvalidateRow(mHoveredRow);
  mHoveredRow = row;
  InvalidateRow(row);
}

void CHierNavListPane::AdjustCursor(Point windowPoint, const CRegion* region) {
  const Point point = PanePoint(windowPoint);
  const std::int32_t row = RowAt(point.y);
  const bool onRow = frame.Contains(point) && row >= 0 && row < Rows();
  if (hoverButtonMode) SetHoveredRow(onRow ? row : -1);
  // Sent on every call over a row, not just when the row changes. Item 5 sends 0x4000005; a
  // negative id would be sign-extended and swamp the added bit, hence the test for a positive one.
  if (dragReorderMode && onRow && supervisor && itemId > 0)
    supervisor->DoCommand(static_cast<std::int32_t>(itemId | kListPointerNoticeBit));
  CListPane::AdjustCursor(windowPoint, region);
}

void CHierNavListPane::RunButtonRow(std::int32_t node) {
  if (!node || !nodes.Node(node).command || !supervisor) return;
  // The highlighted row (the window's tab) stays; the command learns its row from here.
  mRunningNode = node;
  // The destructor resets mRunningNode however the command ends, an exception included, so
  // RunningNode gives null again afterwards.
  struct Clear {
    std::int32_t& node;
    ~Clear() { node = 0; }
  } clear{mRunningNode};
  supervisor->DoCommand(nodes.Node(node).command);
}

CHierListNode* CHierNavListPane::RunningNode() { return mRunningNode ? &nodes.Node(mRunningNode) : nullptr; }

void CHierNavListPane::UpdateMenus() {
  CListPane::UpdateMenus();
  if (!recentItemsMode) return;
  // The titles are set even when the command stays disabled, because the tests for an empty
  // selection and read-only come after.
  SetListButtonTitles("Recent Item", selection.Count() > 1);
  if (selection.Count() == 0 || (ownerForm && ownerForm->readOnly) || DocumentHooks().IsReadOnly()) return;
  EnableMenuCommand(kDeleteRecordsCommand);
}

void CHierNavListPane::AddContextCommands(CContextMenu& menu) {
  if (recentItemsMode) menu.AddItems({kDeleteRecordsCommand, 0});
}

void CHierNavListPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool horizontal = character == kLeftArrowChar || character == kRightArrowChar;
  if (horizontal && ControlDown()) {
    // Ctrl+Left collapses the highlighted parent, Ctrl+Right expands it.
    const std::int32_t row = selection.First();
    const std::int32_t node = nodes.NodeOfRow(row);
    // Left acts only on an expanded parent and Right only on a collapsed one. Either key is used
    // up even when nothing toggles.
    if (node && nodes.Node(node).hasChildren && nodes.Node(node).expanded == (character == kLeftArrowChar))
      ToggleRow(row);
    return;
  }
  if (character == kUpArrowChar || character == kDownArrowChar || horizontal) {
    // Without Ctrl, Left and Right step like Up and Down. Rows that may not be selected are passed
    // over, and if none is left in that direction the selection stays.
    const int step = character == kUpArrowChar || character == kLeftArrowChar ? -1 : 1;
    std::int32_t row = selection.First();
    for (std::int32_t next = row + step; next >= 0 && next < Rows(); next += step) {
      if (nodes.IsRowSelectable(next)) {
        Choose(next);
        return;
      }
    }
    return;
  }
  if (IsTypeAheadKey(character, ControlDown())) {
    // The search runs as each key comes (the event loop has no idle calls to wait for).
    if (!mTyping.TypeChar(static_cast<char>(character), gWindowSystem->TickCount())) return;
    // The appended "@" belongs to the PStrMatch pattern and lets the typed letters stand for the
    // start of a row's text. Only selectable rows are accepted, and a find runs the row's command
    // through Choose.
    const std::int32_t row = nodes.FindRow(mTyping.Text() + "@", true);
    if (row >= 0) Choose(row);
    return;
  }
  CListPane::DoKeyDown(character, event);
}
