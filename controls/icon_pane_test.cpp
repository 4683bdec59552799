// Icon panes: the icon-button title conventions, toggles and their commands, enabling and
// changing the icon.
#include "controls/icon_pane.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

TEST(IconTitleTest, TitlesNameIconsLabelsAndLooks) {
  const struct {
    const char* title;
    bool parsed;
    std::int32_t icon;
    const char* label;
    bool framed, repeats, inWindow;
  } cases[] = {
      {"!123", true, 123, "", false, false, false},
      {"!1234", true, 1234, "", false, false, false},
      {"!123Save", true, 123, "Save", false, false, false},
      {"#201Print", true, -201, "Print", true, false, false},
      {"^12!", true, -12, "", false, true, false},
      {"/7.", true, 7, "", false, false, true},
      {"@920", true, 920, "", true, false, false},
      {"#Print", false, 0, "", false, false, false},
      {"Print", false, 0, "", false, false, false},
  };
  for (const auto& c : cases) {
    IconTitle title;
    EXPECT_EQ(ParseIconTitle(c.title, title), c.parsed) << c.title;
    if (!c.parsed) continue;
    EXPECT_EQ(title.icon, c.icon) << c.title;
    EXPECT_EQ(title.label, c.label) << c.title;
    EXPECT_EQ(title.framed, c.framed) << c.title;
    EXPECT_EQ(title.repeats, c.repeats) << c.title;
    EXPECT_EQ(title.inWindow, c.inWindow) << c.title;
  }
}

// Records the commands a pane sends.
class CRecorder : public CBureaucrat {
 public:
  void DoCommand(std::int32_t command, std::int32_t, std::int32_t) override { commands.push_back(command); }
  std::vector<std::int32_t> commands;
};

class IconPaneTest : public FrameworkTest {
 protected:
  CXIconPane* Make(std::int16_t kind, bool after) {
    director = CTestDirector::Make(&application);
    auto* pane = new CXIconPane;
    pane->InitPane(director->window, &recorder, 40, 40, 10, 10, 0, 0);
    pane->command = kItemHitBit | 7;
    pane->toggleKind = kind;
    pane->commandAfterChange = after;
    return pane;
  }
  void Click(CXIconPane* pane, int count) {
    gClickCount = static_cast<std::int16_t>(count);
    pane->DoClick({5, 5}, CMachineEvent{});
  }
  CRecorder recorder;
  CTestDirector* director = nullptr;
};

TEST_F(IconPaneTest, TogglesChangeTheirValueAroundTheirCommand) {
  CXIconPane* toggle = Make(1, true);
  Click(toggle, 1);
  EXPECT_EQ(toggle->state, 1);
  Click(toggle, 1);  // on, command after the change: a single click turns it off
  EXPECT_EQ(toggle->state, 0);
  Click(toggle, 1);
  Click(toggle, 2);  // a double click keeps it on, with value 2
  EXPECT_EQ(toggle->state, 2);
  EXPECT_EQ(recorder.commands.size(), 4u);

  CXIconPane* second = Make(2, false);
  second->SetValue(1);
  EXPECT_EQ(second->state, 2) << "the second kind's on is 2";
  CXIconPane* push = Make(0, false);
  push->SetValue(1);
  EXPECT_EQ(push->state, 0) << "push buttons have no value";
  Click(push, 1);
  EXPECT_EQ(recorder.commands.back(), std::int32_t(kItemHitBit | 7));

  push->SetEnabled(false);
  recorder.commands.clear();
  Click(push, 1);
  EXPECT_TRUE(recorder.commands.empty()) << "a disabled pane ignores clicks";
  push->label = "Pay_Hist";
  EXPECT_EQ(push->ShownLabel(), "Pay Hist");
}

}  // namespace
