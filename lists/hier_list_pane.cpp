/*
 * Shows a tree of nodes as rows of a single-selection list and turns clicks and keys into commands
 * for the supervisor. Rows count from 0 and shift as parents open and close; node positions count
 * from 1 and stay put, with 0 for no node. Clicks, arrow keys and type-ahead end in Choose, while
 * button rows go through RunButtonRow and leave the selection alone. Whatever shows or hides rows
 * must be followed by NodesChanged, which brings the selection's row count back in step with the
 * nodes.
 */
#include "lists/hier_list_pane.h"

#include <cmath>

#include "foundation/colour_table.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr std::int32_t kLevelIndent = 16;
constexpr std::int32_t kTextOffset = 8;

}  // namespace

void CHierNavListPane::SetupNavigator(CView* enclosure, CBureaucrat* newSupervisor, CForm* owner, const Rect& place,
                                      std::int16_t item) {
  ColumnTable table;
  table.columns.push_back({1, 0, 'L', 0, std::nullopt, ""});
  table.stretch = 0;
  Setup(enclosure, newSupervisor, owner, place, std::move(table), nodes.CountVisibleRows(), item, FIXEDLEFT, ELASTIC);
  selection.flags = kListSelectable | kListSingle;
  selection.focusRowMode = false;
  rowHeight = 20;
}

void CHierNavListPane::NodesChanged() {
  selection.SetRows(nodes.CountVisibleRows());
  Refresh();
}

// The row is looked up before the recount, so the selection is sized from the nodes as the lookup
// leaves them. Unlike Choose, this highlights the row without running its command.
CHierListNode* CHierNavListPane::SelectCommand(std::int32_t command) {
  const std::int32_t row = nodes.FindRowByCommand(command);
  NodesChanged();
  selection.SelectRow(row, false, true);
  Refresh();
  return SelectedNode();
}

CHierListNode* CHierNavListPane::SelectedNode() {
  const std::int32_t node = nodes.NodeOfRow(selection.First());
  return node ? &nodes.Node(node) : nullptr;
}

std::string CHierNavListPane::GetText(std::int32_t row, std::int16_t) {
  const std::int32_t node = nodes.NodeOfRow(row);
  return node ? nodes.Node(node).text : std::string();
}

std::int32_t CHierNavListPane::Indent(std::int32_t row) {
  const std::int32_t node = nodes.NodeOfRow(row);
  return node ? nodes.Node(node).level * kLevelIndent : 0;
}

void CHierNavListPane::Draw(const Rect& r) {
  // Starts at the first row the update rectangle touches: with frame.top 100, r.top 165, rows 20
  // high and topRow 3, 65 / 20 gives 3 and drawing starts at row 6. The clamp keeps a rectangle
  // that begins above the frame from giving a row before topRow.
  const std::int32_t first = topRow + std::max<std::int32_t>(r.top - frame.top, 0) / rowHeight;
  const SidebarColours colours = CurrentSidebarColours();
  SetForeColour(ColourWordOf(colours.background), 1.0f);
  FillRect(r);
  for (std::int32_t row = first; row < Rows(); ++row) {
    const Rect rowRect{frame.left, frame.top + (row - topRow) * rowHeight, frame.right,
                       frame.top + (row - topRow + 1) * rowHeight};
    if (rowRect.top >= r.bottom) break;
    CHierListNode& node = nodes.Node(nodes.NodeOfRow(row));
    const bool selected = selection.IsSelected(row);
    if (selected) {
      SetForeColour(IsActive() ? ColourWordOf(colours.highlight) : RGBColour(192, 192, 192), 1.0f);
      FillRect(rowRect);
    }
    const std::int32_t left = rowRect.left + Indent(row);
    if (node.hasChildren) {
      // The triangle: pointing down when expanded, right when collapsed.
      SetForeColour(kNavigatorHeadingText, 1.0f);
      // The triangle sits in the indent step left of the text: at level 1 it starts 5 pixels from
      // the frame's edge.
      const std::int32_t x = left - kLevelIndent + 5, y = rowRect.top + rowHeight / 2;
      for (int i = 0; i < 4; ++i) {
        // Four strips make either shape: rows 8, 6, 4 and 2 wide when expanded, columns 8, 6, 4
        // and 2 high when collapsed.
        if (node.expanded) FillRect({x + i, y - 2 + i, x + 8 - i, y - 1 + i});
        else FillRect({x + i, y - 4 + i, x + i + 1, y + 4 - i});
      }
    }
    const bool heading = node.hasChildren && (!node.selectable || nodes.forbidParentSelection);
    SetForeColour(selected ? RGBColour(255, 255, 255) : heading ? kNavigatorHeadingText : RGBColour(0, 0, 0), 1.0f);
    const Rect text{left + kTextOffset, rowRect.top + 2, rowRect.right - 2, rowRect.bottom - 2};
    DrawText(node.text.data(), static_cast<std::int16_t>(node.text.size()), text, 'L');
  }
}

