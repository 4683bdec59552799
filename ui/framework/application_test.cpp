// The idle pass's dawdling along the target chain: the target and each supervisor above
// it, the application last, once each; a Dawdle that hands the target over ends the walk
// and the application still dawdles. The idle timer sleeps until the time the Dawdles
// want, and input brings the pass back at the next tick.
#include "ui/framework/application.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/framework/framework_test_fixture.h"

namespace {

std::vector<std::string> sDawdled;

class CNamed : public CBureaucrat {
 public:
  explicit CNamed(std::string name) : mName(std::move(name)) {}
  void Dawdle(std::uint32_t& wantedTicks) override {
    sDawdled.push_back(mName);
    WantIdleIn(wantedTicks, wants);
    if (handsOver) gGopher = supervisor;
  }
  bool handsOver = false;
  std::uint32_t wants = kIdleWantsNothing;

 private:
  std::string mName;
};

class CNamedApplication : public CApplication {
 public:
  void Dawdle(std::uint32_t&) override { sDawdled.push_back("application"); }
};

TEST(ApplicationTest, DawdlingWalksTheTargetChainToTheApplication) {
  CNamedApplication application;
  CNamed window("window"), field("field");
  window.supervisor = &application;
  field.supervisor = &window;
  window.wants = 40;
  field.wants = 90;
  const struct {
    CBureaucrat* target;
    bool fieldHandsOver;
    std::vector<std::string> dawdled;
    std::uint32_t wanted;
  } cases[] = {
      {&field, false, {"field", "window", "application"}, 40},  // the smallest time
      {&field, true, {"field", "application"}, 0},  // the field's window closed it: the new target next tick
      {nullptr, false, {"application"}, kIdleWantsNothing},  // without a target the application is it
  };
  for (const auto& c : cases) {
    sDawdled.clear();
    gGopher = c.target;
    field.handsOver = c.fieldHandsOver;
    EXPECT_EQ(application.DawdleAlongTargetChain(), c.wanted) << c.fieldHandsOver;
    EXPECT_EQ(sDawdled, c.dawdled) << c.fieldHandsOver;
  }
  EXPECT_EQ(gGopher, &application);
  gGopher = nullptr;
}

// A target that asks for idle time at a tick of the clock, and notes the ticks it ran at.
class CWaitingTarget : public CBureaucrat {
 public:
  void Dawdle(std::uint32_t& wantedTicks) override {
    const std::uint32_t now = gWindowSystem->TickCount();
    ran.push_back(now);
    if (wantsAt && now < wantsAt) WantIdleIn(wantedTicks, wantsAt - now);
  }
  std::uint32_t wantsAt = 0;  // 0: nothing
  std::vector<std::uint32_t> ran;
};

class IdleTimerTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    target.supervisor = &application;
    gGopher = &target;
    application.frame = frame;
    application.StartIdleTimer();
  }
  void TearDown() override {
    application.StopIdleTimer();
    gGopher = nullptr;
    FrameworkTest::TearDown();
  }
  // The program's loop until the virtual clock reaches ms.
  void RunUntil(std::uint32_t ms) {
    while (host.Milliseconds() < ms && application.ProcessOneEvent()) {
    }
  }
  CWaitingTarget target;
};

TEST_F(IdleTimerTest, AnIdleProgramSleepsUntilTheTimeItsDawdlesWant) {
  // Nothing wants time: a pass every kIdleWantsNothing ticks, not every timer tick.
  RunUntil(20000);
  const std::size_t idlePasses = target.ran.size();
  EXPECT_GE(idlePasses, 2u);
  EXPECT_LE(idlePasses, 20000 / (kIdleWantsNothing * 17) + 2) << "woke every tick";

  // Asked for a tick 100 ticks ahead, the pass comes then and not in between.
  target.ran.clear();
  target.wantsAt = gWindowSystem->TickCount() + 100;
  application.WakeIdle();
  RunUntil(host.Milliseconds() + 100 * 17 + 200);
  ASSERT_GE(target.ran.size(), 2u);
  EXPECT_LT(target.ran[0], target.wantsAt);
  EXPECT_GE(target.ran[1], target.wantsAt);
  EXPECT_LE(target.ran[1], target.wantsAt + 2) << "ran a timer tick late at most";
}

TEST_F(IdleTimerTest, InputBringsTheNextPassToTheNextTick) {
  RunUntil(1000);  // the first pass has put the timer to sleep
  const std::uint32_t due = application.IdleDueMs();
  ASSERT_GT(due, host.Milliseconds() + 1000);
  target.ran.clear();
  host.Key('A', 'a', 500);
  const std::uint32_t typedAt = host.Milliseconds() + 500;
  RunUntil(typedAt + 100);
  ASSERT_FALSE(target.ran.empty());
  EXPECT_LE(target.ran[0] * 17, typedAt + CApplication::kIdleTimerMs + 17) << "the pass after the key";
  // A stream of input never pushes the pass away.
  target.ran.clear();
  const std::uint32_t start = host.Milliseconds();
  for (int i = 0; i < 20; ++i) host.MouseMove({100 + i, 100}, 10);
  RunUntil(start + 250);
  EXPECT_GE(target.ran.size(), 3u);
}

}  // namespace
