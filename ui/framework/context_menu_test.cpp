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

// Record commands lie above the 16 bits a menu item keeps: the menu answers the whole
// command of the chosen item, whichever item it is.
TEST_F(ContextMenuTest, TheChosenItemAnswersItsWholeCommand) {
  const struct {
    int downs;
    std::int32_t chosen;
  } cases[] = {{1, 19}, {2, 80003}, {3, 80103}};
  for (const auto& c : cases) {
    for (std::int32_t command : {19, 80003, 80103}) EnableMenuCommand(command);  // 19: Copy
    CContextMenu* menu = Menu();
    menu->AddItems({19, 80003, 80103});
    for (int d = 0; d < c.downs; ++d) host.Key(VK_DOWN, 0, 10);
    host.Key(VK_RETURN, '\r', 10);
    EXPECT_EQ(menu->Show({200, 200}), c.chosen) << c.downs;
  }
}
