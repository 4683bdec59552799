// The report designer of the built program on an X display, reached from its menus as a user
// would: File > New > Report, then Edit > Report Editor > Append Part, then Ctrl+S naming
// the report in the Save dialog. The file is written into the custom Reports folder and the
// window looks as the headless twin draws the same steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/command_dispatch.h"
#include "reports/report_file.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_designer_test_util.h"
#include "reportwin/report_document_windows.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

TEST(ReportDesignerOnDisplayTest, ANewReportFromTheMenusIsSavedAndLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The twin: a new report, a part appended, saved under the name the display will type.
  ASSERT_TRUE(DispatchAppCommand(12601).ran);
  ASSERT_EQ(OpenReportWindows().size(), 1u);
  CRGForm* form = OpenReportWindows().back();
  form->DoCommand(kDesignerAppendPart);
  // The twin's file lies elsewhere: the title is what the pictures share.
  const std::string twinFolder = FreshHome();
  ASSERT_TRUE(form->SaveTo(twinFolder + "/Display Report.crep"));
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, form->window->hwnd, client);
  ASSERT_TRUE(twin);

  ASSERT_TRUE(ParkPointer(both));
  for (const char* key : {"alt+f", "n", "r"}) ASSERT_TRUE(XdoTool({"key", key}));
  for (const char* key : {"alt+e", "r", "p"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(XdoTool({"key", "ctrl+s"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Save Report As:") != 0; }))
      << "the Save dialog did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "Display Report"}));
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(FindByTitle(both.display, "Save Report As:")))
      std::ofstream(std::string(keep) + "/designer-save.png", std::ios::binary) << shot->EncodePNG();
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  // The file shows as soon as the save begins: it is read once the save has ended.
  std::string saved;
  CReportDocument read;
  OSErr readError = noErr;
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    saved = FindFileBelow(both.home, "Display Report.crep");
    return !saved.empty() && (readError = LoadReportFile(saved, read)) == noErr;
  })) << "the report was not written";
  if (!saved.empty()) {
    EXPECT_EQ(std::filesystem::path(saved).parent_path().filename(), "Reports");
    EXPECT_EQ(readError, noErr);
    EXPECT_EQ(read.parts.size(), 2u);
    EXPECT_EQ(read.columns.size(), 1u);
  }
  ASSERT_TRUE(ParkPointer(both));
  const int differing = SettlesTo(both.frame, *twin, client);
  EXPECT_EQ(differing, 0) << "the designer differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/designer-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/designer-display.png", std::ios::binary) << shot->EncodePNG();
  }
  form->closeDecided = true;
  form->Close(false);
  std::filesystem::remove_all(twinFolder);
  ExitSampleAndTwin(both);
}

}  // namespace
