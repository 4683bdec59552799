// The script progress window of a windowed run, shown through a display that records what
// it is told and presses Stop when asked: it opens once a script has been busy for its
// threshold with message 76 or the script's own progress message, its Stop is enabled
// only for a user who may stop scripts and stops the script, a script polling the window
// itself keeps its run going, the window closes when the outermost call ends, and busy
// time runs on the installed clock, or the busy cursor's once one is installed.
#include "script/compiler/script_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "platform/progress.h"
#include "records/privileges.h"
#include "script/compiler/compiler_test_util.h"
#include "script/compiler/script_clock.h"
#include "script/compiler/script_debugging.h"
#include "script/expression_test_builtins.h"
#include "script/fast_paths.h"

namespace {

using expression_test::AddFunction;
using script_test::Arguments;
using script_test::ScriptTest;

class RecordingDisplay : public ProgressDisplay {
 public:
  bool Open() override {
    ++opened;
    return true;
  }
  void Close() override { ++closed; }
  void SetMessage(const std::string& text) override { messages.push_back(text); }
  void Show() override {}
  void DrawBar(std::int32_t, std::int32_t maximum, bool stoppable) override {
    ++bars;
    EXPECT_EQ(maximum, 0) << "a bar without a maximum";
    stopEnabled = stoppable;
  }
  // The messages let through: Stop pressed (by the script itself once it polls) at the
  // pressAt-th redraw.
  void Yield() override {
    if (++yields == pressAt) PressProgressStop();
  }
  std::int32_t BarWidth() const override { return 100; }
  std::uint32_t Ticks() override { return 0; }

  int opened = 0, closed = 0, bars = 0, yields = 0, pressAt = 0;
  bool stopEnabled = false;
  std::vector<std::string> messages;
};

void SayWorking(CParser* parser, ParameterArray*, ScriptValue* result) {
  parser->SetProgressMessage(PStrConstant("Counting the stock"));
  result->SetNumber(1);
}

// The script's own polling of the window, as ProgressStopped does it: the window is marked
// handled, its bar moved and its Stop flag answered.
void PollWindow(CParser*, ParameterArray*, ScriptValue* result) {
  CProgress* progress = gProgress;
  if (progress) {
    progress->mHandledByScript = true;
    progress->SetValue(progress->mValue + 1);
  }
  result->SetNumber(progress && progress->mStop ? 1 : 0);
}

class ScriptProgressTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    AddFunction(gScriptIntrinsics, "SayWorking", &SayWorking);
    AddFunction(gScriptIntrinsics, "PollWindow", &PollWindow);
    SetProgressMessageSource(ProgressMessageText);
    SetProgressDisplay(&display);
    mHeadless = HeadlessFlag;
    SetHeadlessFlag(false);
  }
  void TearDown() override {
    SetHeadlessFlag(mHeadless);
    SetCheckPrivilegeHook(nullptr);
    SetScriptDebugger(nullptr);
    SetScriptClockSource(nullptr);
    SetScriptBusyCursor(nullptr);
    while (gProgress) EndProgress();
    SetProgressDisplay(nullptr);
    SetProgressMessageSource(nullptr);
    ScriptTest::TearDown();
  }
  static Arguments Flag(bool on) {
    Arguments arguments;
    arguments.emplace_back();
    arguments.back().SetNumber(on ? 1 : 0);
    return arguments;
  }
  RecordingDisplay display;
  bool mHeadless = true;
};

// Counts until the window has been drawn three times, or for ever when nobody stops it.
constexpr char kBusy[] =
    "property script_progress_threshold_ticks = 0\n"
    "on main(talk)\n"
    " if talk\n  SayWorking()\n endif\n"
    " let n = 0\n"
    " while 1\n  let n += 1\n endwhile\n"
    " return n\nend\n";