// The selection moves before the command runs, so a command that asks SelectedNode gets the new
// row. A node whose command is 0 is only highlighted.
void CHierNavListPane::Choose(std::int32_t row) {
  if (!nodes.IsRowSelectable(row)) return;
  selection.SelectRow(row, false, true);
  Refresh();
  const std::int32_t node = nodes.NodeOfRow(row);
  if (node && nodes.Node(node).command && supervisor) supervisor->DoCommand(nodes.Node(node).command);
}

bool CHierNavListPane::DoClick(Point point, const CMachineEvent&) {
  const std::int32_t row = RowAt(point.y);
  const std::int32_t node = nodes.NodeOfRow(row);
  if (!node) return true;
  // Everything left of the text counts as the triangle: at level 1 that is x below frame.left +
  // 20.
  if (nodes.Node(node).hasChildren && point.x < frame.left + Indent(row) + kTextOffset / 2) {
    // The selection is remembered as a node position, since toggling renumbers the rows below. The
    // pointer difference needs the nodes to lie in one contiguous array.
    const std::int32_t selected = SelectedNode() ? static_cast<std::int32_t>(SelectedNode() - &nodes.Node(1)) + 1 : 0;
    nodes.ToggleExpanded(node);
    NodesChanged();
    const std::int32_t again = selected ? nodes.RowOfNode(selected) : -1;
    // A selected node that still has a row is selected there again without its command. If the
    // collapse hid it, the clicked parent takes the selection and runs its own command, provided
    // it may be selected.
    if (again >= 0) selection.SelectRow(again, false, true);
    else if (selected && nodes.IsRowSelectable(row)) Choose(row);
    else if (selected) {
      nodes.ToggleExpanded(node);  // the selected row stays visible
      NodesChanged();
    }
    return true;
  }
  if (nodes.Node(node).buttonRow) {
    RunButtonRow(node);
    return true;
  }
  Choose(row);
  return true;
}

void CHierNavListPane::RunButtonRow(std::int32_t node) {
  if (!nodes.Node(node).command || !supervisor) return;
  // The highlighted row (the window's tab) stays; the command learns its row from here.
  mRunningNode = node;
  // Clears the running node on leaving the scope, also when the command throws.
  struct Clear {
    std::int32_t& node;
    ~Clear() { node = 0; }
  } clear{mRunningNode};
  supervisor->DoCommand(nodes.Node(node).command);
}

CHierListNode* CHierNavListPane::RunningNode() { return mRunningNode ? &nodes.Node(mRunningNode) : nullptr; }

void CHierNavListPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (character == kKeyUp || character == kKeyDown || character == kKeyLeft || character == kKeyRight) {
    const int step = character == kKeyUp || character == kKeyLeft ? -1 : 1;
    std::int32_t row = selection.First();
    // Steps over rows that may not be selected: from row 1 with a heading at row 2, Down chooses
    // row 3. With no selectable row left that way, the selection stays.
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
    const std::int32_t row = nodes.FindRow(mTyping.Text() + "@", true);
    if (row >= 0) Choose(row);
    return;
  }
  CListPane::DoKeyDown(character, event);
}
