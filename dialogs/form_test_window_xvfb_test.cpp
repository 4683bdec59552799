// The Test Form window of the built program on an X display, driven from the Reports menu
// with xdotool as a user would: it opens without a document on the page of labels without
// data and looks as the headless host draws it; a click on "Print Formula Listing" greys
// "Stop after one page", as on the headless host; Escape closes it and Exit ends the
// program. The window's pixels are read from the server with XGetImage.
#include "dialogs/form_test_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/main_frame.h"
#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "platform/window/window_layer.h"
#include "platform/window/desktop_twin.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

#include <X11/Xutil.h>

using namespace program_on_display;

namespace {

constexpr const char* kTitle = "Test Form...";

// The window's pixels as the server holds them.
std::unique_ptr<ImageSurface> GrabPixels(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return nullptr;
  auto picture = std::make_unique<ImageSurface>(attributes.width, attributes.height);
  std::vector<std::uint32_t> pixels(std::size_t(attributes.width) * std::size_t(attributes.height));
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      pixels[std::size_t(y) * std::size_t(attributes.width) + std::size_t(x)] =
          0xFF000000u | (std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  picture->SetPixels(pixels);
  return picture;
}

// Waits until the area of the window equals the expected picture; the differing pixels.
int Settles(Display* display, Window window, ImageSurface& expected, const Rect& area) {
  int differing = -1;
  Within(std::chrono::seconds(10), [&] {
    std::unique_ptr<ImageSurface> shot = GrabPixels(display, window);
    differing = shot && shot->Width() >= area.right && shot->Height() >= area.bottom ? Differing(*shot, expected, area) : -1;
    return differing == 0;
  });
  return differing;
}

class FormTestOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  void SetUp() override {
    ProgramOnDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    program.pid = Start(ProgramPath(), CTestDisplay::Name(), home);
    ASSERT_GT(program.pid, 0);
    frame = WaitForWindow("Brantovale Zint");
    ASSERT_NE(frame, 0u) << "the frame did not appear";
  }

  CRunningProgram program;
  Window frame = 0;
};

}  // namespace

TEST_F(FormTestOnDisplayTest, TheTestFormWindowOpensFromTheReportsMenuAndAnswersItsChoices) {
  // The same window on the headless host, beside the same frame, with no layouts listed
  // (the layout popup and name lie above the compared area).
  std::unique_ptr<CWindowLayer> layer = OpenDesktopTwinLayer();
  CMainFrame twinFrame(*layer);
  FormTestOptions options;
  auto* expectedForm = new CFormTest;
  ASSERT_TRUE(EnterModalState(expectedForm));
  ASSERT_TRUE(expectedForm->InitForm(kFormTestForm, &options, nullptr));
  layer->Windows().RunUntilIdle();
  const Hwnd expectedWindow = expectedForm->window->hwnd;
  const Rect outer = layer->Windows().GetWindowRect(expectedWindow);
  const Point clientAt = layer->Windows().ClientToScreen(expectedWindow, {0, 0});
  const Rect client = layer->Windows().GetClientRect(expectedWindow).Offset(clientAt.x - outer.left, clientAt.y - outer.top);
  const Rect choices{client.left, client.top + 132, client.right, client.bottom};
  ImageSurface* expected = layer->Windows().GetWindowImage(expectedWindow);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(dynamic_cast<CControl*>(expectedForm->GetPane(15))->GetValue(), 1);

  ASSERT_TRUE(XdoTool({"mousemove", "600", "700"}));
  for (const char* key : {"alt+r", "t"}) ASSERT_TRUE(XdoTool({"key", key}));
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(display, kTitle)) != 0; }))
      << "the window did not open";
  EXPECT_EQ(Settles(display, dialog, *expected, choices), 0) << "the window differs from the headless picture";

  // "Print Formula Listing" clicked: "Stop after one page" and the message grey out.
  const Point radio = layer->Windows().ClientToScreen(expectedForm->GetPane(13)->hwnd, {6, 9});
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(dialog), std::to_string(radio.x - outer.left),
                       std::to_string(radio.y - outer.top), "click", "1"}));
  dynamic_cast<CControl*>(expectedForm->GetPane(13))->Hit(true);
  layer->Windows().SetFocus(expectedForm->GetPane(13)->hwnd);
  layer->Windows().RunUntilIdle();
  EXPECT_FALSE(expectedForm->GetPane(14)->active);
  expected = layer->Windows().GetWindowImage(expectedWindow);
  EXPECT_EQ(Settles(display, dialog, *expected, choices), 0) << "the choices differ from the headless picture";
  expectedForm->Dispose();
  ExitModalState();

  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, kTitle) == 0; }))
      << "Escape did not close the window";
  ASSERT_TRUE(ExitFromFileMenu(display));
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
}
