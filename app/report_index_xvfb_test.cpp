// The Index to Reports of the built program on an X display, opened from its Reports menu
// as a user would: the tree of the sample's report folders with the first row
// highlighted by the Down key looks as the headless twin draws it; Return ("Do It…") runs
// that report; File > Exit ends the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "app/command_dispatch.h"
#include "app/report_index_window.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// Whether the window's picture stays the same for a second and a half (the report's preview,
// a window inside the frame, drawn and the run over) within the time given.
bool SettlesWithin(Window window, std::chrono::seconds within) {
  std::unique_ptr<ImageSurface> before = Grab(window);
  int still = 0;
  return before && Within(within, [&] {
    Pause(std::chrono::milliseconds(500));
    std::unique_ptr<ImageSurface> now = Grab(window);
    if (!now) return false;
    const bool same = now->Width() == before->Width() && now->Height() == before->Height() &&
                      Differing(*before, *now, Rect{0, 0, now->Width(), now->Height()}) == 0;
    still = same ? still + 1 : 0;
    before = std::move(now);
    return still >= 3;
  });
}

}  // namespace

TEST(ReportIndexOnDisplayTest, TheIndexFromTheReportsMenuLooksAsOnTheHeadlessHostAndRunsAReport) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const WithoutStandardPlugIns customReportsOnly;
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The twin opens the index by its command and highlights the first row.
  ASSERT_TRUE(DispatchAppCommand(12600).ran);
  CRepIndexForm* index = OpenedReportIndex();
  ASSERT_NE(index, nullptr);
  ASSERT_FALSE(index->Nodes().empty()) << "the sample's report folders are listed";
  index->HighlightRow(1);
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, index->window->hwnd, client);
  ASSERT_TRUE(twin);
  const Window frame = both.frame;
  ASSERT_TRUE(ParkPointer(both));
  int differing = -1;
  for (int attempt = 0; attempt < 3 && differing != 0; ++attempt) {
    // Reports > Index to Reports (its key, Ctrl+I, would hold Ctrl as the window opens).
    if (attempt == 0)
      for (const char* key : {"alt+r", "i"}) ASSERT_TRUE(XdoTool({"key", key}));
    ASSERT_TRUE(XdoTool({"key", "Down"}));
    differing = SettlesTo(frame, *twin, client);
    if (differing != 0) ASSERT_TRUE(XdoTool({"key", "Up"}));
  }
  EXPECT_EQ(differing, 0) << "the index differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/index-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(frame))
      std::ofstream(std::string(keep) + "/index-display.png", std::ios::binary) << shot->EncodePNG();
  }

  // Do It asks for the highlighted report's settings; OK runs it into the preview.
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  const ReportIndexNode* highlighted = index->HighlightedNode();
  if (highlighted && highlighted->type != 0) {
    const std::string settings = "Settings for \"" + highlighted->name.substr(0, highlighted->name.rfind('.')) + "\"";
    EXPECT_TRUE(AcceptDisplayWindow(both, settings)) << settings;
    // The report runs into its preview; File > Exit waits for it to be drawn (keys sent while
    // a loaded machine is still running the report would go to the window as it comes).
    EXPECT_TRUE(SettlesWithin(frame, std::chrono::seconds(60))) << "the preview never settled";
  }
  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
}
