// Today's Messages in the built program on an X display, chosen from its own Show menu by
// the keyboard (Alt+H, then the item above Reminder Messages): the window looks as the
// headless host draws it (the title names today in the long form, the list its messages with
// their icons and Keep boxes); the left arrow moves it to the day before, again as the
// headless host shows that day; File > Exit ends the program cleanly.
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "lists/message_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

TEST(MessageListOnDisplayTest, TodaysMessagesFromTheShowMenuLooksAsHeadlessAndMovesTheDay) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(OpenListWindow(kTodaysMessagesCommand));
  ws.RunUntilIdle();
  auto* motd = dynamic_cast<CMessageList*>(OpenedListWindow(kTodaysMessagesCommand));
  ASSERT_NE(motd, nullptr);
  std::unique_ptr<ImageSurface> today = TwinPicture(both);
  ASSERT_NE(today, nullptr);
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect area = ws.GetWindowRect(motd->window->hwnd).Offset(-outer.left, -outer.top);

  // Show > Today's Messages: the menu enables it once the sample is open, so asked again
  // until the window shows.
  const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(middle.x),
                       std::to_string(middle.y)}));
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "alt+h", "Up", "Up", "Return"}));
    differing = SettlesTo(both.frame, *today, area);
  }
  EXPECT_EQ(differing, 0) << "Today's Messages differs from the headless picture";

  // The left arrow: the day before, on both.
  CMachineEvent key;
  motd->DoKeyDown(28, key);
  ws.RunUntilIdle();
  EXPECT_EQ(ws.GetWindowText(motd->window->hwnd), MessagesForTitle(DateToday() - 86400));
  std::unique_ptr<ImageSurface> dayBefore = TwinPicture(both);
  ASSERT_NE(dayBefore, nullptr);
  ASSERT_TRUE(XdoTool({"key", "Left"}));
  EXPECT_EQ(SettlesTo(both.frame, *dayBefore, area), 0) << "the day before differs from the headless picture";

  ExitSampleAndTwin(both);
}
