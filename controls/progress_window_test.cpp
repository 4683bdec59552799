// The progress window on the headless host with its virtual clock: built hidden when an
// operation starts, shown once it has lasted half a second while less than half done,
// Stop enabled only for operations that honour it and setting their stop flag, the other
// windows blocked while it shows and free again when it closes; the bar's filled part.
#include "controls/progress_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace {

std::string MessageOf(int index) { return index == 12 ? "Posting Transactions…" : "other"; }

class ProgressWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    SetProgressMessageSource(MessageOf);
    SetProgressDisplay(&display);
  }
  void TearDown() override {
    while (gProgress) EndProgress();
    SetProgressDisplay(nullptr);
    SetProgressMessageSource(nullptr);
    FrameworkTest::TearDown();
  }
  void Tick(std::uint32_t ticks) { host.AdvanceClock(ticks * 17); }

  ProgressWindowDisplay display;
};

TEST_F(ProgressWindowTest, ShowsOnlyWhenTheWorkLastsAndStopEndsIt) {
  StartProgress(12, 100, 0);
  CProgressWindow* form = display.window;
  ASSERT_NE(form, nullptr);
  const Hwnd window = form->window->hwnd;
  EXPECT_FALSE(ws.IsWindowVisible(window));
  EXPECT_EQ(ws.GetWindowText(window), "Brantovale");
  EXPECT_EQ(form->GetTextString(3), "Posting Transactions…");

  gProgress->SetValue(10);  // not yet half a second
  EXPECT_FALSE(ws.IsWindowVisible(window));
  Tick(31);
  gProgress->SetValue(20);
  EXPECT_TRUE(ws.IsWindowVisible(window));
  EXPECT_FALSE(ws.IsWindowEnabled(frame)) << "the other windows are blocked";
  EXPECT_EQ(form->bar->value, 20);
  EXPECT_FALSE(ws.IsWindowEnabled(form->GetPane(1)->hwnd)) << "Stop opens disabled";

  gProgress->mStoppable = true;
  Tick(6);
  gProgress->SetValue(30);
  const Hwnd stop = form->GetPane(1)->hwnd;
  ASSERT_TRUE(ws.IsWindowEnabled(stop));
  const Rect r = ws.GetClientRect(stop);
  host.Click(ws.ClientToScreen(stop, {r.Width() / 2, r.Height() / 2}));
  ws.RunUntilIdle();
  EXPECT_TRUE(gProgress->mStop);

  EndProgress();
  EXPECT_FALSE(ws.IsWindow(window));
  EXPECT_EQ(display.window, nullptr);
  EXPECT_TRUE(ws.IsWindowEnabled(frame));
  EXPECT_EQ(ModalDepth(), 0);
}

TEST_F(ProgressWindowTest, QuickWorkLeavesNoTraceAndHeadlessBuildsNothing) {
  StartProgress(12, 3, 0);
  const Hwnd window = display.window->window->hwnd;
  for (int i = 0; i < 3; ++i) StepProgress();
  EndProgress();
  EXPECT_FALSE(ws.IsWindow(window));
  EXPECT_TRUE(ws.IsWindowEnabled(frame));

  HeadlessFlag = true;
  StartProgress(12, 3, 0);
  EXPECT_EQ(display.window, nullptr);
  EXPECT_FALSE(gProgress->mOpen);
  EndProgress();
}

// Work with a progress bar inside a modal window (an import's check in its window) leaves
// that window's loop running, whether the bar showed or not.
TEST_F(ProgressWindowTest, WorkInsideAModalWindowLeavesItsLoopRunning) {
  for (const bool lasts : {false, true}) {
    bool loopRan = false;
    ws.SetTimer(frame, 3, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(frame, 3);
      StartProgress(12, 100, 0);
      if (lasts) Tick(31);
      gProgress->SetValue(20);
      EXPECT_EQ(ws.IsWindowVisible(display.window->window->hwnd), lasts);
      EndProgress();
      loopRan = gModalRunning;
      host.Key(VK_ESCAPE, 27, 0);
    });
    EXPECT_FALSE(RunModalForm(new CForm, 3002, nullptr, nullptr));
    EXPECT_TRUE(loopRan) << "the modal window's loop ended with the progress window (lasting " << lasts << ")";
    EXPECT_EQ(ModalDepth(), 0);
    EXPECT_TRUE(ws.IsWindowEnabled(frame));
  }
}

TEST(ProgressPaneTest, TheFilledPartFollowsTheValue) {
  CProgressPane bar;
  const Rect r{0, 0, 200, 15};
  const struct {
    std::int32_t maximum, value;
    std::uint32_t ticks;
    std::int32_t left, right;
  } cases[] = {
      {100, 0, 0, 0, 0},    {100, 25, 0, 0, 50},   {100, 100, 0, 0, 200},
      {100, 250, 0, 0, 200},                        // above the maximum: the whole bar
      {0, 7, 20, 0, 20},    {0, 7, 60, 20, 60},    // no maximum: a 40-pixel block by the clock
      {0, 7, 235, 195, 200},                       // cut at the right end
  };
  for (const auto& c : cases) {
    bar.maximum = c.maximum;
    bar.value = c.value;
    bar.ticks = c.ticks;
    const Rect f = bar.FilledPart(r);
    EXPECT_EQ(f.left, c.left) << c.maximum << " " << c.value << " " << c.ticks;
    EXPECT_EQ(std::max(f.right, f.left), c.right) << c.maximum << " " << c.value << " " << c.ticks;
  }
}

}  // namespace
