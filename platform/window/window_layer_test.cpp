#include "platform/window/window_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/headless_host.h"
#include "platform/window/gtk_host.h"
#include "platform/window/x11_test_display.h"

// A windowless run gets the headless host and an in-memory clipboard; a windowed run on
// a display gets the desktop host, whose clipboard is the display's.
TEST(WindowLayerTest, ChoosesTheHostByModeAndDisplay) {
  auto headless = CWindowLayer::Open(false);
  EXPECT_FALSE(headless->OnDisplay());
  EXPECT_TRUE(headless->Clipboard().SetText("x"));
  EXPECT_EQ(headless->Clipboard().GetText(), "x");
  EXPECT_NE(headless->Menus().LoadMenu(128), 0u);  // the resources are registered

  if (CTestDisplay::Name().empty()) GTEST_SKIP() << "no X server could be started or opened";
  auto windowed = CWindowLayer::Open(true);
  EXPECT_TRUE(windowed->OnDisplay());
  ASSERT_NE(windowed->Desktop(), nullptr);
  EXPECT_EQ(&windowed->Clipboard(), static_cast<MClipboard*>(windowed->Desktop()));
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  EXPECT_FALSE(CWindowLayer::Open(true)->OnDisplay());  // windowed, but no display: headless
  setenv("DISPLAY", saved.c_str(), 1);
}

// The display's close box reaches the window as the system menu's Close.
TEST(WindowLayerTest, CloseBoxClosesAWindow) {
  CHeadlessHost host;
  CWindowSystem ws(host);
  WindowClass plain;
  plain.name = "Plain";
  plain.proc = [](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) { return w.DefWindowProc(h, m, wp, lp); };
  ws.RegisterClass(plain);
  CreateParams p;
  p.className = "Plain";
  p.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  const Hwnd h = ws.CreateWindowEx(p);
  host.CloseBox(h);
  ws.RunUntilIdle();
  EXPECT_FALSE(ws.IsWindow(h));
}
