// The preview of the built program on an X display, driven from its menus as a user would:
// with -W the sample opens, Reports > Duvi Balance Sheet runs the sample's report, whose
// output opens in the preview window looking as the headless twin draws the same report;
// typing into the toolbar's search field highlights the hits as on the twin; Zoom In from
// the pages' context menu shows the horizontal bar and Fit takes it away again, each as the
// twin draws it; Refresh runs the report again into a second preview; File > Exit
// ends the program and leaves no spool file behind. Zoomed by F12 the preview stays inside
// the frame with its scroll bar, and its PDF dialog lies on the screen and takes the keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/reports_menu.h"
#include "controls/edit_text.h"
#include "controls/scroll_pane.h"
#include "controls/toolbar.h"
#include "previewwin/preview_window.h"
#include "reports/run/report_run.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "scriptide/plugins/plugin_menus.h"
#include "ui/framework/desktop.h"

#include "reportwin/report_settings_dialog.h"

#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr const char* kReport = "Duvi Balance Sheet";

std::unique_ptr<ImageSurface> Picture(CWindowSystem& ws, Hwnd frame) {
  ImageSurface* live = ws.GetWindowImage(frame);
  return live ? DecodeImage(live->EncodePNG()) : nullptr;
}

}  // namespace

TEST(PreviewOnDisplayTest, AReportFromTheReportsMenuOpensInThePreviewAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const StTestParser parser;  // the expression language the program starts with
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  const Hwnd twinFrame = both.twin->Frame();
  const Rect outer = ws.GetWindowRect(twinFrame);

  // The twin runs the same report from its Reports menu.
  const std::vector<std::int32_t>& commands = UpdateReportsMenu();
  ASSERT_FALSE(commands.empty());
  std::int32_t command = 0;
  for (std::int32_t c : commands)
    if (GetFileMenuItemPath(c) == kReport) command = c;
  ASSERT_NE(command, 0) << "the Reports menu does not list " << kReport;
  // The report asks for its settings first; OK runs it.
  bool ran = false;
  TwinModalPicture<CRGRepSetup>(
      both, [&] { ran = RunReportsMenuCommand(command); }, [](CRGRepSetup& form) { form.AcceptAndClose(); });
  ASSERT_TRUE(ran);
  ws.RunUntilIdle();
  CPreview* preview = SharedPreviewWindow();
  ASSERT_NE(preview, nullptr) << "the report did not open in the preview";
  EXPECT_EQ(preview->CurrentPreview()->title.rfind(std::string(kReport) + " @ ", 0), 0u);
  const Hwnd window = preview->window->hwnd;
  const Point clientAt = ws.ClientToScreen(window, {0, 0});
  const Rect client = ws.GetClientRect(window).Offset(clientAt.x - outer.left, clientAt.y - outer.top);
  std::unique_ptr<ImageSurface> opened = Picture(ws, twinFrame);
  preview->Toolbar()->searchField->SetText("bank");
  preview->ItemHit(CPreview::kSearchEdited);
  ws.RunUntilIdle();
  EXPECT_EQ(preview->Search().Hits().size(), 4u);
  std::unique_ptr<ImageSurface> found = Picture(ws, twinFrame);
  ASSERT_TRUE(opened && found);
  // The pages below the toolbar (the search field's caret blinks).
  const Rect pages{client.left, client.top + 53, client.right, client.bottom};

  // Reports > the report, where the display's menu draws the twin's report command.
  const Window frame = both.frame;
  const Hmenu bar = both.layer->Menus().GetMenu(twinFrame);
  int differing = -1;
  for (int attempt = 0; attempt < 3 && differing != 0; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    ASSERT_TRUE(ChooseMenuCommand(both.display, both.layer->Menus(), bar, "Reports", command)) << "no Reports menu";
    AcceptDisplayWindow(both, std::string("Settings for \"") + kReport + "\"");
    differing = SettlesTo(frame, *opened, client);
  }
  EXPECT_EQ(differing, 0) << "the preview differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/preview-twin.png", std::ios::binary) << opened->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(frame))
      std::ofstream(std::string(keep) + "/preview-display.png", std::ios::binary) << shot->EncodePNG();
  }

  // Typing into the search field highlights the hits.
  const Point field = ws.ClientToScreen(preview->Toolbar()->searchField->hwnd, {10, 8});
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(field.x - outer.left),
                       std::to_string(field.y - outer.top), "click", "1"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "60", "bank"}));
  EXPECT_EQ(SettlesTo(frame, *found, pages), 0) << "the hits differ from the headless picture";

  // The pane's context menu zooms in, showing the horizontal bar, and Fit returns to the
  // fitted width without it: each as the twin draws the same command.
  const struct {
    std::int32_t command;
    std::vector<std::string> keys;  // in the pane's context menu
    const char* name;
  } zooms[] = {{kPreviewZoomIn, {"Up", "Up", "Return"}, "zoom-in"}, {kPreviewFit, {"Up", "Return"}, "fit"}};
  const std::string paneX = std::to_string(client.left + 600), paneY = std::to_string(client.top + 450);
  for (const auto& zoom : zooms) {
    preview->DoCommand(zoom.command);
    ws.RunUntilIdle();
    std::unique_ptr<ImageSurface> twin = Picture(ws, twinFrame);
    ASSERT_TRUE(twin);
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(frame), paneX, paneY, "click", "3"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const std::string& key : zoom.keys) ASSERT_TRUE(XdoTool({"key", "--delay", "80", key}));
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "850"}));
    EXPECT_EQ(SettlesTo(frame, *twin, pages), 0) << zoom.name << " differs from the headless picture";
    if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
      std::ofstream(std::string(keep) + "/preview-" + zoom.name + "-twin.png", std::ios::binary) << twin->EncodePNG();
      if (std::unique_ptr<ImageSurface> shot = Grab(frame))
        std::ofstream(std::string(keep) + "/preview-" + zoom.name + "-display.png", std::ios::binary)
            << shot->EncodePNG();
    }
  }
  // Fitted again, the pages show as before (the vertical bar's thumb may lie a pixel apart).
  const Rect pagesLeftOfTheBar{pages.left, pages.top, pages.right - 2 * CScrollPane::BarThickness(), pages.bottom};
  EXPECT_EQ(SettlesTo(frame, *found, pagesLeftOfTheBar), 0) << "fitted again, the pages moved";

  // Refresh runs the report again into a second preview of the twin's window.
  TwinModalPicture<CRGRepSetup>(
      both, [&] { preview->DoCommand(kPreviewRefresh); }, [](CRGRepSetup& form) { form.AcceptAndClose(); });
  ws.RunUntilIdle();
  EXPECT_EQ(preview->PreviewCount(), 2u);
  EXPECT_EQ(preview->CurrentPreview()->title.rfind(std::string(kReport) + " @ ", 0), 0u);

  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "850"}));
  ExitSampleAndTwin(both);
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(both.home, error))
    EXPECT_EQ(entry.path().filename().string().find("Spool_"), std::string::npos) << entry.path();
}

