// The Window menu lists the open windows after its fixed items, the front window last,
// and choosing one brings it to the front.
#include "ui/framework/window_menu.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

const char kListed[] =
    R"({"ID":"F_LISTED","title":"%s","bounds":{ "left": 0, "top": 0, "right": 300, "bottom": 200},"kind":8,"flags":13,"positioning":3,"numitems":0,"items":[]})";

class WindowMenuTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    for (std::int16_t i = 0; i < 4; ++i) {
      std::string json = kListed;
      json.replace(json.find("%s"), 2, std::string("Window ") + static_cast<char>('A' + i));
      RegisterTestForm(static_cast<std::int16_t>(30110 + i), json);
    }
  }
  CForm* Open(std::int16_t id) {
    auto* form = new CForm;
    EXPECT_TRUE(form->InitForm(id, nullptr, nullptr));
    ws.RunUntilIdle();
    return form;
  }
  // The texts of the Window menu's items after the fixed ones.
  std::vector<std::string> Listed() {
    const Hmenu menu = bartender->MenuOf(kWindowMenu);
    std::vector<std::string> texts;
    for (int i = 0; i < menus.GetMenuItemCount(menu); ++i)
      if (menus.GetMenuItemID(menu, i) >= kFirstWindowCommand) texts.push_back(menus.GetMenuString(menu, i, MF_BYPOSITION));
    return texts;
  }
};

}  // namespace

TEST_F(WindowMenuTest, ListsTheOpenWindowsAndBringsTheChosenOneToTheFront) {
  CForm* a = Open(30110);
  CForm* b = Open(30111);
  CForm* welcome = Open(30113);
  welcome->formID = 22366;  // the welcome window is never listed
  CForm* c = Open(30112);
  BuildWindowMenu();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Window A", "Window B", "Window C"}));
  EXPECT_TRUE(IsMenuCommandEnabled(13601));
  EXPECT_TRUE(IsMenuCommandEnabled(kNavigatorCommand));
  EXPECT_EQ(menus.GetMenuItemData(bartender->MenuOf(kWindowMenu), 13601, MF_BYCOMMAND), 12672u);

  EXPECT_TRUE(DoWindowMenuCommand(13601));
  ws.RunUntilIdle();
  EXPECT_EQ(gDesktop->FirstShownWindow(), a->window);
  EXPECT_EQ(gDesktop->GetActiveWindowObject(), a->window);

  // Rebuilt after a window closed: the list is cut back and made again.
  c->Close(false);
  BuildWindowMenu();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Window B", "Window A"}));
  EXPECT_FALSE(DoWindowMenuCommand(1031));  // not a listed window's command
  a->Dispose();
  b->Dispose();
  welcome->Dispose();
}
