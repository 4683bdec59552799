/*
 * Keeps a tree as a flat vector in display order and translates between 1-based node positions,
 * 0-based visible rows and the commands or values that nodes carry. Appending a node closes the
 * subtrees it ends by writing their subtreeEnd, and the row walks use that mark to jump over
 * collapsed parents. Rows are not stored but counted from the top on each question, so a row
 * number holds only until a parent is toggled or the list is rebuilt.
 */
#include "dialogs/hier_list.h"

#include <algorithm>
#include <utility>

#include "foundation/pstring.h"

// A deeper level makes the previous node an open parent; a shallower one closes an open parent for
// each level left. With levels 1, 2, 3, 1 the fourth node closes nodes 2 and 1, both with
// subtreeEnd 4. The returned reference points into the vector, so a later append may invalidate
// it.
CHierListNode& CHierList::NewNode(std::int8_t level, std::string text, std::int16_t kind) {
  const auto position = static_cast<std::int16_t>(mNodes.size() + 1);
  if (!mNodes.empty()) {
    CHierListNode& previous = mNodes.back();
    if (previous.level < level) {
      previous.hasChildren = true;
      mOpenParents.push_back(static_cast<std::int16_t>(position - 1));
    } else {
      for (int difference = previous.level - level; difference > 0 && !mOpenParents.empty(); --difference) {
        Node(mOpenParents.back()).subtreeEnd = position;
        mOpenParents.pop_back();
      }
    }
  }
  CHierListNode node;
  node.text = CutUTF8(text, 255);
  node.level = level;
  node.kind = kind;
  // The state is remembered by position, not by text: after a rebuild it goes to whichever node
  // now stands in that place.
  node.expanded = !(position <= 32 && mCollapsed[static_cast<std::size_t>(position - 1)]);
  mNodes.push_back(std::move(node));
  return mNodes.back();
}

CHierListNode& CHierList::NewNavNode(std::int8_t level, std::string text, std::int16_t iconValue,
                                     std::int16_t tabValue, std::int32_t command) {
  CHierListNode& node = NewNode(level, std::move(text));
  node.iconValue = iconValue;
  node.tabValue = tabValue;
  node.command = command;
  return node;
}

void CHierList::Clear() {
  mNodes.clear();
  mOpenParents.clear();
}

// With levels 1, 2, 2, 1 and node 1 collapsed, n goes from 1 straight to its subtreeEnd 4, which
// gives 2 rows.
std::int32_t CHierList::CountVisibleRows() const {
  std::int32_t rows = 0;
  for (std::int32_t n = 1; n <= Count();) {
    const CHierListNode& node = mNodes[static_cast<std::size_t>(n - 1)];
    ++rows;
    if (node.hasChildren && !node.expanded) {
      if (node.subtreeEnd == 0) break;
      n = node.subtreeEnd;
    } else {
      ++n;
    }
  }
  return rows;
}

// Has to skip subtrees exactly as CountVisibleRows does, because other methods rely on each row
// below that count having a node.
std::int32_t CHierList::NodeOfRow(std::int32_t row) const {
  if (row < 0) return 0;
  std::int32_t current = 0;
  for (std::int32_t n = 1; n <= Count();) {
    if (current == row) return n;
    const CHierListNode& node = mNodes[static_cast<std::size_t>(n - 1)];
    ++current;
    if (node.hasChildren && !node.expanded) {
      if (node.subtreeEnd == 0) return 0;
      n = node.subtreeEnd;
    } else {
      ++n;
    }
  }
  return 0;
}

std::int32_t CHierList::RowOfNode(std::int32_t node) const {
  const std::int32_t rows = CountVisibleRows();
  for (std::int32_t row = 0; row < rows; ++row)
    if (NodeOfRow(row) == node) return row;
  return -1;
}

bool CHierList::IsRowSelectable(std::int32_t row) const {
  const std::int32_t n = NodeOfRow(row);
  if (!n) return false;
  const CHierListNode& node = mNodes[static_cast<std::size_t>(n - 1)];
  if (node.buttonRow) return false;
  if (node.hasChildren && (forbidParentSelection || !node.selectable)) return false;
  return node.selectable;
}

// Counting before and after the flip leaves out rows hidden by nested collapsed parents; a parent
// that is itself hidden gives 0.
std::int32_t CHierList::ToggleExpanded(std::int32_t n) {
  if (n < 1 || n > Count() || !Node(n).hasChildren) return 0;
  const std::int32_t before = CountVisibleRows();
  CHierListNode& node = Node(n);
  node.expanded = !node.expanded;
  if (n <= 32) mCollapsed[static_cast<std::size_t>(n - 1)] = !node.expanded;
  return CountVisibleRows() - before;
}

