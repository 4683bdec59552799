// The strip of tabs: a click released on a tab brings it to the front and sends its
// command, a release elsewhere changes nothing, the arrows wrap round, and SelectTab sends
// the command even for the tab already in front.
#include "controls/tab_pane.h"

#include <gtest/gtest.h>

#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/window.h"

namespace {

// Records the commands (and tab index) the strip sends, and apart from them its notices
// that the pointer is over it.
class CRecorder : public CBureaucrat {
 public:
  void DoCommand(std::int32_t command, std::int32_t a, std::int32_t) override {
    if (command == std::int32_t(kItemHelpBit | 7))
      ++pointedAt;
    else
      sent.emplace_back(command, a);
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> sent;
  int pointedAt = 0;
};

class TabPaneTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    CWindow* window = director->window;
    window->SetSizeRect(33, 33, 7680, 4800);
    window->SetBounds(600, 200);
    CWindow::Select(window);
    strip = new CTabPane;
    strip->Init(window, &recorder, 560, 60, 0, 0, 7, 3);
    strip->titles = {"Balances", "Budget", "History"};
    strip->commands = {101, 102, 103};
    ws.RunUntilIdle();
  }
  Point Middle(std::int16_t tab) const {
    const Rect r = strip->TabRect(tab);
    return strip->LocalToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  CRecorder recorder;
  CTestDirector* director = nullptr;
  CTabPane* strip = nullptr;
};

TEST_F(TabPaneTest, AClickReleasedOnATabBringsItToTheFront) {
  EXPECT_EQ(strip->DrawingOrder(), (std::vector<std::int16_t>{2, 1, 0})) << "tab 0 in front";
  // The tab's own place: the tabs overlap, each a step of 116 from the one before.
  EXPECT_EQ(strip->TabRect(1).left - strip->TabRect(0).left, 116);
  EXPECT_EQ(strip->TabAt({strip->TabRect(2).left + 20, 10}), 2);
  host.Click(Middle(2));
  ws.RunUntilIdle();
  EXPECT_EQ(strip->FrontTab(), 2);
  EXPECT_EQ(strip->DrawingOrder(), (std::vector<std::int16_t>{1, 0, 2})) << "the others keep their order";
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0], std::make_pair(103, 2));
  // The strip as drawn: the last tab in front, the baseline broken under it.
  ws.RunUntilIdle();
  ImageSurface* screen = ws.GetWindowImage(frame);
  ASSERT_NE(screen, nullptr);
  const Point corner = strip->LocalToScreen({strip->frame.left, strip->frame.top});
  const Rect outer = ws.GetWindowRect(frame);
  ImageSurface shot(strip->frame.Width(), 40);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      pixels.push_back(screen->Pixel(corner.x - outer.left + x, corner.y - outer.top + y));
  shot.SetPixels(pixels);
  ExpectGolden(shot, "tab_pane_strip", "controls");

  // Pressed on a tab, moved off it (it no longer looks pressed), released below the
  // strip: nothing changes.
  std::vector<std::int16_t> looks;
  ws.SetTimer(frame, 77, 50, [&](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) { looks.push_back(strip->PressedTab()); });
  host.MouseDown(Middle(1));
  host.MouseMove(strip->LocalToScreen({10, 55}), 120);
  host.MouseUp(strip->LocalToScreen({10, 55}), 1, 120);
  RunScriptedInput();
  ws.KillTimer(frame, 77);
  ASSERT_GE(looks.size(), 4u);
  EXPECT_EQ(looks.front(), 1) << "pressed while the pointer is on it";
  EXPECT_EQ(looks.back(), -1);
  EXPECT_EQ(strip->FrontTab(), 2);
  EXPECT_EQ(strip->PressedTab(), -1);
  EXPECT_EQ(recorder.sent.size(), 1u);
  EXPECT_GE(recorder.pointedAt, 1) << "the window hears that the pointer is over the strip";
}

TEST_F(TabPaneTest, ArrowsWrapRoundAndSelectTabAlwaysSends) {
  CMachineEvent key;
  strip->DoKeyDown(28, key);  // Left from tab 0: the last
  EXPECT_EQ(strip->FrontTab(), 2);
  strip->DoKeyDown(29, key);  // Right from the last: tab 0
  EXPECT_EQ(strip->FrontTab(), 0);
  strip->SelectTab(101);  // already in front: still sent
  strip->SelectTab(999);  // carried by no tab: nothing
  EXPECT_EQ(recorder.sent, (std::vector<std::pair<std::int32_t, std::int32_t>>{{103, 2}, {101, 0}, {101, 0}}));
}

}  // namespace
