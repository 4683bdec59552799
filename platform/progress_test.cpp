#include "platform/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui_port.h"

namespace {

// A display on a virtual clock that records what the window would show.
class FakeDisplay : public ProgressDisplay {
 public:
  bool Open() override {
    events.push_back("open");
    return canOpen;
  }
  void Close() override { events.push_back("close"); }
  void SetMessage(const std::string& text) override { events.push_back("message " + text); }
  void Show() override { events.push_back("show"); }
  void DrawBar(std::int32_t value, std::int32_t maximum, bool) override {
    events.push_back("bar " + std::to_string(value) + "/" + std::to_string(maximum));
  }
  void Yield() override { ++yields; }
  std::int32_t BarWidth() const override { return 100; }
  std::uint32_t Ticks() override { return ticks; }

  std::vector<std::string> events;
  std::uint32_t ticks = 1000;
  int yields = 0;
  bool canOpen = true;

  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

// A port whose busy cursor can be stopped with Escape.
class EscapePort : public HeadlessUIPort {
 public:
  bool ProgressUpdate(int, const std::string&) override { return !escape; }
  bool escape = false;
};

std::string MessageOf(int index) { return "m" + std::to_string(index); }

class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    SetProgressMessageSource(MessageOf);
    SetProgressDisplay(&display);
  }
  void TearDown() override {
    while (gProgress) EndProgress();
    SetProgressDisplay(nullptr);
    SetProgressMessageSource(nullptr);
    SetUIPort(nullptr);
  }
  // Runs count steps of one on from the current value, advancing the clock by
  // ticksPerStep before each.
  void Run(std::int32_t count, std::uint32_t ticksPerStep) {
    for (std::int32_t i = 0; i < count; ++i) {
      display.ticks += ticksPerStep;
      gProgress->SetValue(gProgress->mValue + 1);
    }
  }

  FakeDisplay display;
};

TEST_F(ProgressTest, QuickOrMostlyDoneWorkNeverShowsTheWindow) {
  StartProgress(12, 10, 0);
  Run(10, 2);  // done after 20 ticks
  EndProgress();
  EXPECT_EQ(display.events, (std::vector<std::string>{"open", "message m12", "close"}));

  display.events.clear();
  StartProgress(12, 10, 0);
  Run(6, 5);  // 60 % done when 30 ticks have passed
  Run(4, 100);
  EndProgress();
  EXPECT_EQ(display.Count("show"), 0);
  EXPECT_EQ(display.yields, 0);
}

TEST_F(ProgressTest, SlowWorkShowsAfterHalfASecondAndRedrawsThrottled) {
  StartProgress(12, 1000, 0);
  // Steps of one are below a pixel of a 100-pixel bar of 1000: a redraw every 25 ticks.
  Run(29, 1);  // redrawn at once, then 25 ticks later, both within the hidden half second
  EXPECT_EQ(display.Count("show"), 0);
  Run(30, 1);
  EXPECT_EQ(display.Count("show"), 1);
  EXPECT_EQ(display.Count("bar"), 1);
  Run(50, 1);
  EXPECT_EQ(display.Count("bar"), 3);
  gProgress->SetValue(5000);  // beyond the maximum: drawn at once, a full bar
  EXPECT_EQ(display.events.back(), "bar 5000/1000");
  EXPECT_GT(display.yields, 0);
}

TEST_F(ProgressTest, NestedStartsMakeOneWindowAndKeepTheOuterMessage) {
  StartProgress(12, 10, 1);
  CProgress* window = gProgress;
  StartProgress(5, 99, 0);
  EXPECT_EQ(gProgress, window);
  EXPECT_EQ(window->mMessage, 12);
  EXPECT_EQ(window->mMaximum, 10);
  EXPECT_EQ(window->mFlag, 0);  // the usable flag is overwritten
  StepProgress();               // inner level: the bar stays
  EXPECT_EQ(window->mValue, 0);
  EndProgress();
  StepProgress();
  EXPECT_EQ(window->mValue, 1);
  EndProgress();
  EXPECT_EQ(gProgress, nullptr);
  EndProgress();  // unbalanced: nothing happens
  EXPECT_EQ(display.Count("open"), 1);
  EXPECT_EQ(display.Count("close"), 1);
}

TEST_F(ProgressTest, WithoutMaximumTheBlockShowsAtOnceAndMovesOnEveryStep) {
  StartIndeterminateProgress(76);
  EXPECT_EQ(display.Count("show"), 1);
  StepProgress();
  StepProgress();
  EXPECT_EQ(display.Count("bar"), 3);
  EXPECT_EQ(display.events.back(), "bar 3/0");
  StartIndeterminateProgress(5);  // nests
  EXPECT_EQ(display.Count("open"), 1);
}

TEST_F(ProgressTest, NewMaximumAndMessageShowAtOnce) {
  StartProgress(12, 10, 0);
  gProgress->SetValue(4);
  gProgress->SetMessage(13);
  EXPECT_EQ(display.events.back(), "message m13");
  gProgress->SetMaximum(50);
  EXPECT_EQ(gProgress->mValue, 0);
}

TEST_F(ProgressTest, StopComesFromTheButtonOrFromEscape) {
  StartProgress(12, 100, 1);
  EXPECT_FALSE(gProgress->mStop);
  PressProgressStop();
  EXPECT_TRUE(gProgress->mStop);
  EndProgress();

  EscapePort port;
  SetUIPort(&port);
  StartProgress(12, 100, 1);
  port.escape = true;
  gProgress->SetValue(100);
  EXPECT_TRUE(gProgress->mStop);
  // The port ends the progress before it goes.
  EndProgress();
  SetUIPort(nullptr);
}

TEST_F(ProgressTest, HeadlessOrWithoutAWindowNothingIsShown) {
  display.canOpen = false;  // what the window answers in a headless run
  StartProgress(12, 1000, 0);
  Run(100, 10);
  EndProgress();
  EXPECT_EQ(display.events, std::vector<std::string>{"open"});

  SetProgressDisplay(nullptr);
  StartProgress(12, 10, 0);
  StepProgress();
  EXPECT_EQ(gProgress->mValue, 1);  // the operation still sees its window object
  EndProgress();
}

}  // namespace
