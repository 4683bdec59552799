// The navigator's scroll bar in the built program on an X display, against its headless
// twin: the account list opened by Ctrl+1 shows its navigator without a bar; dragging the
// window's grip up until the navigator's rows no longer fit shows the bar beside them, as
// the same drag does on the twin.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/scroll_pane.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/headless_host.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr std::int32_t kShowAccounts = 12503;

std::vector<std::string> At(Window window, Point p) {
  return {"mousemove", "--sync", "--window", std::to_string(window), std::to_string(p.x), std::to_string(p.y)};
}

TEST(NavigatorOnDisplayTest, TheNavigatorsBarShowsWhenTheWindowLeavesItsRowsNoRoom) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(OpenListWindow(kShowAccounts));
  ws.RunUntilIdle();
  CTabbedFileList* accounts = OpenedListWindow(kShowAccounts);
  ASSERT_NE(accounts, nullptr);
  CHierNavListPane& navigator = *accounts->navigator;
  auto* bars = dynamic_cast<CScrollPane*>(navigator.scrollFrame);
  ASSERT_NE(bars, nullptr);
  EXPECT_FALSE(bars->HasBar(true)) << "the rows fit the opened window";
  const Hwnd window = accounts->window->hwnd;
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect client = ws.GetClientRect(window);
  const Point press = ws.ClientToScreen(window, {client.right - 6, client.bottom - 6});
  const Point pressInFrame{press.x - outer.left, press.y - outer.top};

  const Rect opened = ws.GetWindowRect(window).Offset(-outer.left, -outer.top);
  std::unique_ptr<ImageSurface> before = TwinPicture(both);
  ASSERT_NE(before, nullptr);
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    ASSERT_TRUE(XdoTool({"key", "ctrl+1"}));
    differing = SettlesTo(both.frame, *before, InsideCaptionAndBorder(opened));
  }
  ASSERT_EQ(differing, 0) << "the account list did not open as the headless host shows it";

  // Up by the room the rows leave and two rows more.
  const std::int32_t up = navigator.height - navigator.Rows() * navigator.rowHeight + 2 * navigator.rowHeight;
  const Point by{0, -up};
  CHeadlessHost* twinHost = both.layer->Headless();
  ASSERT_NE(twinHost, nullptr);
  twinHost->MouseDown(press);
  twinHost->MouseMove({press.x, press.y + by.y / 2});
  twinHost->MouseMove({press.x, press.y + by.y});
  twinHost->MouseUp({press.x, press.y + by.y});
  ws.RunUntilIdle();
  const Rect shrunk = ws.GetWindowRect(window).Offset(-outer.left, -outer.top);
  ASSERT_EQ(shrunk.Height(), opened.Height() + by.y) << "the window may be that low";
  EXPECT_TRUE(bars->HasBar(true)) << "the rows no longer fit";
  twinHost->MouseMove({outer.left + 900, outer.top + 850});  // where ParkPointer leaves the display's
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> after = TwinPicture(both);
  ASSERT_NE(after, nullptr);

  std::vector<std::string> drag = At(both.frame, pressInFrame);
  drag.insert(drag.end(), {"mousedown", "1"});
  ASSERT_TRUE(XdoTool(drag));
  ASSERT_TRUE(XdoTool(At(both.frame, {pressInFrame.x, pressInFrame.y + by.y / 2})));
  std::vector<std::string> release = At(both.frame, {pressInFrame.x, pressInFrame.y + by.y});
  release.insert(release.end(), {"mouseup", "1"});
  ASSERT_TRUE(XdoTool(release));
  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *after, InsideCaptionAndBorder(shrunk)), 0)
      << "the navigator with its bar differs from the headless picture";

  accounts->Close(false);
  ExitSampleAndTwin(both);
}

}  // namespace
