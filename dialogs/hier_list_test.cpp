// The hierarchical list: the building rule, visible rows of collapsed parents, and finding
// rows by text, command and key, and a row's path.
#include "dialogs/hier_list.h"

#include <gtest/gtest.h>

TEST(HierListTest, LevelsMakeParentsWithTheirSubtreeEnds) {
  CHierList list;
  for (std::int8_t level : {1, 2, 3, 2, 1}) list.NewNode(level, "n" + std::to_string(list.Count() + 1));
  EXPECT_TRUE(list.Node(1).hasChildren);
  EXPECT_TRUE(list.Node(2).hasChildren);
  EXPECT_FALSE(list.Node(3).hasChildren);
  EXPECT_EQ(list.Node(2).subtreeEnd, 4);
  EXPECT_EQ(list.Node(1).subtreeEnd, 5);
  EXPECT_EQ(list.CountVisibleRows(), 5);
  EXPECT_EQ(list.ToggleExpanded(2), -1);
  EXPECT_EQ(list.CountVisibleRows(), 4);
  EXPECT_EQ(list.NodeOfRow(2), 4);
  EXPECT_EQ(list.RowOfNode(3), -1);
  EXPECT_EQ(list.NodeOfRow(9), 0);
}

TEST(HierListTest, AnOpenLastParentHidesEverythingAfterItWhenCollapsed) {
  CHierList list;
  list.NewNode(1, "a");
  list.NewNode(1, "b");
  list.NewNode(2, "c");
  list.NewNode(3, "d");
  EXPECT_EQ(list.Node(2).subtreeEnd, 0);
  list.ToggleExpanded(2);
  EXPECT_EQ(list.CountVisibleRows(), 2);
  // The collapse is remembered by a list built again.
  list.Clear();
  list.NewNode(1, "a");
  list.NewNode(1, "b");
  list.NewNode(2, "c");
  EXPECT_FALSE(list.Node(2).expanded);
}

TEST(HierListTest, RowsAreFoundByCommandAndText) {
  CHierList list;
  list.NewNavNode(1, "All", 0, 1, 100);
  list.NewNavNode(1, "Views", 0, 0, 0).selectable = false;
  list.NewNavNode(2, "Customers", 0, 2, 101);
  list.NewNavNode(2, "Suppliers", 0, 3, 102);
  list.ToggleExpanded(2);
  EXPECT_EQ(list.FindRowByCommand(555), 0);
  EXPECT_EQ(list.FindRowByCommand(102), 3);  // expands its parent
  EXPECT_EQ(list.FindRow("cust@", false), 2);
  EXPECT_EQ(list.FindRow("Views", true), -1);
  EXPECT_FALSE(list.IsRowSelectable(1));
  // A hidden row is found by its whole text after its parent opens; a prefix does not open it.
  list.ToggleExpanded(2);
  EXPECT_EQ(list.FindRow("Supp@", false), -1);
  EXPECT_FALSE(list.Node(2).expanded);
  EXPECT_EQ(list.FindRow("Suppliers", true), 3);
  EXPECT_TRUE(list.Node(2).expanded);
  list.Node(1).buttonRow = true;
  EXPECT_FALSE(list.IsRowSelectable(0));
}

TEST(HierListTest, NodesMoveAmongTheirChildlessSiblingsOnly) {
  CHierList list;
  for (const char* text : {"a", "b", "c", "d"}) list.NewNode(1, text);
  list.NewNode(2, "e");
  const auto texts = [&] {
    std::string all;
    for (std::int32_t n = 1; n <= list.Count(); ++n) all += list.Node(n).text;
    return all;
  };
  struct Case {
    std::int32_t from, to;
    bool moved;
    const char* after;
  };
  for (const Case& c : {Case{1, 3, true, "bcade"}, Case{3, 1, true, "abcde"}, Case{2, 2, false, "abcde"},
                        Case{1, 4, false, "abcde"}, Case{4, 5, false, "abcde"}, Case{0, 2, false, "abcde"}}) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    EXPECT_EQ(list.MoveNode(c.from, c.to), c.moved);
    EXPECT_EQ(texts(), c.after);
  }
}

// A row's path runs through its ancestors only (not the siblings above it), also below a
// collapsed parent; an overlong path keeps its own end, whole characters only.
TEST(HierListTest, ARowsPathJoinsItsAncestorsTexts) {
  CHierList list;
  list.NewNode(1, "Reports");
  list.NewNode(2, "Sales");
  list.NewNode(3, "Monthly.crep");
  list.NewNode(2, "Stock");
  list.NewNode(3, "Count.crep");
  list.NewNode(1, "Forms");
  EXPECT_EQ(list.GetRowPath(4), "Reports\\Stock\\Count.crep");
  EXPECT_EQ(list.GetRowPath(5), "Forms");
  list.ToggleExpanded(2);
  EXPECT_EQ(list.GetRowPath(3), "Reports\\Stock\\Count.crep") << "row 3 is node 5 now";
  EXPECT_EQ(list.GetRowPath(6), "");
  EXPECT_EQ(list.GetRowPath(-1), "");

  CHierList deep;
  // 257 bytes: the last 255 would begin inside the "\xC3\xA9".
  deep.NewNode(1, "x\xC3\xA9" + std::string(153, 'a'));
  deep.NewNode(2, std::string(100, 'b'));
  EXPECT_EQ(deep.GetRowPath(1), std::string(153, 'a') + "\\" + std::string(100, 'b'));
}

TEST(HierListTest, NavigatorRowsAreFoundByTheirKeysAndCommandsGiveTheirTabs) {
  CHierList list;
  list.NewNavNode(1, "All", 0, 3, 100);
  list.NewNavNode(2, "Quoted", 0, 0, 101);
  list.NewNavNode(2, "Active", 7, 1, 102);
  list.NewNavNode(1, "Later", 0, 1, 103);
  EXPECT_EQ(list.RowOfKey(0, 1), 3) << "both values must match";
  EXPECT_EQ(list.RowOfKey(7, 1), 2);
  EXPECT_EQ(list.RowOfKey(0, 9), -1);
  list.ToggleExpanded(1);
  EXPECT_EQ(list.RowOfKey(7, 1), -1) << "hidden rows are not selected";
  EXPECT_EQ(list.TabOfCommand(102), 1) << "hidden nodes still give their tab";
  EXPECT_EQ(list.TabOfCommand(100), 3);
  EXPECT_EQ(list.TabOfCommand(999), 0);
}
