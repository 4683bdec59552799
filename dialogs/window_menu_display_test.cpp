// The Window menu of the built program on an X display, driven from its menus as a user
// would (xdotool, ImageMagick's import): with -W the sample opens, Ctrl+1 and Ctrl+2 open
// the Accounts and Names windows, and choosing Accounts from the Window menu's list of
// open windows brings it back to the front, looking as the headless host draws it then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/main_frame.h"
#include "documents/document_open.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/window.h"
#include "ui/framework/window_menu.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr std::int32_t kAccountsCommand = 12503, kNamesCommand = 12514;

// A copy of the picture the twin's frame shows now.
std::unique_ptr<ImageSurface> Picture(CWindowSystem& ws, Hwnd frame) {
  ImageSurface* live = ws.GetWindowImage(frame);
  return live ? DecodeImage(live->EncodePNG()) : nullptr;
}

}  // namespace

TEST(WindowMenuOnDisplayTest, ChoosingAWindowFromTheWindowMenuBringsItToTheFront) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  // The program with the sample, and its twin: the same start on the headless host, the same
  // windows opened, the pictures of each step kept.
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const Window frame = both.frame;
  CWindowLayer* layer = both.layer.get();
  CMainFrame* twin = both.twin.get();
  CWindowSystem& ws = layer->Windows();
  const Rect outer = ws.GetWindowRect(twin->Frame());
  ASSERT_TRUE(OpenListWindow(kAccountsCommand));
  ws.RunUntilIdle();
  CTabbedFileList* accounts = OpenedListWindow(kAccountsCommand);
  ASSERT_NE(accounts, nullptr);
  const Rect accountsArea = ws.GetWindowRect(accounts->window->hwnd).Offset(-outer.left, -outer.top);
  std::unique_ptr<ImageSurface> accountsAlone = Picture(ws, twin->Frame());
  ASSERT_TRUE(OpenListWindow(kNamesCommand));
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kNamesCommand);
  ASSERT_NE(names, nullptr);
  const Rect namesArea = ws.GetWindowRect(names->window->hwnd).Offset(-outer.left, -outer.top);
  std::unique_ptr<ImageSurface> namesInFront = Picture(ws, twin->Frame());
  // The Window menu lists Accounts (behind) first, Names (in front) last.
  BuildWindowMenu();
  ASSERT_EQ(WindowOfMenuCommand(kFirstWindowCommand), accounts->window);
  ASSERT_TRUE(DoWindowMenuCommand(kFirstWindowCommand));
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> accountsInFront = Picture(ws, twin->Frame());
  ASSERT_TRUE(accountsAlone && namesInFront && accountsInFront);
  ASSERT_GT(Differing(*namesInFront, *accountsInFront, accountsArea), 0) << "Names does not cover Accounts";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/names-in-front.png", std::ios::binary) << namesInFront->EncodePNG();
    std::ofstream(std::string(keep) + "/accounts-in-front.png", std::ios::binary) << accountsInFront->EncodePNG();
  }

  // Show > Accounts and Show > Names by their keys (asked again until the sample is open).
  const Point middle{(accountsArea.left + accountsArea.right) / 2, (accountsArea.top + accountsArea.bottom) / 2};
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(middle.x), std::to_string(middle.y)}));
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+1"}));
    differing = SettlesTo(frame, *accountsAlone, accountsArea);
  }
  ASSERT_EQ(differing, 0) << "the Accounts window differs from the headless picture";
  ASSERT_TRUE(XdoTool({"key", "ctrl+2"}));
  ASSERT_EQ(SettlesTo(frame, *namesInFront, namesArea), 0) << "the Names window differs from the headless picture";

  // Window > the list's first window (the menu's last item is the front window, Names).
  for (const char* key : {"alt+w", "Up", "Up", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  EXPECT_EQ(SettlesTo(frame, *accountsInFront, accountsArea), 0)
      << "Accounts did not come to the front as on the headless host";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(frame))
      std::ofstream(std::string(keep) + "/display.png", std::ios::binary) << shot->EncodePNG();

  // File > Exit.
  ExitSampleAndTwin(both);
}
