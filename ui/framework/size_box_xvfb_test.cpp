// The size grip of the built program's account list on an X display, against its headless
// twin: Ctrl+1 (Show > Accounts) opens the list with the grip in its corner as the headless
// host draws it, and dragging the grip with the pointer makes the window as large as the
// same drag makes the twin's, its list stretched with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/tabbed_file_list.h"
#include "platform/window/controls.h"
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

TEST(SizeBoxOnDisplayTest, DraggingTheAccountListsGripResizesItAsOnTheHeadlessHost) {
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
  const Hwnd window = accounts->window->hwnd;
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  // The grip under the client area's corner, in the frame's picture and on the screen.
  const Rect client = ws.GetClientRect(window);
  const Point press = ws.ClientToScreen(window, {client.right - 6, client.bottom - 6});
  const Hwnd grip = ws.WindowFromPoint(press);
  ASSERT_EQ(ws.GetClassName(grip), "SCROLLBAR");
  ASSERT_NE(ws.GetStyle(grip) & SBS_SIZEGRIP, 0u) << "the account list has no grip in its corner";
  const Point pressInFrame{press.x - outer.left, press.y - outer.top};

  // Ctrl+1, asked again until the display shows the list as the twin does (the menus enable
  // the command once the sample is open).
  const Rect opened = ws.GetWindowRect(window).Offset(-outer.left, -outer.top);
  std::unique_ptr<ImageSurface> before = TwinPicture(both);
  ASSERT_NE(before, nullptr);
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    ASSERT_TRUE(XdoTool({"key", "ctrl+1"}));
    differing = SettlesTo(both.frame, *before, InsideCaptionAndBorder(opened));
  }
  ASSERT_EQ(differing, 0) << "the account list did not open with its grip as the headless host shows it";

  // The same drag on the twin's grip and on the display's.
  const Point by{90, 50};
  CHeadlessHost* twinHost = both.layer->Headless();
  ASSERT_NE(twinHost, nullptr);
  twinHost->MouseDown(press);
  twinHost->MouseMove({press.x + by.x / 2, press.y + by.y / 2});
  twinHost->MouseMove({press.x + by.x, press.y + by.y});
  twinHost->MouseUp({press.x + by.x, press.y + by.y});
  ws.RunUntilIdle();
  const Rect grown = ws.GetWindowRect(window).Offset(-outer.left, -outer.top);
  ASSERT_EQ(grown.Width(), opened.Width() + by.x);
  ASSERT_EQ(grown.Height(), opened.Height() + by.y);
  twinHost->MouseMove({outer.left + 900, outer.top + 850});  // where ParkPointer leaves the display's
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> after = TwinPicture(both);
  ASSERT_NE(after, nullptr);

  std::vector<std::string> drag = At(both.frame, pressInFrame);
  drag.insert(drag.end(), {"mousedown", "1"});
  ASSERT_TRUE(XdoTool(drag));
  ASSERT_TRUE(XdoTool(At(both.frame, {pressInFrame.x + by.x / 2, pressInFrame.y + by.y / 2})));
  std::vector<std::string> release = At(both.frame, {pressInFrame.x + by.x, pressInFrame.y + by.y});
  release.insert(release.end(), {"mouseup", "1"});
  ASSERT_TRUE(XdoTool(release));
  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *after, InsideCaptionAndBorder(grown)), 0)
      << "the dragged account list differs from the headless picture";

  accounts->Close(false);
  ExitSampleAndTwin(both);
}

}  // namespace
