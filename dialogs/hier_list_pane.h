// CHierNavListPane: a hierarchical list shown as a sidebar (the navigator of the tabbed list
// windows, and the sidebars of other windows): one row per visible node, indented by
// level, parents with an expand triangle, each node's icon (its kind) or picture before its
// text, headings (parents that may not be selected) in grey, the selected row in the
// navigator's highlight colour. Clicking a row selects it and runs the node's command
// through the supervisor; a parent's triangle expands or collapses it; a button row runs
// its command without being selected; arrow keys skip the rows that may not be selected
// and type-ahead finds a row by its first letters. Three modes its window may switch on:
//   hover button  the row under the pointer shows a button at its left; releasing a press
//                 on it sends kHoverButtonCommand (HoverButtonRow says which row);
//   recent items  Delete Records (3010) is offered for the highlighted rows, in the menus
//                 and the context menu, unless the window or the document is read-only;
//   drag reorder  a row dragged over others shows an insertion mark and, released, moves
//                 there: onMove gets the node's 1-based old and new positions, and the
//                 pointer over a row tells the supervisor (item id | 0x4000000).
// In a scroll pane (scrollFrame) the pane is its content, a unit a row; with autoScrollBar
// the vertical bar shows exactly while the rows do not fit the pane's height.
// Main thread.
#pragma once

#include <functional>
#include <memory>

#include "documents/sidebar_colours.h"
#include "dialogs/hier_list.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_scroll_content.h"
#include "dialogs/type_ahead.h"

class ImageSurface;

constexpr COLORREF kNavigatorHeadingText = RGBColour(64, 64, 64);
constexpr std::int32_t kHoverButtonCommand = 79999;
constexpr std::uint32_t kListPointerNoticeBit = 0x4000000u;
// The triangles of parents: collapsed, expanded, and each while pressed.
constexpr std::int16_t kCollapsedTriangleIcon = 3000, kExpandedTriangleIcon = 3002;
constexpr std::int16_t kCollapsedTrianglePressedIcon = 3003, kExpandedTrianglePressedIcon = 3004;

class CHierNavListPane : public ListScrollContent<CListPane> {
 public:
  CHierList nodes;
  bool autoScrollBar = false;  // needs a CScrollPane as scrollFrame

  bool hoverButtonMode = false;
  std::unique_ptr<ImageSurface> hoverImage, hoverPressedImage;
  bool recentItemsMode = false;
  bool dragReorderMode = false;
  std::function<void(std::int32_t from, std::int32_t to)> onMove;

  // The pane over its nodes (one column filling the place; single selection, unless the
  // window clears kListSingle: then Shift and Ctrl clicks select several rows).
  void SetupNavigator(CView* enclosure, CBureaucrat* supervisor, CForm* owner, const Rect& place, std::int16_t item,
                      std::uint8_t hSize = FIXEDLEFT, std::uint8_t vSize = ELASTIC);
  // The node count changed (rows recounted).
  void NodesChanged();
  // With autoScrollBar, shows the vertical bar exactly when the rows do not fit.
  void FitScrollBar();
  // Selects the visible row whose node carries both values; false, nothing changed, when
  // none does.
  bool SelectByKey(std::int16_t iconValue, std::int16_t tabValue);
  // The tab value of the first node with the command; 0 when none.
  std::int16_t TabOfCommand(std::int32_t command) const { return nodes.TabOfCommand(command); }
  // A row's text after its ancestors' texts, joined by '\\'.
  std::string GetRowPath(std::int32_t row) const { return nodes.GetRowPath(row); }
  // Selects the row of the command (row 0 when none carries it); its node or null.
  CHierListNode* SelectCommand(std::int32_t command);
  CHierListNode* SelectedNode();
  // The 1-based position of the first highlighted row's node; 0 when none.
  std::int32_t SelectedNodePosition() const;
  // The button row whose command runs now (the report rows' command asks which); null
  // outside such a run.
  CHierListNode* RunningNode();
  // Runs the command of a button row (node position) without changing the highlight.
  void RunButtonRow(std::int32_t node);
  // The row under the pointer in hover-button mode (-1 none), and the row whose hover
  // button sent kHoverButtonCommand (-1 outside that command).
  std::int32_t HoveredRow() const { return mHoveredRow; }
  std::int32_t HoverButtonRow() const { return mHoverButtonRow; }
  // The hover button's place in a row (the pane's coordinates).
  Rect HoverButtonRect(std::int32_t row) const;
  // Where the text of a row begins, and the triangle square of a parent's row.
  std::int32_t TextLeft(std::int32_t row) const;
  Rect TriangleRect(std::int32_t row) const;
  // The insertion mark while a row is dragged (empty when none).
  const Rect& InsertionMark() const { return DropFeedback(); }

  std::string GetText(std::int32_t row, std::int16_t column) override;
  std::int16_t FontRowHeight(std::int32_t choice, double screenScale) const override;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void AdjustCursor(Point point, const CRegion* region) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void UpdateMenus() override;
  void AddContextCommands(CContextMenu& menu) override;
  void ChangeSize(const Rect& delta, bool redraw) override;

 private:
  enum class Press { kNone, kHoverButton, kTriangle, kButtonRow, kDrag };
  // Selects a row and runs its node's command.
  void Choose(std::int32_t row);
  void ToggleRow(std::int32_t row);
  void DrawRow(std::int32_t row, const Rect& rowRect, const SidebarColours& colours, bool windowActive);
  // Whether the press is still over the place it began on.
  bool PressInside(Point point) const;
  void SetHoveredRow(std::int32_t row);
  // The row a dragged row would be put before (0 .. rows), and its mark.
  std::int32_t DropRow(Point point) const;
  void EndDrag(Point point);
  std::int32_t Scaled(double pixels) const;

  CTypeAhead mTyping;
  std::int32_t mRunningNode = 0;
  std::int32_t mHoveredRow = -1, mHoverButtonRow = -1;
  Press mPress = Press::kNone;
  std::int32_t mPressRow = -1;
  bool mPressedInside = false;
  Point mPressPoint{};
  bool mDragShown = false;
};
