// The busy cursor on the virtual clock: nothing before 39 ticks, then a new frame every 8
// ticks while the caller keeps spinning; abort polling reads the keys at most every 10
// ticks.
#include "ui/framework/wait_cursor.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"

class WaitCursorTest : public FrameworkTest {
 protected:
  void Ticks(int n) { host.AdvanceClock(static_cast<std::uint32_t>(n) * 17); }
};

TEST_F(WaitCursorTest, TheBusyCursorShowsAfterItsTicksAndStopsAtTheEnd) {
  ASSERT_NE(waitCursor.frames[0], 0u);
  SpinBusyCursor();
  Ticks(38);
  SpinBusyCursor();
  EXPECT_EQ(host.CursorShown(), IDC_ARROW);  // a short operation never shows it
  Ticks(1);
  SpinBusyCursor();
  EXPECT_EQ(host.CursorShown(), 513u);
  Ticks(7);
  SpinBusyCursor();
  EXPECT_EQ(host.CursorShown(), 513u);
  Ticks(1);
  SpinBusyCursor();
  EXPECT_EQ(host.CursorShown(), 514u);
  for (int i = 0; i < 9; ++i) {
    Ticks(8);
    SpinBusyCursor();
  }
  EXPECT_EQ(host.CursorShown(), 512u);  // the frame index wraps from 10 to 0
  StopBusyCursor();
  EXPECT_EQ(host.CursorShown(), IDC_ARROW);
  EXPECT_EQ(waitCursor.state, CWaitCursor::kArmed);
}

TEST_F(WaitCursorTest, AHeldButtonFreezesTheFramesButNotTheTiming) {
  SpinBusyCursor();
  Ticks(39);
  SpinBusyCursor();
  ASSERT_EQ(host.CursorShown(), 513u);
  host.MouseDown({500, 500});
  ws.RunUntilIdle();
  Ticks(8);
  SpinBusyCursor();
  EXPECT_EQ(host.CursorShown(), 513u);
  host.MouseUp({500, 500});
  ws.RunUntilIdle();
  Ticks(8);
  SpinBusyCursor();
  EXPECT_EQ(host.CursorShown(), 514u);
  StopBusyCursor();
}

TEST_F(WaitCursorTest, EscapeStopsOnlyWhenAloneAndInTheForeground) {
  host.KeyDown(VK_ESCAPE);
  ws.RunUntilIdle();
  EXPECT_TRUE(UserWantsAbort());
  EXPECT_FALSE(UserWantsAbort());  // within 10 ticks the keys are not read again
  Ticks(10);
  host.KeyDown(VK_SHIFT);
  ws.RunUntilIdle();
  EXPECT_FALSE(UserWantsAbort());
  host.KeyUp(VK_SHIFT);
  ws.RunUntilIdle();
  Ticks(10);
  gInBackground = true;
  EXPECT_FALSE(UserWantsAbort());
  gInBackground = false;
  Ticks(10);
  EXPECT_TRUE(UserWantsAbort());
  host.KeyUp(VK_ESCAPE);
  ws.RunUntilIdle();
  SetJobCancelButton([] { return false; });
  EXPECT_FALSE(UserWantsAbort());
  SetJobCancelButton([] { return true; });
  EXPECT_TRUE(UserWantsAbort());
  SetJobCancelButton(nullptr);
  EXPECT_FALSE(UserWantsAbort());
}

TEST_F(WaitCursorTest, HeadlessRunsNeitherSpinNorAbort) {
  HeadlessFlag = true;
  SpinBusyCursor();
  Ticks(100);
  SpinBusyCursor();
  EXPECT_EQ(host.CursorShown(), IDC_ARROW);
  host.KeyDown(VK_ESCAPE);
  ws.RunUntilIdle();
  EXPECT_FALSE(UserWantsAbort());
}
