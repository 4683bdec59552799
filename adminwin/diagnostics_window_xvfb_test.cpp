// The built program on an X display: File > Diagnostics... (the item above Exit) opens the
// Diagnostics window, which looks as the headless host draws it; Start runs the checks into
// its report, Close ends it, and after File > Exit the command-line shell's diagnose finds
// the document sound.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "adminwin/diagnostics_window.h"
#include "app/command_dispatch.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

const std::vector<std::string> kDiagnosticsKeys = {"alt+f", "Up", "Up", "Return"};

TEST(DiagnosticsOnDisplayTest, TheWindowFromTheFileMenuLooksAsOnTheHeadlessHostAndRunsTheChecks) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin =
      TwinModalPicture<CDiagnosticsWindow>(both, [] { EXPECT_TRUE(DispatchAppCommand(1006).ran); });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  EXPECT_EQ(DisplayWindowDiffers(both, kDiagnosticsKeys, "Diagnostics", *twin, "diagnostics"), 0)
      << "the window differs from the headless picture (-1: it did not show or close)";

  // Again, and Start: the report fills while the boxes untick.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
  for (const std::string& key : kDiagnosticsKeys) ASSERT_TRUE(XdoTool({"key", key}));
  Window window = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (window = FindByTitle(both.display, "Diagnostics")) != 0; }));
  const std::unique_ptr<ImageSurface> before = Grab(window);
  ASSERT_TRUE(before);
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(window), "575", std::to_string(27 + 26),
                       "click", "1"}));
  const Rect report{24, 146, 600, 400};
  EXPECT_TRUE(Within(std::chrono::seconds(60), [&] {
    const std::unique_ptr<ImageSurface> after = Grab(window);
    return after && Differing(*before, *after, report) > 2000;
  })) << "Start wrote no report";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Diagnostics") == 0; }))
      << "Close did not end the window";
  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

}  // namespace
