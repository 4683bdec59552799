// Popup menus from item lists: separators, disabled items, command numbers by position,
// column breaks, the fixed lists, and the position chosen read back.
#include "ui/framework/popup_menu.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"

class PopupMenuTest : public FrameworkTest {
 protected:
  std::vector<std::string> Lines(Hmenu menu) {
    std::vector<std::string> lines;
    for (int p = 1; p <= menus.GetMenuItemCount(menu); ++p) lines.push_back(GetMenuItemTextAt(menu, p));
    return lines;
  }
  bool Disabled(Hmenu menu, int position) {
    return menus.GetMenuState(menu, static_cast<std::uint32_t>(position - 1), MF_BYPOSITION) & MF_GRAYED;
  }
};

TEST_F(PopupMenuTest, AnItemListBecomesLinesNumberedByPosition) {
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, "A;(B;(-;C", true);
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"A", "B", "-", "C"}));
  EXPECT_FALSE(Disabled(menu, 1));
  EXPECT_TRUE(Disabled(menu, 2));
  // The items keep their whole commands; a WM_COMMAND carries the low 16 bits, from which
  // the position is found again.
  for (int p : {0, 1, 3}) EXPECT_EQ(static_cast<std::uint32_t>(menus.GetMenuItemID(menu, p)), kPopupMenuCommandBase + p);
  EXPECT_EQ(PopupMenuPosition(kPopupMenuCommandBase + 3), 4);
  EXPECT_EQ(PopupMenuPosition((kPopupMenuCommandBase + 3) & 0xFFFF), 4);
  DisposeMenu(menu);
  DisposeMenu(menu);  // a second time does nothing
}

// A submenu's line reads as its title whatever its count of items, which its state carries
// in the bits a separator's flag shares.
TEST_F(PopupMenuTest, ASubmenuLineReadsAsItsTitleAtEveryCount) {
  for (int count : {1, 7, 8, 15, 16}) {
    SCOPED_TRACE(count);
    const Hmenu menu = NewPopupMenu(0), sub = NewPopupMenu(0);
    for (int i = 0; i < count; ++i) AppendMenuItems(sub, "x", true);
    ASSERT_TRUE(menus.AppendMenu(menu, MF_POPUP, static_cast<std::uintptr_t>(sub), "Group"));
    AppendMenuItems(menu, "(-;After", true);
    EXPECT_EQ(Lines(menu), (std::vector<std::string>{"Group", "-", "After"}));
    DisposeMenu(menu);
  }
}

TEST_F(PopupMenuTest, TrailingSemicolonsDifferBetweenTheTwoSplitters) {
  const Hmenu parsed = NewPopupMenu(0), split = NewPopupMenu(0);
  AppendMenuItems(parsed, "A;B;", true);
  AppendMenuItemsFromString(split, "A;B;");
  EXPECT_EQ(menus.GetMenuItemCount(parsed), 2);
  EXPECT_EQ(menus.GetMenuItemCount(split), 3);
  DisposeMenu(parsed);
  DisposeMenu(split);
}

TEST_F(PopupMenuTest, ASeparatorAfterTwentyLinesStartsAColumn) {
  const Hmenu menu = NewPopupMenu(0);
  std::string list;
  for (int i = 1; i <= 25; ++i) list += "Line " + std::to_string(i) + ";";
  AppendMenuItems(menu, list + "(-;More;(-;Last", true);
  EXPECT_TRUE(menus.GetMenuState(menu, 25, MF_BYPOSITION) & MF_MENUBARBREAK);
  EXPECT_FALSE(menus.GetMenuState(menu, 27, MF_BYPOSITION) & MF_MENUBARBREAK);  // 2 lines since the break
  const Hmenu small = NewPopupMenu(0);
  AppendMenuItems(small, "A;(-;B", true);
  EXPECT_FALSE(menus.GetMenuState(small, 1, MF_BYPOSITION) & MF_MENUBARBREAK);
  DisposeMenu(menu);
  DisposeMenu(small);
}

TEST_F(PopupMenuTest, TheFixedListsAndFindingALine) {
  const Hmenu formats = NewPopupMenu(142);
  EXPECT_EQ(menus.GetMenuItemCount(formats), 23);
  const std::int16_t parenthesised = FindMenuItem(formats, "0,(0)");
  ASSERT_GT(parenthesised, 0);
  EXPECT_FALSE(Disabled(formats, parenthesised));
  const Hmenu colours = NewPopupMenu(227);
  EXPECT_EQ(FindMenuItem(colours, "cyan"), 6);
  EXPECT_EQ(FindMenuItem(colours, "Purple"), 0);
  EXPECT_EQ(NewPopupMenu(99), 0u);
  TruncateMenu(colours, 2);
  EXPECT_EQ(menus.GetMenuItemCount(colours), 2);
  DisposeMenu(formats);
  DisposeMenu(colours);
}

TEST_F(PopupMenuTest, TheChosenLineComesBackAsItsPosition) {
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, "Cash;Cheque;Card", true);
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_RETURN, '\r', 10);
  EXPECT_EQ(PopUpMenuSelect(menu, {100, 100}, 3), 1);  // Down from nothing: the first line
  EXPECT_TRUE(menus.GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED);  // current 3 was checked
  host.Key(VK_ESCAPE, 27, 10);
  EXPECT_EQ(PopUpMenuSelect(menu, {100, 100}, 0), 0);
  DisposeMenu(menu);
}
