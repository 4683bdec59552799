// The desktop host on a monitor of scale 2: GDK_SCALE, read when GTK opens the display once for
// the process, is set in a child process of the test's own (a death test run "threadsafe"
// starts the program afresh): set in the test program's own process it would scale every
// display test of the folder's program that runs after it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/drawing/graphics.h"
#include "platform/window/gtk_host.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A window's image has twice its pixels each way (the layer still draws in its own units) and
// shows on the screen pixel for pixel: sharp, where an image at the layer's size scaled up by
// the toolkit would blur. Its text has detail no image of half the density holds.
void ShowAWindowAtScaleTwo() {
  ASSERT_EQ(setenv("GDK_SCALE", "2", 1), 0);
  std::unique_ptr<CGtkHost> host = CGtkHost::Open();
  ASSERT_TRUE(host);
  CWindowSystem ws(*host);
  WindowClass text;
  text.name = "Text";
  text.background = COLOR_WINDOW + 1;
  text.proc = [](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m != WM_PAINT) return w.DefWindowProc(h, m, wp, lp);
    PaintStruct ps;
    CWindowDC* dc = w.BeginPaint(h, ps);
    dc->SetTextColor(0);
    dc->TextOut({10, 10}, "Paid 12.50 Grüße");
    dc->FillRect({10, 40, 190, 41}, RGB(0, 0, 0));  // one unit: two pixels
    w.EndPaint(h, ps);
    return 0;
  };
  ws.RegisterClass(text);
  CreateParams p;
  p.className = "Text";
  p.title = "Scaled";
  p.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  p.x = 40;
  p.y = 60;
  p.cx = 200;
  p.cy = 100;
  const Hwnd window = ws.CreateWindowEx(p);
  Display* peer = XOpenDisplay(CTestDisplay::Name().c_str());
  ASSERT_NE(peer, nullptr);
  Window shown = 0;
  XWindowAttributes a{};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    ws.RunUntilIdle();
    host->Flush();
    shown = host->XWindowOf(window);
    if (shown && XGetWindowAttributes(peer, shown, &a) && a.map_state == IsViewable && a.width == 400) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ws.RunUntilIdle();
  host->Flush();
  EXPECT_EQ(host->WindowScale(window), 2);
  EXPECT_EQ(ws.GetClientRect(window), (Rect{0, 0, 200, 100}));  // the layer's units
  ImageSurface& image = *ws.GetWindowImage(window);
  ASSERT_EQ(image.Width(), 400);
  ASSERT_EQ(image.Height(), 200);
  ASSERT_EQ(a.width, 400);
  XImage* screen = XGetImage(peer, shown, 0, 0, 400, 200, AllPlanes, ZPixmap);
  ASSERT_NE(screen, nullptr);
  int differing = 0, detailed = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) differing += (XGetPixel(screen, x, y) & 0xFFFFFF) != (image.Pixel(x, y) & 0xFFFFFF);
  for (int y = 0; y < 80; y += 2)
    for (int x = 0; x < 400; x += 2) {
      const std::uint32_t c = image.Pixel(x, y);
      detailed += c != image.Pixel(x + 1, y) || c != image.Pixel(x, y + 1) || c != image.Pixel(x + 1, y + 1);
    }
  XDestroyImage(screen);
  XCloseDisplay(peer);
  EXPECT_EQ(differing, 0) << "the screen does not show the image's own pixels";
  EXPECT_GT(detailed, 50) << "the text has no detail finer than the layer's units";
}

TEST(GtkHostScaleTest, AWindowOnAMonitorOfScaleTwoShowsItsOwnPixelsAtTwiceTheDensity) {
  BV_REQUIRE_X_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's failures are printed in its output; it ends with 1 when there were any, by
  // exit(), whose static destructors stop the X server the child started for itself.
  EXPECT_EXIT(
      {
        ShowAWindowAtScaleTwo();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
