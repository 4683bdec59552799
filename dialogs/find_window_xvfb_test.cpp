// The Find window of the built program on an X display: Ctrl+2 (Show > Names), then Select >
// Find... (Ctrl+F) opens it as the headless twin draws it over the same list; "a" typed as
// the code and Return show the names the twin's Find shows, and after File > Exit the
// document the program left is sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "dialogs/find_window.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/form.h"
// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace find_items;

using namespace program_on_display;

namespace {

constexpr std::int32_t kNamesCommand = 12514;
constexpr int kValueX = 420, kValueY = 56;  // inside E_TEXT
constexpr int kTipClearance = 90;

using FindWindowOnDisplayTest = ProgramOnDisplayTest;

TEST_F(FindWindowOnDisplayTest, FindFromTheSelectMenuShowsAsTheTwinAndFindsTheSameNames) {
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  ASSERT_TRUE(OpenListWindow(kNamesCommand));
  both.layer->Windows().RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kNamesCommand);
  ASSERT_NE(names, nullptr);
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CFindForm>(both, [&] { names->DoCommand(kFindCommand); });
  ASSERT_TRUE(twin) << "the twin's Find window was not drawn";

  EXPECT_EQ(DisplayWindowDiffers(both, {"ctrl+2", "ctrl+f"}, "Find", *twin, "find-names"), 0)
      << "the Find window differs from the headless picture";

  // The twin finds the codes that start with "a", as the program will.
  CWindowSystem& ws = both.layer->Windows();
  TwinModalPicture<CFindForm>(both, [&] { names->DoCommand(kFindCommand); }, [](CFindForm& form) {
    form.SetTextString(E_TEXT, "a");
    form.HitDefaultButton();
  });
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> found = TwinPicture(both);
  ASSERT_NE(found, nullptr);
  const Rect client = TwinClientArea(both, names->window->hwnd);
  // The upper part of the list: its headings and first rows. The program tells the count
  // found in a coach tip, a window of its own above the middle of the list that the twin's
  // picture of its frame does not hold, and which may take the list's activation (its title).
  const Rect list{client.left, client.top, client.right, client.top + client.Height() / 2 - kTipClearance};

  // Again on the display: Ctrl+F, "a" typed into the value, Return.
  Window find = 0;
  for (int attempt = 0; attempt < 3 && !find; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+f"}));
    Within(std::chrono::seconds(10), [&] { return (find = FindByTitle(both.display, "Find")) != 0; });
  }
  ASSERT_NE(find, 0u) << "Find... did not open the window";
  WaitUntilDrawn(find);
  ASSERT_TRUE(ClickInForm(find, kValueX, kValueY));
  ASSERT_TRUE(XdoTool({"type", "a"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Find") == 0; }))
      << "Find did not close the window";
  ASSERT_TRUE(ParkPointer(both));
  const int differing = SettlesTo(both.frame, *found, list);
  if (differing) {
    KeepScreenshot("BV_KEEP_SCREENSHOTS", both.frame, "find-found-display");
    if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
      std::ofstream(std::string(keep) + "/find-found-twin.png", std::ios::binary) << found->EncodePNG();
  }
  EXPECT_EQ(differing, 0) << "the names found differ from the twin's";
  names->Close(false);

  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

}  // namespace
