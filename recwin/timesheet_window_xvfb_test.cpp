// The built program on an X display: Command > Job Timesheet... (the third item from the
// menu's end) opens the Timesheet window, which looks as the headless host draws it;
// Escape (Discard) closes it without a question, as it holds only its empty line; after
// File > Exit the command-line shell's diagnose finds the document sound.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/command_dispatch.h"
#include "recwin/timesheet_window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

const std::vector<std::string> kJobTimesheetKeys = {"alt+c", "Up", "Up", "Up", "Return"};

TEST(TimesheetOnDisplayTest, TheWindowFromTheCommandMenuLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(DispatchAppCommand(2066).ran);
  ws.RunUntilIdle();
  CTimesheetForm* twin = nullptr;
  for (CBureaucrat* b = gGopher; b && !twin; b = b->supervisor) twin = dynamic_cast<CTimesheetForm*>(b);
  ASSERT_NE(twin, nullptr);
  // The timesheet's place in the picture of the twin's frame.
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect area = ws.GetWindowRect(twin->window->hwnd).Offset(-outer.left, -outer.top);
  std::unique_ptr<ImageSurface> expected = TwinPicture(both);
  ASSERT_NE(expected, nullptr) << "the twin's frame was not drawn";
  twin->CancelAndClose();
  ws.RunUntilIdle();

  // The command waits for the sample to open (the menus enable it then): asked again while
  // most of the area differs (no timesheet showed; once one shows it is not opened again).
  const int mostOfTheArea = area.Width() * area.Height() / 2;
  int differing = mostOfTheArea + 1;
  for (int attempt = 0; attempt < 3 && differing > mostOfTheArea; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    for (const std::string& key : kJobTimesheetKeys) ASSERT_TRUE(XdoTool({"key", key}));
    differing = SettlesTo(both.frame, *expected, area);
  }
  EXPECT_EQ(differing, 0) << "the window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/timesheet-display.png", std::ios::binary) << shot->EncodePNG();
  ASSERT_TRUE(XdoTool({"key", "Escape"}));

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

}  // namespace
