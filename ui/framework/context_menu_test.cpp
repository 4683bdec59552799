// Context menus built from command numbers: record commands take the table's titles, menu
// commands the menu bar's text without the shortcut, and only enabled ones appear; a
// separator never starts or doubles and comes only before a following item.
#include "ui/framework/context_menu.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"

namespace {

class ContextMenuTest : public FrameworkTest {
 protected:
  CContextMenu* Menu() {
    auto* menu = new CContextMenu;
    made.push_back(menu);
    return menu;
  }
  void TearDown() override {
    for (CContextMenu* menu : made) menu->Dispose();
    FrameworkTest::TearDown();
  }
  std::vector<CContextMenu*> made;
};

}  // namespace

TEST_F(ContextMenuTest, ItemsAndSeparatorsFollowTheEnabledCommands) {
  EnableMenuCommand(80003);
  EnableMenuCommand(80005);
  EnableMenuCommand(19);  // Copy
  const struct {
    std::initializer_list<std::int32_t> commands;
    const char* shown;
    std::int16_t count;
  } cases[] = {
      {{80003, 0, 0, 80005}, "Receipt This Debtor;-;Import Image...", 2},
      {{0, 80003, 0}, "Receipt This Debtor", 1},         // no separator first or last
      {{80003, 80004, 80005}, "Receipt This Debtor;Import Image...", 2},  // 80004 is not enabled
      {{19, 0, 83099}, "&Copy", 1},                      // the shortcut dropped; 83099 has no title
  };
  for (const auto& c : cases) {
    CContextMenu* menu = Menu();
    menu->AddItems(c.commands);
    EXPECT_EQ(menu->Describe(), c.shown);
    EXPECT_EQ(menu->count, c.count);
  }
  // Further items after a first set come after a separator.
  CContextMenu* menu = Menu();
  menu->AddItems({80003});
  menu->AddItems({80005});
  EXPECT_EQ(menu->Describe(), "Receipt This Debtor;-;Import Image...");
  EXPECT_EQ(GetRecordCommandText(83083), "Reset Column Settings");
  EXPECT_EQ(GetRecordCommandText(80009), "");
}

TEST_F(ContextMenuTest, AMenuWithoutItemsAnswersNothingWithoutShowing) {
  CContextMenu* menu = Menu();
  menu->AddItems({80004, 0});
  EXPECT_EQ(menu->Show({200, 200}), 0);
}

// A record command chosen from the menu is answered whole (not cut to the 16 bits a menu
// bar command message carries).
TEST_F(ContextMenuTest, TheChosenRecordCommandIsAnsweredWhole) {
  for (int downs : {1, 2}) {
    EnableMenuCommand(80003);  // showing a menu asks the windows which commands they enable
    EnableMenuCommand(19);
    CContextMenu* menu = Menu();
    menu->AddItems({80003, 19});
    for (int k = 0; k < downs; ++k) host.Key(VK_DOWN);
    host.Key(VK_RETURN);
    EXPECT_EQ(menu->Show({200, 200}), downs == 1 ? 80003 : 19);
  }
}
