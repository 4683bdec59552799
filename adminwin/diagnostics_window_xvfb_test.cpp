// The built program on an X display: File > Diagnostics... (the item above Exit) opens the
// Diagnostics window, which looks as the headless host draws it; Escape (Close) ends it, and
// after File > Exit the command-line shell's diagnose finds the document sound.
#include <chrono>
#include <memory>
#include <string>

#include "adminwin/diagnostics_window.h"
#include "app/command_dispatch.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

const std::vector<std::string> kDiagnosticsKeys = {"alt+f", "Up", "Up", "Return"};

TEST(DiagnosticsOnDisplayTest, TheWindowFromTheFileMenuLooksAsOnTheHeadlessHost) {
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

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

}  // namespace
