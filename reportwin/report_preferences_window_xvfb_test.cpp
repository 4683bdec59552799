// The report preferences window of the built program on an X display, from its own menus:
// File > New > Report opens a report, Edit > Report Editor > Settings... shows "Report Prefs"
// as the headless twin draws it; a click on "Choose One Period Only" and OK change the
// report, and the window shown again carries the choice, as the twin's does after the same
// steps; Ctrl+S names the report, whose file keeps the choice.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "reports/report_file.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_document_windows.h"
#include "reportwin/report_preferences_window.h"
#include "ui/framework/pane.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

const std::vector<std::string> kSettingsKeys = {"alt+e", "r", "s"};
constexpr const char* kTitle = "Report Prefs";

}  // namespace

TEST(ReportPreferencesOnDisplayTest, SettingsFromTheReportEditorMenuLookAsOnTheHeadlessHostAndKeepAChoice) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The twin: a new report's settings as they open, then one period chosen and OK.
  ASSERT_TRUE(DispatchAppCommand(12601).ran);
  ASSERT_EQ(OpenReportWindows().size(), 1u);
  CRGForm* designer = OpenReportWindows().back();
  Point radio{};
  std::unique_ptr<ImageSurface> opened = TwinModalPicture<CRepExpertPrefs>(
      both, [&] { designer->DoCommand(kDesignerSettings); },
      [&](CRepExpertPrefs& prefs) {
        // The radio button in the window's own coordinates, its caption included.
        CWindowSystem& ws = both.layer->Windows();
        const Rect outer = ws.GetWindowRect(prefs.window->hwnd);
        const Point client = ws.ClientToScreen(prefs.window->hwnd, {0, 0});
        const CPane& pane = *prefs.GetPane(CRepExpertPrefs::R_PER1);
        radio = {std::int16_t(client.x - outer.left + pane.hEncl + 8),
                 std::int16_t(client.y - outer.top + pane.vEncl + pane.height / 2)};
        prefs.SelectRadio(CRepExpertPrefs::R_PER1);
        prefs.AcceptAndClose();
      });
  ASSERT_TRUE(opened) << "the twin's preferences were not drawn";
  ASSERT_EQ(designer->report.reportFlags & 0x0007, 0x0002);
  std::unique_ptr<ImageSurface> chosen =
      TwinModalPicture<CRepExpertPrefs>(both, [&] { designer->DoCommand(kDesignerSettings); });
  ASSERT_TRUE(chosen);

  // The display: the same report, its settings as the twin's, closed with Escape.
  ASSERT_TRUE(ParkPointer(both));
  for (const char* key : {"alt+f", "n", "r"}) ASSERT_TRUE(XdoTool({"key", key}));
  EXPECT_EQ(DisplayWindowDiffers(both, kSettingsKeys, kTitle, *opened, "report-prefs"), 0)
      << "the window differs from the headless picture";

  // Shown again: a click on "Choose One Period Only", then OK.
  Window window = 0;
  for (int attempt = 0; attempt < 3 && !window; ++attempt) {
    for (const std::string& key : kSettingsKeys) ASSERT_TRUE(XdoTool({"key", key}));
    Within(std::chrono::seconds(10), [&] { return (window = FindByTitle(both.display, kTitle)) != 0; });
  }
  ASSERT_NE(window, 0u) << "the window did not open again";
  // A click before the window is drawn may land before it takes input.
  SettlesTo(window, *opened, Rect{0, 0, opened->Width(), opened->Height()});
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(window), std::to_string(radio.x),
                       std::to_string(radio.y), "click", "1"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, kTitle) == 0; }));

  // The choice was kept: the window opens as the twin's does after its OK.
  EXPECT_EQ(DisplayWindowDiffers(both, kSettingsKeys, kTitle, *chosen, "report-prefs-chosen"), 0)
      << "the kept choice differs from the headless picture";

  // Ctrl+S names the report; the file carries the choice.
  const std::string path = both.home + "/Prefs Report.crep";
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+s"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Save Report As:") != 0; }))
      << "the Save dialog did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", path}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  CReportDocument saved;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return LoadReportFile(path, saved) == noErr; }))
      << path << " not written";
  EXPECT_EQ(saved.reportFlags & 0x0007, 0x0002) << "one period only";

  designer->DoCommand(4);  // the twin's report closes unsaved
  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
}