// Window > Zoom Window (F12) on the preview: the window fills the frame's desktop and no more,
// its page drawn at its size with its scroll bar, as the twin draws the same zoom; F12 again
// leaves it so. Its PDF button then asks for the file in a dialog that lies on the screen and
// takes the keys: the name typed and Return write the PDF.
TEST(PreviewOnDisplayTest, AZoomedPreviewKeepsItsScrollBarsAndItsPDFDialogLiesOnTheScreen) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const StTestParser parser;  // the expression language the program starts with
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  const Hwnd twinFrame = both.twin->Frame();
  const Rect outer = ws.GetWindowRect(twinFrame);
  std::int32_t command = 0;
  for (std::int32_t c : UpdateReportsMenu())
    if (GetFileMenuItemPath(c) == kReport) command = c;
  ASSERT_NE(command, 0) << "the Reports menu does not list " << kReport;
  TwinModalPicture<CRGRepSetup>(
      both, [&] { RunReportsMenuCommand(command); }, [](CRGRepSetup& form) { form.AcceptAndClose(); });
  ws.RunUntilIdle();
  CPreview* preview = SharedPreviewWindow();
  ASSERT_NE(preview, nullptr) << "the report did not open in the preview";
  const Window frame = both.frame;
  ASSERT_TRUE(ParkPointer(both));
  ASSERT_TRUE(ChooseMenuCommand(both.display, both.layer->Menus(), both.layer->Menus().GetMenu(twinFrame), "Reports",
                                command))
      << "no Reports menu";
  ASSERT_TRUE(AcceptDisplayWindow(both, std::string("Settings for \"") + kReport + "\""));

  // Zoomed: inside the desktop's client area, and drawn as on the twin.
  preview->window->Zoom();
  ws.RunUntilIdle();
  const Hwnd window = preview->window->hwnd;
  const Rect desktopOnScreen = ws.GetWindowRect(gDesktop->mdiClient);
  const Rect zoomed = ws.GetWindowRect(window);
  EXPECT_GE(zoomed.left, desktopOnScreen.left);
  EXPECT_GE(zoomed.top, desktopOnScreen.top);
  EXPECT_LE(zoomed.right, desktopOnScreen.right);
  EXPECT_LE(zoomed.bottom, desktopOnScreen.bottom);
  // Inside its caption, which names the time of the run.
  const Rect area = InsideCaptionAndBorder(zoomed.Offset(-outer.left, -outer.top));
  std::unique_ptr<ImageSurface> twin = Picture(ws, twinFrame);
  ASSERT_TRUE(twin);
  for (int press = 0; press < 2; ++press) {
    ASSERT_TRUE(XdoTool({"key", "F12"}));
    EXPECT_EQ(SettlesTo(frame, *twin, area), 0) << "the zoomed preview differs from the headless picture (F12 "
                                                << press + 1 << ")";
  }
  KeepPicture(frame, "preview-zoomed");

  // The PDF button, where the twin has it.
  CToolIcon* pdf = preview->Toolbar()->FindToolByCommand(kPreviewPDF);
  ASSERT_NE(pdf, nullptr);
  const Point button = pdf->LocalToScreen({(pdf->frame.left + pdf->frame.right) / 2, (pdf->frame.top + pdf->frame.bottom) / 2});
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", std::to_string(button.x), std::to_string(button.y), "click", "1"}));
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(both.display, "Please name the PDF file")) != 0; }))
      << "the PDF button asked for no file";
  WaitUntilDrawn(dialog);
  KeepPicture(DefaultRootWindow(both.display), "preview-pdf-dialog");
  const Rect placed = ScreenRectOf(both.display, dialog);
  EXPECT_GE(placed.left, 0);
  EXPECT_GE(placed.top, 0);
  EXPECT_LE(placed.right, DisplayWidth(both.display, DefaultScreen(both.display)));
  EXPECT_LE(placed.bottom, DisplayHeight(both.display, DefaultScreen(both.display)));
  const std::string path = both.home + "/balance.pdf";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", path}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return std::filesystem::exists(path); })) << "no PDF was written";
  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
}
