// The Company Logo window of the built program on an X display: opened from the Logo...
// button of the Show menu's Company Details window on the sample, it takes a PNG file dropped on it by
// another program through XDND (the drag source of platform/testing/xdnd_source.h hands
// over a text/uri-list), shows it and says so, and OK stores the picture as the document's
// logo. A drag of two files changes nothing. Before and after the drop the window looks as
// the headless host draws it. The books check clean afterwards.
#include "dialogs/picture_logo_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/main_frame.h"
#include "controls/picture.h"
#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "platform/window/desktop_twin.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/modal_forms.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "platform/testing/xdnd_source.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

// A 40 x 20 PNG of one colour.
std::string SolidPNG(std::uint32_t argb) {
  ImageSurface image(40, 20);
  image.SetPixels(std::vector<std::uint32_t>(800, argb));
  return image.EncodePNG();
}

// The first file under the folder with that name; empty when none.
std::string FindFile(const std::string& folder, const std::string& name) {
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator(); ++it)
    if (it->path().filename() == name) return it->path().string();
  return {};
}

class LogoWindowOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  void SetUp() override {
    ProgramOnDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HaveTool("import")) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // The screen point at the middle of the window's picture item.
  Point PictureCentre(Window window) {
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x + a.width / 2, y + a.height / 2};
  }
};

TEST_F(LogoWindowOnDisplayTest, APictureDroppedOnTheLogoWindowBecomesTheLogo) {
  const std::string png = home + "/Our logo.png";
  std::ofstream(png, std::ios::binary) << SolidPNG(0xFF2040C0);
  const std::string other = home + "/other.png";
  std::ofstream(other, std::ios::binary) << SolidPNG(0xFF00FF00);

  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));

  // The same window on the headless host, beside the same frame, for the pixels.
  std::unique_ptr<CWindowLayer> layer = OpenDesktopTwinLayer();
  CMainFrame twinFrame(*layer);
  auto* expectedForm = new CLogoWindow;
  ASSERT_TRUE(EnterModalState(expectedForm));
  ASSERT_TRUE(expectedForm->InitForm(kLogoForm, nullptr, nullptr));
  layer->Windows().RunUntilIdle();
  const Hwnd expectedWindow = expectedForm->window->hwnd;
  const Rect outer = layer->Windows().GetWindowRect(expectedWindow);
  const Point clientAt = layer->Windows().ClientToScreen(expectedWindow, {0, 0});
  const Rect client = layer->Windows().GetClientRect(expectedWindow).Offset(clientAt.x - outer.left, clientAt.y - outer.top);

  // Show > Company Details..., then its Logo... button.
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+shift+6"}));
  const Window company = WaitForWindow("Company Details");
  ASSERT_NE(company, 0u) << "the Company Details window did not open";
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(company), "60", "418"}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  const Window logo = WaitForWindow("Company Logo");
  ASSERT_NE(logo, 0u) << "the Company Logo window did not open";
  const Point centre = PictureCentre(logo);
  ImageSurface* expected = layer->Windows().GetWindowImage(expectedWindow);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(SettlesTo(logo, *expected, client), 0) << "the window differs from the headless picture";

  // Two files at once are refused; one PNG file is taken.
  EXPECT_EQ(XdndDrop(CTestDisplay::Name(), logo, centre.x, centre.y, "file://" + png + "\r\nfile://" + other + "\r\n"), 0);
  std::string encoded = png;
  for (std::size_t at = encoded.find(' '); at != std::string::npos; at = encoded.find(' ', at))
    encoded.replace(at, 1, "%20");
  EXPECT_EQ(XdndDrop(CTestDisplay::Name(), logo, centre.x, centre.y, "file://" + encoded + "\r\n"), 1);
  // It shows the picture and says it will be kept, as the headless window given the file.
  auto* pane = dynamic_cast<CDraggablePicture*>(expectedForm->GetPane(kLogoPictureItem));
  ASSERT_NE(pane, nullptr);
  pane->SetImageFile(png);
  expectedForm->ItemHit(kLogoPictureItem);
  layer->Windows().RunUntilIdle();
  expected = layer->Windows().GetWindowImage(expectedWindow);
  EXPECT_EQ(SettlesTo(logo, *expected, client), 0) << "the dropped picture differs from the headless picture";
  expectedForm->Dispose();
  ExitModalState();

  // OK stores the picture among the document's pictures.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(logo), "10", "10"}));
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "Return"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Company Logo") == 0; }))
      << "OK did not close the window";
  std::string stored;
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !(stored = FindFile(home, "logo.png")).empty(); }))
      << "no logo picture was stored";
  // The logo is kept even when the Company Details window is then cancelled.
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(company), "484", "418"}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Company Details") == 0; }));
  if (!stored.empty()) {
    std::ifstream in(stored, std::ios::binary);
    // Kept 144 pixels high, as the printed forms give it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              LogoAtPrintedHeight(SolidPNG(0xFF2040C0)));
  }

  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  ASSERT_TRUE(ExitFromFileMenu(display));
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

  const std::string sample = data + "/Duvi Widgets Zint.brantovale";
  const std::string report = Shell({"-e", "open file=\"" + sample + "\"", "-e", "diagnose"});
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
}

}  // namespace