TEST_F(ScriptProgressTest, ABusyScriptOpensTheWindowWhoseStopEndsIt) {
  struct Case {
    const char* name;
    bool say, mayStop;
    const char* message;
  };
  const Case kCases[] = {
      {"message 76", false, true, "A script is running..."},
      {"the script's message", true, true, "Counting the stock"},
      {"no Scripting privilege", false, false, "A script is running..."},
  };
  for (const Case& c : kCases) {
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (fast ? ", compiled" : ", general"));
      StScriptFastPaths paths(fast);
      SetCheckPrivilegeHook(c.mayStop ? CheckPrivilegeHook{} : +[](std::int16_t, bool) { return false; });
      display = RecordingDisplay();
      display.pressAt = 3;
      ASSERT_EQ(Compile(kBusy), "");
      EXPECT_EQ(Call("main", Flag(c.say)), "error 51") << "Stop ends a run no debugger can show";
      EXPECT_EQ(display.opened, 1);
      ASSERT_FALSE(display.messages.empty());
      EXPECT_EQ(display.messages.back(), c.message);
      EXPECT_EQ(display.stopEnabled, c.mayStop);
      EXPECT_GE(display.bars, 3) << "the bar moves at each stop test";
      EXPECT_EQ(display.closed, 1) << "the window goes with the run";
      EXPECT_EQ(gProgress, nullptr);
    }
  }
}

// A script below its threshold never sees the window; a script polling the window itself
// decides when to end, the run time making no stop test of its own meanwhile.
TEST_F(ScriptProgressTest, TheThresholdAndAScriptPollingTheWindowItself) {
  ASSERT_EQ(Compile("property script_progress_threshold_ticks = 100000\n"
                    "on main\n let n = 0\n while n < 100000\n  let n += 1\n endwhile\n return n\nend\n"),
            "");
  EXPECT_EQ(Call("main"), "100000");
  EXPECT_EQ(display.opened, 0);

  display.pressAt = 2;
  ASSERT_EQ(Compile("property script_progress_threshold_ticks = 0\n"
                    "on main\n let n = 0\n let stopped = 0\n"
                    " while stopped = 0\n  let n += 1\n  let stopped = PollWindow()\n endwhile\n"
                    " return \"stopped\"\nend\n"),
            "");
  EXPECT_EQ(Call("main"), "stopped") << "the script saw Stop and ended as it chose";
  EXPECT_EQ(display.opened, 1);
  EXPECT_EQ(gProgress, nullptr);
}

// Busy time is the installed clock's: on one that stands still the stop test never finds
// its 10 ticks gone and the window never opens; on one that moves a tick at each reading
// the window opens once the threshold has passed by it.
class SteppingClock : public MScriptClock {
 public:
  std::uint32_t Ticks() override { return now += step; }
  std::uint32_t now = 0, step = 0;
};

TEST_F(ScriptProgressTest, BusyTimeIsTheInstalledClocks) {
  SteppingClock clock;
  SetScriptClockSource(&clock);
  ASSERT_EQ(Compile("property script_progress_threshold_ticks = 40\n"
                    "on main\n let n = 0\n while n < 200000\n  let n += 1\n endwhile\n return n\nend\n"),
            "");
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "compiled" : "general");
    StScriptFastPaths paths(fast);
    display = RecordingDisplay();
    clock.step = 0;
    EXPECT_EQ(Call("main"), "200000");
    EXPECT_EQ(display.opened, 0) << "a clock that stands still";
    clock.step = 1;
    EXPECT_EQ(Call("main"), "200000");
    EXPECT_EQ(display.opened, 1) << "40 ticks by the installed clock";
    EXPECT_EQ(display.closed, 1);
  }
}

// Stop for a user who may debug opens the debugger before the next statement, and the
// debugger is never behind the window.
class StopAnswering : public MScriptDebugger {
 public:
  void Stop(BreakContext& context) override {
    windowOpenAtStop = ScriptProgress() != nullptr;
    context.command = kDebugStop;
  }
  void PostShowScriptError() override {}
  void CloseIdle() override { ++closedIdle; }
  bool windowOpenAtStop = true;
  int closedIdle = 0;
};

TEST_F(ScriptProgressTest, StopOpensTheDebuggerForAUserWhoMayDebug) {
  StopAnswering debugger;
  SetScriptDebugger(&debugger);
  display.pressAt = 1;
  ASSERT_EQ(Compile(kBusy), "");
  mCompiler->mDebuggable = true;
  EXPECT_EQ(Call("main", Flag(false)), "error 51");
  EXPECT_FALSE(debugger.windowOpenAtStop);
  EXPECT_EQ(display.closed, 1);
}

