// ProgressStopped against the process's progress window: 0 with none open or while the
// user has not pressed Stop, 1 once they have; the window then offers Stop, and a stop
// puts the busy cursor away.
#include <gtest/gtest.h>

#include "platform/progress.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_windows.h"

namespace {

// The windows of the run, counting the busy cursors put away.
class CCursorWindows : public MScriptWindows {
 public:
  int stops = 0;
  void StopBusyCursor() override { ++stops; }
};

class ProgressBuiltinsTest : public builtin_test::WindowedBuiltinTest {
 protected:
  ProgressBuiltinsTest() : WindowedBuiltinTest(mWindows) {}
  void TearDown() override {
    ResetProgress();
    WindowedBuiltinTest::TearDown();
  }
  CCursorWindows mWindows;
};

TEST_F(ProgressBuiltinsTest, ProgressStoppedAnswersTheStopButton) {
  EXPECT_EQ(Number("ProgressStopped()"), 0) << "no progress window";
  StartProgress(0, 100, 0);
  EXPECT_EQ(Number("ProgressStopped()"), 0);
  EXPECT_TRUE(gProgress->mStoppable) << "the script honours Stop";
  EXPECT_TRUE(gProgress->mHandledByScript) << "the run time leaves Stop to the script";
  EXPECT_EQ(gProgress->mValue, 1) << "the question steps the bar";
  EXPECT_EQ(mWindows.stops, 0) << "the cursor stays busy while the script goes on";
  PressProgressStop();
  EXPECT_EQ(Number("ProgressStopped()"), 1);
  EXPECT_EQ(mWindows.stops, 1);
  EndProgress();
  EXPECT_EQ(Number("ProgressStopped()"), 0);
}

TEST_F(ProgressBuiltinsTest, HeadlessRunsRaise56) {
  mLocals->mParent = mScriptTable;
  EXPECT_EQ(Error("ProgressStopped()"), kErrNotInCommandLine);
}

}  // namespace
