// The report settings dialog of the built program on an X display, driven from its menus
// as a user would: Reports > Duvi Balance Sheet asks for the report's settings in a dialog
// that looks as the headless twin draws it; Escape runs nothing; asked again, Return (OK)
// runs the report into the preview, which looks as the twin's; File > Exit ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/reports_menu.h"
#include "previewwin/preview_window.h"
#include "reportwin/report_settings_dialog.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "scriptide/plugins/plugin_menus.h"

#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr const char* kReport = "Duvi Balance Sheet";
const std::string kDialogTitle = std::string("Settings for \"") + kReport + "\"";

// Reports > the report on the display, where its menu draws the twin's report command
// (asked again, up to three times, until the dialog shows): the dialog once drawn, 0 when it
// never showed.
Window AskForSettings(SampleOnDisplayAndTwin& both, std::int32_t command) {
  CMenus& menus = both.layer->Menus();
  const Hmenu bar = menus.GetMenu(both.twin->Frame());
  Window asked = 0;
  for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
    if (!ParkPointer(both) || !ChooseMenuCommand(both.display, menus, bar, "Reports", command)) continue;
    Within(std::chrono::seconds(10), [&] { return (asked = FindByTitle(both.display, kDialogTitle)) != 0; });
  }
  if (asked) WaitUntilDrawn(asked);
  return asked;
}

}  // namespace

TEST(ReportSettingsOnDisplayTest, TheDialogFromTheReportsMenuLooksAsOnTheHeadlessHostAndOKShowsThePreview) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const StTestParser parser;  // the expression language the program starts with
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The twin runs the same report from its Reports menu: first cancelled, for the
  // dialog's picture, then accepted, for the preview's.
  std::int32_t command = 0;
  for (std::int32_t c : UpdateReportsMenu())
    if (GetFileMenuItemPath(c) == kReport) command = c;
  ASSERT_NE(command, 0) << "the Reports menu does not list " << kReport;
  std::unique_ptr<ImageSurface> dialog =
      TwinModalPicture<CRGRepSetup>(both, [&] { RunReportsMenuCommand(command); });
  ASSERT_TRUE(dialog) << "the twin's settings dialog was not drawn";
  EXPECT_EQ(SharedPreviewWindow(), nullptr) << "Cancel runs nothing";
  TwinModalPicture<CRGRepSetup>(
      both, [&] { RunReportsMenuCommand(command); }, [](CRGRepSetup& form) { form.AcceptAndClose(); });
  CPreview* preview = SharedPreviewWindow();
  ASSERT_NE(preview, nullptr) << "OK ran the report into the preview";
  Rect client;
  std::unique_ptr<ImageSurface> opened = SettledTwinPicture(both, preview->window->hwnd, client);
  ASSERT_TRUE(opened);

  // On the display: the dialog as the twin's, closed with Escape; shown once more when it
  // differs (a loaded server may drop an expose).
  int differing = -1;
  for (int showing = 0; showing < 2 && differing != 0; ++showing) {
    const Window shown = AskForSettings(both, command);
    ASSERT_NE(shown, 0u) << "the dialog did not open";
    differing = SettlesTo(shown, *dialog, Rect{0, 0, dialog->Width(), dialog->Height()});
    KeepPicture(shown, "report-settings-display");
    ASSERT_TRUE(XdoTool({"key", "Escape"}));
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, kDialogTitle) == 0; }))
        << "Escape did not close the dialog";
  }
  EXPECT_EQ(differing, 0) << "the dialog differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    std::ofstream(std::string(keep) + "/report-settings-twin.png", std::ios::binary) << dialog->EncodePNG();

  // Asked again, OK runs the report into the preview.
  ASSERT_NE(AskForSettings(both, command), 0u) << "the dialog did not open";
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, kDialogTitle) == 0; }));
  EXPECT_EQ(SettlesTo(both.frame, *opened, client), 0) << "the preview differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/report-preview-twin.png", std::ios::binary) << opened->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/report-preview-display.png", std::ios::binary) << shot->EncodePNG();
  }
  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
}