std::int32_t CHierList::FindRowByCommand(std::int32_t command) {
  std::int32_t found = 0;
  for (std::int32_t n = 1; n <= Count() && !found; ++n)
    if (Node(n).command == command) found = n;
  if (!found) return 0;
  std::int32_t row = RowOfNode(found);
  if (row >= 0) return row;
  for (std::int32_t n = found - 1; n >= 1; --n) {
    if (Node(n).hasChildren && !Node(n).expanded) {
      ToggleExpanded(n);
      break;
    }
  }
  row = RowOfNode(found);
  // One expansion may not be enough for a node under two collapsed parents; it then gives 0, as a
  // missing command does.
  return row >= 0 ? row : 0;
}

std::int32_t CHierList::RowOfKey(std::int16_t iconValue, std::int16_t tabValue) const {
  const std::int32_t rows = CountVisibleRows();
  for (std::int32_t row = 0; row < rows; ++row) {
    const CHierListNode& node = mNodes[std::size_t(NodeOfRow(row) - 1)];
    if (node.iconValue == iconValue && node.tabValue == tabValue) return row;
  }
  return -1;
}

std::int16_t CHierList::TabOfCommand(std::int32_t command) const {
  for (const CHierListNode& node : mNodes)
    if (node.command == command) return node.tabValue;
  return 0;
}

std::string CHierList::GetRowPath(std::int32_t row) const {
  const std::int32_t at = NodeOfRow(row);
  if (at < 1) return {};
  std::string path = mNodes[std::size_t(at - 1)].text;
  std::int8_t level = mNodes[std::size_t(at - 1)].level;
  // An ancestor is the nearest node above of a lower level.
  for (std::int32_t n = at - 1; n >= 1 && level > 1; --n) {
    const CHierListNode& above = mNodes[std::size_t(n - 1)];
    // Siblings and their subtrees are passed over, and each ancestor found lowers the level that
    // the next one must be under.
    if (above.level >= level) continue;
    level = above.level;
    path = above.text + "\\" + path;
  }
  if (path.size() <= kMaxRowPath) return path;
  // The front is cut, then the cut moves past UTF-8 continuation bytes. A path of 258 bytes starts
  // at byte 3, or at byte 5 if bytes 3 and 4 continue a character.
  std::size_t cut = path.size() - kMaxRowPath;
  while (cut < path.size() && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) ++cut;
  return path.substr(cut);
}

std::int32_t CHierList::FindVisibleRow(const std::string& text, bool selectableOnly) {
  Str255 pattern;
  StringToPStr(text, pattern);
  const std::int32_t rows = CountVisibleRows();
  for (std::int32_t row = 0; row < rows; ++row) {
    Str255 candidate;
    StringToPStr(Node(NodeOfRow(row)).text, candidate);
    if (PStrMatch(candidate, pattern) == 0 && (!selectableOnly || IsRowSelectable(row))) return row;
  }
  return -1;
}

std::int32_t CHierList::FindRow(const std::string& text, bool selectableOnly) {
  const std::int32_t row = FindVisibleRow(text, selectableOnly);
  if (row >= 0) return row;
  // A node of that very text may be hidden: the nearest collapsed parent above it opens,
  // once, and the rows are searched again.
  for (std::int32_t n = 1; n <= Count(); ++n) {
    if (Node(n).text != text) continue;
    for (std::int32_t parent = n - 1; parent >= 1; --parent) {
      if (Node(parent).hasChildren && !Node(parent).expanded) {
        ToggleExpanded(parent);
        // The parent stays expanded even when this second search finds nothing.
        return FindVisibleRow(text, selectableOnly);
      }
    }
    return -1;
  }
  return -1;
}

bool CHierList::MoveNode(std::int32_t from, std::int32_t to) {
  if (from < 1 || to < 1 || from > Count() || to > Count() || from == to) return false;
  const std::int32_t low = std::min(from, to), high = std::max(from, to);
  // Nodes that pass this test are consecutive siblings, so the swaps leave every hasChildren and
  // subtreeEnd correct.
  for (std::int32_t n = low; n <= high; ++n)
    if (Node(n).hasChildren || Node(n).level != Node(from).level) return false;
  const int step = to > from ? 1 : -1;
  // Moving 2 to 4 in A, B, C, D swaps positions 2 and 3, then 3 and 4, giving A, C, D, B.
  for (std::int32_t n = from; n != to; n += step) std::swap(mNodes[std::size_t(n - 1)], mNodes[std::size_t(n + step - 1)]);
  return true;
}
