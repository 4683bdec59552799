#include "platform/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui_port.h"

namespace {

// A port that records what a visible progress window would show, and can press Stop.
class RecordingPort : public HeadlessUIPort {
 public:
  void ProgressBegin(const std::string& title) override { events.push_back("begin " + title); }
  bool ProgressUpdate(int percent, const std::string& text) override {
    events.push_back("update " + std::to_string(percent) + " " + text);
    return !stopPressed;
  }
  void ProgressEnd() override { events.push_back("end"); }

  std::vector<std::string> events;
  bool stopPressed = false;
};

std::string MessageOf(int index) { return "message " + std::to_string(index); }

class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUIPort(&port);
    SetProgressMessageSource(MessageOf);
  }
  void TearDown() override {
    while (gProgress) EndProgress();
    SetProgressMessageSource(nullptr);
    SetUIPort(nullptr);
  }

  RecordingPort port;
};

TEST_F(ProgressTest, NestedStartsShareOneWindowUntilTheLastEnd) {
  StartProgress(4, 10, 1);
  CProgress* window = gProgress;
  ASSERT_NE(window, nullptr);
  StartProgress(5, 99, 0);  // nested: same window, same message and range
  EXPECT_EQ(gProgress, window);
  EXPECT_EQ(window->mNesting, 2);
  EXPECT_EQ(window->mMessage, 4);
  EXPECT_EQ(window->mMaximum, 10);

  EndProgress();
  EXPECT_EQ(gProgress, window);
  EndProgress();
  EXPECT_EQ(gProgress, nullptr);
  EndProgress();  // unbalanced: nothing happens
  EXPECT_EQ(port.events, (std::vector<std::string>{"begin message 4", "end"}));
}

TEST_F(ProgressTest, StepsAndTheFinalValueReachTheDisplay) {
  StartProgress(4, 4, 1);
  for (int i = 0; i < 4; ++i) StepProgress();
  EXPECT_EQ(gProgress->mValue, 4);
  // Throttled: the first step shows, the rest within the interval do not, the end does.
  ASSERT_GE(port.events.size(), 3u);
  EXPECT_EQ(port.events[1], "update 25 message 4");
  EXPECT_EQ(port.events.back(), "update 100 message 4");

  gProgress->SetMessage(5);
  gProgress->SetMaximum(8);
  EXPECT_EQ(port.events.back(), "update 50 message 5");
}

TEST_F(ProgressTest, StopComesFromTheDisplayOrTheTestHook) {
  StartProgress(4, 100, 1);
  gProgress->mStoppable = true;
  EXPECT_FALSE(gProgress->mStop);
  port.stopPressed = true;
  gProgress->SetValue(100);
  EXPECT_TRUE(gProgress->mStop);
  EndProgress();

  SetUIPort(nullptr);  // headless: nothing shown, but the hook presses Stop
  StartProgress(4, 100, 1);
  StepProgress();
  EXPECT_FALSE(gProgress->mStop);
  PressProgressStop();
  EXPECT_TRUE(gProgress->mStop);
}

}  // namespace
