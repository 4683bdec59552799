// The Navigator of the built program on an X display, opened from its Window menu's key
// (Ctrl+0) over the sample: with the standard plug-ins' Navigator folder holding two
// panels, the window shows the remembered "Setup Company" panel as the headless twin draws
// it; File > Exit ends the program and the document checks sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/command_dispatch.h"
#include "enquiry/analysiswin/navigator_test_util.h"
#include "enquiry/analysiswin/navigator_window.h"
#include "storage/plugin_folders.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

TEST(NavigatorOnDisplayTest, TheNavigatorFromItsKeyLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  // Both take their panels from a standard set of the test's own.
  const std::filesystem::path standard = FreshHome();
  ASSERT_TRUE(navigator_test::WriteTestPanels(standard / kStandardPlugInsName / "Navigator"));
  setenv("Brantovale_StandardPlugInsLocation", standard.c_str(), 1);
  struct Unset {
    std::filesystem::path folder;
    ~Unset() {
      unsetenv("Brantovale_StandardPlugInsLocation");
      std::filesystem::remove_all(folder);
    }
  } unset{standard};
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  ASSERT_TRUE(DispatchAppCommand(13600).ran);
  CNavigator6* navigator = NavigatorWindow();
  ASSERT_NE(navigator, nullptr);
  ASSERT_EQ(navigator->CurrentPanelName(), "Setup Company");
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, navigator->window->hwnd, client);
  ASSERT_TRUE(twin);
  ASSERT_TRUE(ParkPointer(both));
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+0"}));
  const Window frame = both.frame;
  EXPECT_EQ(SettlesTo(frame, *twin, client), 0) << "the Navigator differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/navigator-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(frame))
      std::ofstream(std::string(keep) + "/navigator-display.png", std::ios::binary) << shot->EncodePNG();
  }
  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}
