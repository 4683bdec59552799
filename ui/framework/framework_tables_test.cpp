// The framework's tables: list-window command titles for a record kind, the icon names,
// the fixed item lists.
#include "ui/framework/framework_tables.h"

#include <gtest/gtest.h>

#include "foundation/builtin_strings.h"
#include "foundation/pstring.h"
#include "ui/framework/framework_test_fixture.h"

class FrameworkTablesTest : public FrameworkTest {};

TEST_F(FrameworkTablesTest, ListCommandTitlesNameTheRecordKind) {
  SetListButtonTitles("Company", true);
  // The expected tab and shortcut are not in the text SetListButtonTitles passes, so this also
  // checks that SetCmdText keeps them.
  EXPECT_EQ(bartender->GetCmdText(3011), "Duplicate Companies\tCtrl+D");
  SetListButtonTitles("Address", true);
  EXPECT_EQ(bartender->GetCmdText(3010), "Delete Addresses\tCtrl+Shift+D");
  SetListButtonTitles("Item", true);
  // With plural true, New still says "Item" while Modify below says "Items...".
  EXPECT_EQ(bartender->GetCmdText(3008), "New Item\tCtrl+N");
  EXPECT_EQ(bartender->GetCmdText(3009), "Modify Items...\tCtrl+M");
  // Going back to the singular replaces the plural title set just before.
  SetListButtonTitles("Item", false);
  EXPECT_EQ(bartender->GetCmdText(3011), "Duplicate Item\tCtrl+D");
}

TEST_F(FrameworkTablesTest, IconNamesAndItemLists) {
  Str255 name;
  // Upper and lower case must find the same icon.
  for (const char* text : {"CR", "cr"}) {
    StringToPStr(text, name);
    EXPECT_STREQ(IconNameFor(name), "ICON10102") << text;
  }
  // A name of digits gives "ICON" followed by those digits.
  StringToPStr("123", name);
  EXPECT_STREQ(IconNameFor(name), "ICON123");
  StringToPStr("prefs", name);
  EXPECT_STREQ(IconNameFor(name), "ICON10156");
  EXPECT_EQ(FixedPopupItemList(227), "None;(-;Orange;Red;Magenta;Cyan;Blue;Green;Brown");
  EXPECT_EQ(FixedPopupItemList(14), "1 point;2 points;3 points;4 points;(-;Dotted;Dashed;Solid;(-;None");
  // 15 lies just past the line popup's 14, so it checks that the range ends there.
  EXPECT_EQ(FixedPopupItemList(15), "");
  EXPECT_EQ(ToolbarMenuItemList(8), "A Budgets;B Budgets");
  EXPECT_EQ(ToolbarMenuItemList(12), "");
}
