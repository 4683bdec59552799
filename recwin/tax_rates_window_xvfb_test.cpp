// The built program on an X display: Show > Tax Rates... (Ctrl+Shift+7) opens the Tax Rates
// window, which looks as the headless host draws it; Escape (Cancel) ends it, and after
// File > Exit the command-line shell's diagnose finds the document sound.
#include <memory>
#include <string>

#include "app/command_dispatch.h"
#include "recwin/tax_rates_window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

TEST(TaxRatesOnDisplayTest, TheWindowFromTheShowMenuLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin =
      TwinModalPicture<CTaxForm>(both, [] { EXPECT_TRUE(DispatchAppCommand(kTaxRatesCommand).ran); });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  EXPECT_EQ(DisplayWindowDiffers(both, {"ctrl+shift+7"}, "Tax Rates", *twin, "tax_rates"), 0)
      << "the window differs from the headless picture (-1: it did not show or close)";

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

}  // namespace