// Busy time is the busy cursor's once one is installed: the window opens only while the
// cursor spins, counts from the start of the cursor's busy period (which an operation
// running the script may have begun), never while the program is in the background, and
// closes a debugger window left idle on screen. The script's stop test ends the period at
// the run's end only when it began it. One tick passes at each advance of the cursor.
class CountingBusyCursor : public MScriptBusyCursor {
 public:
  void Spin() override {
    if (!busy) {
      busy = true;
      ticks = 0;
    } else {
      ++ticks;
    }
  }
  bool Busy() override { return busy; }
  bool Spinning() override { return busy && ticks >= spinAfter; }
  std::uint32_t BusyTicks() override { return busy ? ticks : 0; }
  void Stop() override {
    busy = false;
    ++stops;
  }
  bool Suspended() override { return suspended; }
  bool SpoolWaitShowing() override { return spoolWait; }
  void PumpSpoolWait() override { ++pumps; }
  bool busy = false, suspended = false, spoolWait = false;
  std::uint32_t ticks = 0, spinAfter = 39;
  int stops = 0, pumps = 0;
};

TEST_F(ScriptProgressTest, BusyTimeIsTheBusyCursorsWhenOneIsInstalled) {
  struct Case {
    const char* name;
    int threshold;
    std::uint32_t spinAfter, busyBefore;  // busyBefore: ticks of a period already running (0: none)
    bool suspended;
    int opened, stops;
  };
  const Case kCases[] = {
      {"the cursor spins past the threshold", 40, 39, 0, false, 1, 1},
      {"the cursor does not spin yet", 0, 1000000, 0, false, 0, 1},
      {"the script alone stays below the threshold", 5000, 39, 0, false, 0, 1},
      {"a busy period begun before the script", 5000, 39, 6000, false, 1, 0},
      {"in the background", 40, 39, 0, true, 0, 1},
  };
  SteppingClock clock;
  clock.step = 1;
  SetScriptClockSource(&clock);
  StopAnswering debugger;
  SetScriptDebugger(&debugger);
  for (const Case& c : kCases) {
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (fast ? ", compiled" : ", general"));
      StScriptFastPaths paths(fast);
      CountingBusyCursor cursor;
      cursor.spinAfter = c.spinAfter;
      cursor.suspended = c.suspended;
      if (c.busyBefore) {
        cursor.busy = true;
        cursor.ticks = c.busyBefore;
      }
      SetScriptBusyCursor(&cursor);
      display = RecordingDisplay();
      debugger.closedIdle = 0;
      ASSERT_EQ(Compile("property script_progress_threshold_ticks = " + std::to_string(c.threshold) +
                        "\non main\n let n = 0\n while n < 200000\n  let n += 1\n endwhile\n return n\nend\n"),
                "");
      EXPECT_EQ(Call("main"), "200000");
      SetScriptBusyCursor(nullptr);
      EXPECT_GT(cursor.ticks, 20u) << "each stop test advances the cursor";
      EXPECT_EQ(display.opened, c.opened);
      EXPECT_EQ(debugger.closedIdle, c.opened) << "an idle debugger closes as the window opens";
      EXPECT_EQ(cursor.stops, c.stops);
      EXPECT_EQ(gProgress, nullptr);
    }
  }
}

// A report's spool wait window on screen: a script busy past its threshold shows no window
// of its own; its stop test repaints the screen under the report's window instead, at most
// every 10 ticks.
TEST_F(ScriptProgressTest, UnderTheSpoolWaitWindowABusyScriptOnlyRepaintsEveryTenTicks) {
  StopAnswering debugger;
  SetScriptDebugger(&debugger);
  SteppingClock clock;
  clock.step = 1;
  SetScriptClockSource(&clock);
  CountingBusyCursor cursor;
  cursor.spinAfter = 0;
  cursor.spoolWait = true;
  SetScriptBusyCursor(&cursor);
  ASSERT_EQ(Compile("property script_progress_threshold_ticks = 0\n"
                    "on main\n let n = 0\n while n < 200000\n  let n += 1\n endwhile\n return n\nend\n"),
            "");
  EXPECT_EQ(Call("main"), "200000");
  SetScriptBusyCursor(nullptr);
  EXPECT_EQ(display.opened, 0);
  EXPECT_GT(cursor.pumps, 1);
  EXPECT_LE(std::uint32_t(cursor.pumps - 1) * 10, clock.now);
}

}  // namespace
