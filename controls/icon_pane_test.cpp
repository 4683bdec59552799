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
      {"#2144", true, -2144, "", true, false, false},  // a four-digit icon, no label
      {"&1202", true, 1202, "", true, false, false},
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
  void DoCommand(std::int32_t command, std::int32_t, std::int32_t) override {
    commands.push_back(command);
    times.push_back(gWindowSystem->Milliseconds());
  }
  std::vector<std::int32_t> commands;
  std::vector<std::uint32_t> times;  // when each came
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
  // A click as the window delivers it: the press, then the release at the pane's middle
  // (or outside it).
  void Click(CXIconPane* pane, int count, bool releaseInside = true) {
    gClickCount = static_cast<std::int16_t>(count);
    pane->DoClick(Middle(pane), CMachineEvent{});
    gLatestMouse = releaseInside ? Middle(pane) : Point{pane->frame.right + 5, pane->frame.bottom + 5};
    pane->DoMouseUp(CMachineEvent{});
  }
  static Point Middle(CXIconPane* pane) {
    return {(pane->frame.left + pane->frame.right) / 2, (pane->frame.top + pane->frame.bottom) / 2};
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

  // The press looks pressed until the release; a release outside sends nothing.
  recorder.commands.clear();
  push->pressFeedback = true;
  push->DoClick(Middle(push), CMachineEvent{});
  EXPECT_TRUE(push->Pressed());
  EXPECT_TRUE(recorder.commands.empty()) << "a push button acts on its release";
  gLatestMouse = {push->frame.right + 5, push->frame.top};
  push->DoMouseUp(CMachineEvent{});
  EXPECT_FALSE(push->Pressed());
  EXPECT_TRUE(recorder.commands.empty()) << "released outside";

  push->SetEnabled(false);
  recorder.commands.clear();
  Click(push, 1);
  EXPECT_TRUE(recorder.commands.empty()) << "a disabled pane ignores clicks";
  push->label = "Pay_Hist";
  EXPECT_EQ(push->ShownLabel(), "Pay Hist");
}

// A repeating button held down sends its command again and again while the pointer is
// inside, nothing while it is outside, and nothing once released.
TEST_F(IconPaneTest, ARepeatingButtonRepeatsOnlyWhileHeldInside) {
  CXIconPane* button = Make(0, false);
  button->repeats = true;
  button->pressFeedback = true;
  button->wantsClicks = true;
  director->window->SetSizeRect(33, 33, 7680, 4800);
  director->window->SetBounds(300, 200);
  CWindow::Select(director->window);
  ws.RunUntilIdle();
  const Point inside = button->LocalToScreen(Middle(button));
  const Point outside = button->LocalToScreen({button->frame.right + 30, button->frame.bottom + 30});
  host.MouseDown(inside);
  host.MouseMove(outside, 10);
  host.MouseMove(inside, 300);
  host.MouseUp(inside, 1, 300);
  host.MouseMove(inside, 300);
  const std::uint32_t start = ws.Milliseconds();
  RunScriptedInput();
  ASSERT_FALSE(recorder.times.empty());
  int whileOutside = 0, whileInside = 0, afterRelease = 0;
  for (std::size_t i = 0; i < recorder.times.size(); ++i) {
    if (recorder.commands[i] != std::int32_t(kItemHitBit | 7)) continue;  // the pointed-at notices aside
    const std::uint32_t at = recorder.times[i] - start;
    if (at > 10 && at < 310) ++whileOutside;
    if (at > 310 && at <= 610) ++whileInside;
    if (at > 610) ++afterRelease;
  }
  EXPECT_EQ(recorder.times.front() - start, 0u) << "the first command comes with the press";
  EXPECT_EQ(whileOutside, 0);
  EXPECT_GE(whileInside, 5);
  EXPECT_EQ(afterRelease, 0);
  EXPECT_FALSE(button->Pressed());
  // The pointer over the button: its item is pointed at.
  EXPECT_NE(std::find(recorder.commands.begin(), recorder.commands.end(), std::int32_t(kItemHelpBit | 7)),
            recorder.commands.end());
}

}  // namespace
