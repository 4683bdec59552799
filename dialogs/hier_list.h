// The hierarchical list: a flat, ordered list of nodes, each with a level; a node followed
// by deeper ones is a parent that can be expanded or collapsed. The navigator sidebar of
// the tabbed list windows shows one (navigator nodes carry a command, an icon value and a
// tab value). This holds the nodes, the building rule, the mapping from visible rows to
// nodes and the collapse states the first 32 nodes remember across rebuilds. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ImageSurface;

struct CHierListNode {
  std::string text;
  std::int16_t subtreeEnd = 0;  // 1-based position of the first node after the subtree; 0: to the end
  std::int16_t kind = 0;        // an icon number (0 none)
  // A picture drawn instead of an icon (nodes may share one).
  std::shared_ptr<ImageSurface> picture;
  std::int8_t level = 1;
  bool hasChildren = false;
  bool expanded = true;
  bool buttonRow = false;
  bool selectable = true;
  // Navigator nodes.
  std::int32_t command = 0;
  std::int16_t iconValue = 0, tabValue = 0;
  std::string path;  // a report row's file
};

class CHierList {
 public:
  // Appends a node (levels rise one at a time; the open-parent stack grows as needed).
  CHierListNode& NewNode(std::int8_t level, std::string text, std::int16_t kind = 0);
  CHierListNode& NewNavNode(std::int8_t level, std::string text, std::int16_t iconValue, std::int16_t tabValue,
                            std::int32_t command);
  // Empties the list; the remembered collapse states stay.
  void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(mNodes.size()); }
  // Node n, 1-based.
  CHierListNode& Node(std::int32_t n) { return mNodes[static_cast<std::size_t>(n - 1)]; }
  bool forbidParentSelection = false;

  // The rows shown: a collapsed parent counts once and hides its subtree.
  std::int32_t CountVisibleRows() const;
  // The 1-based node position of a visible row; 0 when the row does not exist.
  std::int32_t NodeOfRow(std::int32_t row) const;
  // The visible row of a node position; -1 when it is hidden.
  std::int32_t RowOfNode(std::int32_t node) const;
  // Whether a visible row may be selected (not a button row, not a forbidden parent).
  bool IsRowSelectable(std::int32_t row) const;
  // Flips a parent's expanded state (remembered for the first 32 nodes); the change in
  // visible rows.
  std::int32_t ToggleExpanded(std::int32_t node);
  // Moves node from to position to one neighbour at a time, the nodes between shifting by
  // one; false, nothing moved, unless every node on the way is childless and of one level.
  bool MoveNode(std::int32_t from, std::int32_t to);
  // The first visible row carrying the command (after expanding the nearest collapsed
  // parent once when hidden); 0 when none.
  std::int32_t FindRowByCommand(std::int32_t command);
  // The first visible row whose text matches (PStrMatch, selectable only when asked); when
  // none does, a hidden node of exactly that text has its nearest collapsed parent
  // expanded (once) and the rows are searched again; -1.
  std::int32_t FindRow(const std::string& text, bool selectableOnly);
  // The first visible row whose node carries both values; -1 when none.
  std::int32_t RowOfKey(std::int16_t iconValue, std::int16_t tabValue) const;
  // The tab value of the first node with the command; 0 when none.
  std::int16_t TabOfCommand(std::int32_t command) const;
  // A visible row's text after the texts of its ancestors, joined by '\' ("" when the row
  // does not exist); a path longer than kMaxRowPath bytes keeps its last kMaxRowPath bytes,
  // the row's own end of it, from a whole UTF-8 character on.
  static constexpr std::size_t kMaxRowPath = 255;
  std::string GetRowPath(std::int32_t row) const;

 private:
  std::int32_t FindVisibleRow(const std::string& text, bool selectableOnly);
  std::vector<CHierListNode> mNodes;
  std::vector<std::int16_t> mOpenParents;
  std::array<bool, 32> mCollapsed{};
};
