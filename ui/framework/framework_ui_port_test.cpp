// The windowed UI port: the progress that long engine operations report spins the busy
// cursor (after its 39 ticks) and Escape stops it; the engine's alerts and questions show
// as alert boxes and answer with the button pressed.
#include "ui/framework/framework_ui_port.h"

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "ui/framework/framework_test_fixture.h"

class FrameworkUIPortTest : public FrameworkTest {
 protected:
  // Long work reports to the busy cursor alone: no progress window a test of the program
  // before this one installed.
  void SetUp() override {
    FrameworkTest::SetUp();
    SetUIPort(&port);
    display = InstalledProgressDisplay();
    SetProgressDisplay(nullptr);
  }
  void TearDown() override {
    SetProgressDisplay(display);
    SetUIPort(nullptr);
    FrameworkTest::TearDown();
  }
  ProgressDisplay* display = nullptr;
  void Ticks(int n) { host.AdvanceClock(static_cast<std::uint32_t>(n) * 17); }
  CFrameworkUIPort port;
};

TEST_F(FrameworkUIPortTest, LongWorkShowsTheBusyCursorUntilItEnds) {
  StartProgress(1, 100, 0);
  EXPECT_EQ(host.CursorShown(), IDC_ARROW);
  Ticks(39);
  gProgress->SetValue(100);  // the bar at its end reports at once
  EXPECT_EQ(host.CursorShown(), 513u);
  EndProgress();
  EXPECT_EQ(host.CursorShown(), IDC_ARROW);
}

TEST_F(FrameworkUIPortTest, EscapeStopsLongWork) {
  StartProgress(1, 100, 0);
  host.KeyDown(VK_ESCAPE);
  ws.RunUntilIdle();
  gProgress->SetValue(100);
  EXPECT_TRUE(gProgress->mStop);
  EndProgress();
  host.KeyUp(VK_ESCAPE);
  ws.RunUntilIdle();
}

TEST_F(FrameworkUIPortTest, EngineAlertsAndQuestionsShowAsAlertBoxes) {
  host.Key(VK_ESCAPE, 27, 10);
  EXPECT_EQ(DoAlert("Delete the record?", "It cannot be undone.", 0, nullptr, "Yes", "No", "Cancel", 0), 3);
  host.Key(VK_RETURN, '\r', 10);
  EXPECT_EQ(DoAlert("Posted", "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0), 1);
  host.Key('N', 'n', 10);  // the second answer by its letter
  EXPECT_EQ(port.Question("Open the next period?", {"Open", "Not now"}, 1), 2);
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());  // nothing went to the log's port
}
