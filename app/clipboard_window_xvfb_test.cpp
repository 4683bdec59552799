// The built program on an X display: Window > Show Clipboard opens the Clipboard window,
// which looks as the headless twin draws it (an empty clipboard on both), and the same item,
// now Hide Clipboard, closes it again, leaving the frame as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/clipboard_window.h"
#include "app/command_dispatch.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// Window > Show Clipboard, the fifth item.
const std::vector<std::string> kClipboardKeys = {"alt+w", "Down", "Down", "Down", "Down", "Down", "Return"};

bool PressClipboardItem() {
  for (const std::string& key : kClipboardKeys)
    if (!XdoTool({"key", "--clearmodifiers", key})) return false;
  return true;
}

TEST(ClipboardWindowOnDisplayTest, TheWindowMenuShowsAndHidesTheClipboardAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  ASSERT_TRUE(ParkPointer(both));
  const std::unique_ptr<ImageSurface> closed = Grab(both.frame);
  ASSERT_TRUE(closed);

  ASSERT_TRUE(DispatchAppCommand(kClipboardCommand).ran);
  ASSERT_NE(ClipboardWindow(), nullptr);
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, ClipboardWindow()->window->hwnd, client);
  ASSERT_TRUE(twin);
  int differing = -1;
  for (int attempt = 0; attempt < 3 && differing != 0; ++attempt) {
    if (attempt == 0) ASSERT_TRUE(PressClipboardItem());
    differing = SettlesTo(both.frame, *twin, client);
  }
  EXPECT_EQ(differing, 0) << "the Clipboard window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/clipboard-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/clipboard-display.png", std::ios::binary) << shot->EncodePNG();
  }

  // The same item hides it again.
  ASSERT_TRUE(DispatchAppCommand(kClipboardCommand).ran);
  EXPECT_EQ(ClipboardWindow(), nullptr);
  ASSERT_TRUE(PressClipboardItem());
  EXPECT_EQ(SettlesTo(both.frame, *closed, client), 0) << "the window did not close";
  ExitSampleAndTwin(both);
}

}  // namespace
