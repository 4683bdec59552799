/*
 * Drives the window layer on a host without a display and checks what windows hear, where they end
 * up and what the layer asks of its host. The traced tests create windows through a fixture whose
 * window procedure records each selected message, then read and empty that trace to compare exact
 * orders. Later tests use a recording host that stands for a desktop with its own window manager:
 * events go in through the host, the layer is run until idle, and both the window's trace and the
 * host's recorded requests are compared. Traces and request lists build up within a test, so setup
 * messages must be dropped before the step under test.
 */
#include "platform/window/window_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/system_metrics.h"
#include "platform/window/window_test_fixture.h"

using Trace = std::vector<std::string>;

// The name in these trace lines comes from the fixture's pending name, because the handle is
// entered in its name map only after CreateWindowEx returns.
TEST_F(WindowTest, CreatingAVisibleTopLevelWindowSendsItsMessagesInOrder) {
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 310, 210});
  ASSERT_NE(main, 0u);
  // Size and move are told before the window is shown, and activation and focus fall between the
  // two position messages. Comparing the whole list means that an added, missing or reordered
  // message fails the test.
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_GETMINMAXINFO", "main WM_NCCREATE", "main WM_NCCALCSIZE",
                                "main WM_CREATE", "main WM_SIZE", "main WM_MOVE", "main WM_SHOWWINDOW",
                                "main WM_WINDOWPOSCHANGING", "main WM_NCACTIVATE", "main WM_ACTIVATE",
                                "main WM_SETFOCUS", "main WM_WINDOWPOSCHANGED"}));
  EXPECT_EQ(ws.GetActiveWindow(), main);
  EXPECT_EQ(ws.GetFocus(), main);
}

TEST_F(WindowTest, SizeAndMoveCarryTheClientArea) {
  std::vector<std::pair<WParam, LParam>> sizes, moves;
  // Handle 0 registers a handler for any window. It is needed here because WM_SIZE and WM_MOVE
  // arrive during creation, before the test has a handle to register for.
  On(0, WM_SIZE, [&](Hwnd, WParam w, LParam l) { sizes.push_back({w, l}); return 0; });
  On(0, WM_MOVE, [&](Hwnd, WParam w, LParam l) { moves.push_back({w, l}); return 0; });
  // 8-pixel frame and a 23-pixel caption: the client is 284 x 161 at (18, 41).
  Make("main", WS_OVERLAPPEDWINDOW, {10, 10, 310, 210});
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].first, static_cast<WParam>(SIZE_RESTORED));
  // The outer size is 300 x 200. Width loses a frame on both sides, 300 - 8 - 8 = 284; height also
  // loses the caption, 200 - 8 - 8 - 23 = 161.
  EXPECT_EQ(LowWord(sizes[0].second), 284);
  EXPECT_EQ(HighWord(sizes[0].second), 161);
  ASSERT_EQ(moves.size(), 1u);
  // The origin is a screen position: 10 + 8 = 18 across and 10 + 8 + 23 = 41 down. It is read with
  // the signed helpers since a client area may start left of or above the screen's origin.
  EXPECT_EQ(XFromLParam(moves[0].second), 18);
  EXPECT_EQ(YFromLParam(moves[0].second), 41);
}

TEST_F(WindowTest, CreationRefusedByTheWindowLeavesNoWindow) {
  // A result of -1 from WM_CREATE refuses the window. The handler answers in place of
  // DefWindowProc, so this is the value creation sees.
  On(0, WM_CREATE, [](Hwnd, WParam, LParam) { return -1; });
  TraceOnly({WM_DESTROY, WM_NCDESTROY});
  EXPECT_EQ(Make("bad", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 100, 100}), 0u);
  // A refused window still gets both destruction messages, so code that frees its state in
  // WM_NCDESTROY also runs when creation fails halfway.
  EXPECT_EQ(TakeTrace(), (Trace{"bad WM_DESTROY", "bad WM_NCDESTROY"}));
  EXPECT_TRUE(ws.GetTopLevelWindows().empty());
}

// Three kinds of relation are set up because they are torn down differently: an owned window goes
// completely before its owner hears anything, while children hear WM_DESTROY after their parent
// and WM_NCDESTROY before it.
TEST_F(WindowTest, DestroyingGoesOwnedFirstThenTopDownAndBottomUp) {
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  const Hwnd child = Make("child", WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, main);
  Make("grandchild", WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, child);
  Make("owned", WS_POPUP | WS_VISIBLE, {50, 50, 100, 100}, main);
  TraceOnly({WM_DESTROY, WM_NCDESTROY});
  // TraceOnly filters what is recorded from now on; the creation messages already in the trace
  // have to be thrown away separately.
  TakeTrace();
  EXPECT_TRUE(ws.DestroyWindow(main));
  EXPECT_EQ(TakeTrace(), (Trace{"owned WM_DESTROY", "owned WM_NCDESTROY", "main WM_DESTROY", "child WM_DESTROY",
                                "grandchild WM_DESTROY", "grandchild WM_NCDESTROY", "child WM_NCDESTROY",
                                "main WM_NCDESTROY"}));
  // Destroying the top window also ends the handles of its descendants, and neither activation nor
  // focus may keep naming a dead window.
  EXPECT_FALSE(ws.IsWindow(child));
  EXPECT_EQ(ws.GetActiveWindow(), 0u);
  EXPECT_EQ(ws.GetFocus(), 0u);
}

TEST_F(WindowTest, AWindowDestroyedInsideItsOwnHandlerIsNotTouchedAgain) {
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  // The handler destroys the window whose message is still being delivered, so the sender must not
  // rely on the window existing once the procedure returns.
  On(main, WM_USER, [&](Hwnd h, WParam, LParam) {
    ws.DestroyWindow(h);
    return 7;
  });
  // The handler's result still reaches the caller although the window is gone. Later calls on the
  // dead handle are harmless: a send gives 0 and a second destroy gives false.
  EXPECT_EQ(ws.SendMessage(main, WM_USER, 0, 0), 7);
  EXPECT_FALSE(ws.IsWindow(main));
  EXPECT_EQ(ws.SendMessage(main, WM_USER, 0, 0), 0);
  EXPECT_FALSE(ws.DestroyWindow(main));
}

TEST_F(WindowTest, SetWindowPosKeepsTheSizeInsideTheTrackingLimits) {
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  // Registered after creation, so the window was made with the default limits and these apply from
  // the next size change.
  On(main, WM_GETMINMAXINFO, [](Hwnd, WParam, LParam l) {
    auto* info = reinterpret_cast<MinMaxInfo*>(l);
    info->minTrackSize = {200, 100};
    info->maxTrackSize = {7680, 4800};
    return 0;
  });
  TakeTrace();
  // The requested 50 x 50 is raised to the minimum 200 x 100 with the corner kept, giving right =
  // 5 + 200 and bottom = 6 + 100.
  ws.SetWindowPos(main, 0, 5, 6, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE);
  // The limits are asked for after WM_WINDOWPOSCHANGING, so they apply to the size that message
  // leaves. Here WM_MOVE comes before WM_SIZE, the reverse of creation.
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_WINDOWPOSCHANGING", "main WM_GETMINMAXINFO", "main WM_NCCALCSIZE",
                                "main WM_WINDOWPOSCHANGED", "main WM_MOVE", "main WM_SIZE"}));
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{5, 6, 205, 106}));
  // SWP_NOMOVE makes the zero position ignored, so the corner stays at (5, 6). The size is cut to
  // 7680 x 4800, which ends at (7685, 4806).
  ws.SetWindowPos(main, 0, 0, 0, 9000, 9000, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{5, 6, 7685, 4806}));
  // A move alone sends no WM_SIZE.
  TakeTrace();
  // With SWP_NOSIZE the zero size is ignored. The limits and the client area are not worked out
  // again either, so WM_GETMINMAXINFO and WM_NCCALCSIZE are absent too.
  ws.SetWindowPos(main, 0, 1, 1, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_WINDOWPOSCHANGING", "main WM_WINDOWPOSCHANGED", "main WM_MOVE"}));
}

TEST_F(WindowTest, OuterAndClientRectanglesFollowTheStyles) {
  struct Case {
    std::uint32_t style, exStyle;
    // The expected values add up from parts: a sizing frame is 8, a dialogue frame 3, a plain
    // border 1 and a client edge 2 more, while a caption adds 23 to the top alone. The modal
    // dialogue's top is therefore -(3 + 23) = -26.
    Rect outer;  // of the client (0, 0, 100, 50)
  };
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, {-8, -31, 108, 58}},
      {0x00C40000, 0, {-8, -31, 108, 58}},                                  // caption and sizing frame
      {WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {-3, -26, 103, 53}},   // modal dialogue
      {WS_POPUP | WS_BORDER, WS_EX_TOPMOST, {-1, -1, 101, 51}},             // tool pop-up
      {WS_POPUP, 0, {0, 0, 100, 50}},
      {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, {-3, -3, 103, 53}},
  };
  for (const Case& c : cases) {
    Rect r{0, 0, 100, 50};
    // The rectangle is changed in place, from the wanted client area to the outer window that
    // holds it.
    ws.AdjustWindowRectEx(r, c.style, false, c.exStyle);
    EXPECT_EQ(r, c.outer) << std::hex << c.style;
    // A window of that outer size has that client size.
    const Hwnd parent = (c.style & WS_CHILD) ? Make("parent", WS_POPUP, {0, 0, 400, 400}) : 0;
    // Takes the calculation the other way: the first case gives an outer window of 116 x 89, whose
    // client area must come back as 100 x 50. Both directions have to agree on the frame.
    const Hwnd h = Make("w", c.style, {0, 0, r.Width(), r.Height()}, parent, c.exStyle);
    EXPECT_EQ(ws.GetClientRect(h), (Rect{0, 0, 100, 50})) << std::hex << c.style;
    // The window stands at (0, 0), and a parent, where there is one, has no frame. The client's
    // screen origin is thus just the width of the left and top frame.
    EXPECT_EQ(ws.ClientToScreen(h, {0, 0}), (Point{-c.outer.left, -c.outer.top}));
  }
  Rect withMenu{0, 0, 10, 10};
  ws.AdjustWindowRectEx(withMenu, WS_POPUP, true, 0);
  // A menu bar takes 20 pixels off the top; the pop-up style has no frame that could add to it.
  EXPECT_EQ(withMenu.top, -20);
}

TEST_F(WindowTest, ActivationAndFocusMoveInWin32Order) {
  const Hwnd a = Make("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  const Hwnd b = Make("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {50, 50, 250, 250});
  // WM_KILLFOCUS names the window that gains the focus in wParam, which lets the loser see where
  // it goes.
  Hwnd killedFor = 0;
  On(b, WM_KILLFOCUS, [&](Hwnd, WParam w, LParam) { killedFor = static_cast<Hwnd>(w); return 0; });
  TakeTrace();
  // The window created last is the active one, so b is returned as the previous active window.
  EXPECT_EQ(ws.SetActiveWindow(a), b);
  // Both windows finish their activation messages before the focus moves. A handler of WM_ACTIVATE
  // therefore runs while the old window still has the focus.
  EXPECT_EQ(TakeTrace(), (Trace{"b WM_NCACTIVATE", "b WM_ACTIVATE", "a WM_NCACTIVATE", "a WM_ACTIVATE",
                                "b WM_KILLFOCUS", "a WM_SETFOCUS"}));
  EXPECT_EQ(killedFor, a);
  EXPECT_EQ(ws.GetTopLevelWindows().front(), a);

  // Focusing a child of the inactive window activates it and focuses the child alone.
  const Hwnd edit = Make("edit", WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, b);
  TakeTrace();
  ws.SetFocus(edit);
  // Window b is activated but hears no WM_SETFOCUS: the focus goes straight from a to the child.
  EXPECT_EQ(TakeTrace(), (Trace{"a WM_NCACTIVATE", "a WM_ACTIVATE", "b WM_NCACTIVATE", "b WM_ACTIVATE",
                                "a WM_KILLFOCUS", "edit WM_SETFOCUS"}));
  EXPECT_EQ(ws.GetFocus(), edit);

  // Disabling the window that holds the focus takes it away.
  ws.EnableWindow(b, false);
  EXPECT_EQ(ws.GetFocus(), 0u);
  // The focus was on a child of the disabled window, not on the window itself. The child loses it
  // before the parent hears WM_ENABLE.
  EXPECT_EQ(TakeTrace(), (Trace{"edit WM_KILLFOCUS", "b WM_ENABLE"}));
  ws.SetActiveWindow(a);
  // The return value is the previously active window even when the request is refused, so it does
  // not tell success; the next check does.
  EXPECT_EQ(ws.SetActiveWindow(b), a);
  EXPECT_EQ(ws.GetActiveWindow(), a) << "a disabled window is not activated";
}

TEST_F(WindowTest, CaptureChangesAreToldToTheWindowThatLosesIt) {
  const Hwnd a = Make("a", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  const Hwnd b = Make("b", WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  // Pairs of the window that lost the capture and the lParam it was given, which names the new
  // holder or is 0 on release.
  std::vector<std::pair<Hwnd, LParam>> changes;
  On(0, WM_CAPTURECHANGED, [&](Hwnd h, WParam, LParam l) { changes.push_back({h, l}); return 0; });
  EXPECT_EQ(ws.SetCapture(a), 0u);
  EXPECT_EQ(ws.SetCapture(b), a);
  ws.ReleaseCapture();
  // Only two entries are expected: the first SetCapture took the capture from nobody and so told
  // nobody.
  EXPECT_EQ(changes, (std::vector<std::pair<Hwnd, LParam>>{{a, static_cast<LParam>(b)}, {b, 0}}));
  EXPECT_EQ(ws.GetCapture(), 0u);
}

TEST_F(WindowTest, ZOrderKeepsOwnedAndTopmostWindowsInFront) {
  const Hwnd tool = Make("tool", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, 0, WS_EX_TOPMOST);
  const Hwnd owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
  const Hwnd owned = Make("owned", WS_POPUP | WS_VISIBLE, {100, 100, 200, 200}, owner);
  const Hwnd other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
  // Front to back. The topmost tool stays ahead although it is the oldest, and each later ordinary
  // window goes in front of the earlier ones but behind it.
  EXPECT_EQ(ws.GetTopLevelWindows(), (std::vector<Hwnd>{tool, other, owned, owner}));
  // Raising the owner takes its owned window along and keeps it in front, yet neither passes the
  // topmost tool.
  ws.BringWindowToTop(owner);
  EXPECT_EQ(ws.GetTopLevelWindows(), (std::vector<Hwnd>{tool, owned, owner, other}));
  EXPECT_EQ(ws.GetOwner(owned), owner);
  // For an owned pop-up GetParent gives the owner, so a result here does not prove that the window
  // is a child.
  EXPECT_EQ(ws.GetParent(owned), owner);

  // The frontmost window takes the point; a hidden or disabled child leaves it to its parent.
  EXPECT_EQ(ws.WindowFromPoint({10, 10}), tool);
  EXPECT_EQ(ws.WindowFromPoint({150, 150}), owned);
  const Hwnd hidden = Make("hidden", WS_CHILD, {0, 0, 100, 100}, owned);
  const Hwnd off = Make("off", WS_CHILD | WS_VISIBLE | WS_DISABLED, {0, 0, 100, 100}, owned);
  // Child positions count from the client area of the owned window, which is at (100, 100) on
  // screen. This child covers (150, 150) to (200, 200), overlapping none of the first screen point
  // tested below.
  const Hwnd on = Make("on", WS_CHILD | WS_VISIBLE, {50, 50, 100, 100}, owned);
  EXPECT_EQ(ws.WindowFromPoint({120, 120}), owned);
  // Screen (160, 160) is (60, 60) in the client area, where all three children overlap. The two in
  // front are passed over, so the search goes on to the next sibling before falling back to the
  // parent.
  EXPECT_EQ(ws.WindowFromPoint({160, 160}), on);
  // This call takes client coordinates and accepts a disabled child, unlike WindowFromPoint, but
  // still skips the hidden one in front.
  EXPECT_EQ(ws.ChildWindowFromPoint(owned, {10, 10}), off);
  (void)hidden;
  // Children are made below their siblings: the first is the front one.
  EXPECT_EQ(ws.GetChildren(owned), (std::vector<Hwnd>{hidden, off, on}));
}

TEST_F(WindowTest, MaximiseRestoreAndPlacementRecords) {
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 30, 320, 230});
  std::vector<WParam> kinds;
  // Added after creation, so the list holds only the size changes caused below.
  On(main, WM_SIZE, [&](Hwnd, WParam w, LParam) { kinds.push_back(w); return 0; });
  ws.ShowWindow(main, SW_MAXIMIZE);
  EXPECT_TRUE(ws.IsZoomed(main));
  // The client fills the work area (1024 x 728); the frame lies outside it.
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{-8, -31, 1032, 736}));
  EXPECT_EQ(ws.GetClientRect(main), (Rect{0, 0, 1024, 728}));
  WindowPlacement placement;
  ASSERT_TRUE(ws.GetWindowPlacement(main, placement));
  EXPECT_EQ(placement.length, 44u);
  EXPECT_EQ(placement.showCmd, static_cast<std::uint32_t>(SW_SHOWMAXIMIZED));
  // While maximised, the record still carries the restored rectangle; that is what makes the later
  // SW_RESTORE land on the old place.
  EXPECT_EQ(placement.normalPosition, (Rect{20, 30, 320, 230}));
  ws.ShowWindow(main, SW_RESTORE);
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{20, 30, 320, 230}));
  EXPECT_EQ(kinds, (std::vector<WParam>{SIZE_MAXIMIZED, SIZE_RESTORED}));

  placement.normalPosition = {100, 100, 300, 250};
  placement.showCmd = SW_SHOWNORMAL;
  // Applying a record changes both the show state and the rectangle. Its length field must still
  // be 44, as filled in by the default.
  ASSERT_TRUE(ws.SetWindowPlacement(main, placement));
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{100, 100, 300, 250}));
  placement.length = 40;
  EXPECT_FALSE(ws.SetWindowPlacement(main, placement)) << "a record of another size is refused";

  ws.ShowWindow(main, SW_MINIMIZE);
  EXPECT_TRUE(ws.IsIconic(main));
  EXPECT_EQ(kinds.back(), static_cast<WParam>(SIZE_MINIMIZED));
  // The point lies inside the restored rectangle (100, 100) to (300, 250), but a minimised window
  // takes no points there.
  EXPECT_EQ(ws.WindowFromPoint({150, 150}), 0u);
}

TEST(WindowMonitors, MonitorsMetricsAndColours) {
  MonitorInfo left, right;
  left.monitor = {0, 0, 1280, 1024};
  left.work = {0, 0, 1280, 984};
  left.primary = true;
  right.monitor = {1280, 0, 3200, 1080};
  right.work = right.monitor;
  right.dpi = 144;
  CHeadlessHost host({left, right});
  CWindowSystem ws(host);
  // Monitor numbers start at 1 in the host's order; 0 means that no monitor was found.
  EXPECT_EQ(ws.MonitorFromPoint({2000, 500}, MONITOR_DEFAULTTONULL), 2);
  EXPECT_EQ(ws.MonitorFromPoint({5000, 500}, MONITOR_DEFAULTTONULL), 0);
  EXPECT_EQ(ws.MonitorFromPoint({5000, 500}, MONITOR_DEFAULTTONEAREST), 2);
  // The right monitor is slightly nearer in height alone, about 3920 against 3976 pixels, but some
  // 1330 pixels away sideways. Measured both ways the left one, 50 pixels to the side, is nearer.
  EXPECT_EQ(ws.MonitorFromPoint({-50, 5000}, MONITOR_DEFAULTTONEAREST), 1);
  // Of the 200 pixels of width, 80 lie on the left monitor and 120 on the right.
  EXPECT_EQ(ws.MonitorFromRect({1200, 0, 1400, 10}, MONITOR_DEFAULTTONULL), 2) << "the larger share wins";
  MonitorInfo info;
  EXPECT_FALSE(ws.GetMonitorInfo(3, info));
  ASSERT_TRUE(ws.GetMonitorInfo(1, info));
  EXPECT_EQ(info.work, left.work);
  WindowClass plain;
  plain.name = "Plain";
  ws.RegisterClass(plain);
  CreateParams p{"Plain", "", WS_POPUP | WS_VISIBLE, 0, 1500, 10, 100, 100, 0, 0, nullptr};
  const Hwnd onRight = ws.CreateWindowEx(p);
  // The window starts at x = 1500, past the left monitor's edge at 1280, and so takes the 144 dpi
  // of the right one.
  EXPECT_EQ(ws.GetDpiForWindow(onRight), 144);
  EXPECT_EQ(ws.GetDpiForWindow(0), 96);
  // A fade ends hidden.
  EXPECT_TRUE(ws.AnimateWindow(onRight, 2000, AW_BLEND | AW_HIDE));
  EXPECT_FALSE(ws.IsWindowVisible(onRight));

  EXPECT_EQ(ws.GetSystemMetrics(SM_CXSCREEN), 1280);
  // The virtual screen encloses both monitors: 1280 + 1920 pixels wide and as high as the taller
  // one. SM_CXSCREEN above covers the primary monitor alone.
  EXPECT_EQ(ws.GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(ws.GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
  EXPECT_EQ(ws.GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(ws.GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(ws.GetSystemMetrics(9999), 0);
  EXPECT_EQ(ws.GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_EQ(ws.GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(ws.GetSysColor(COLOR_HIGHLIGHT), RGB(0, 120, 215));
  // The value 0 is also what RGB gives for black, so a caller cannot tell a missing colour from a
  // black one by the result.
  EXPECT_EQ(ws.GetSysColor(25), 0u) << "an index without a colour";
}

TEST(WindowMessageNames, TheTableNamesTheNumbersCodeUses) {
  // The pairs include 521, which has no constant in window_types.h, and WM_USER + 5, a number
  // without a name that comes back as its decimal text.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {WM_CREATE, "WM_CREATE"},         {WM_PAINT, "WM_PAINT"},           {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_CHAR, "WM_CHAR"},             {WM_SYSCHAR, "WM_SYSCHAR"},       {WM_TIMER, "WM_TIMER"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},   {WM_RBUTTONUP, "WM_RBUTTONUP"},   {WM_MBUTTONUP, "WM_MBUTTONUP"},
      {521, "WM_MBUTTONDBLCLK"},        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_NCDESTROY, "WM_NCDESTROY"},   {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_USER + 5, "1029"},
  };
  for (const auto& [number, name] : cases) EXPECT_EQ(WindowMessageName(number), name);
}

// What the recording host hears: a headless host that keeps the layer's requests.
class RecordingDesktop : public CHeadlessHost {
 public:
  // Tells the layer that the display draws the frames of top-level windows, which is what the
  // tests below depend on.
  RecordingDesktop() { SetDesktopFrames(true); }
  // The overrides record a request and do nothing else; no event comes back in answer. A test has
  // to send the display's reply itself.
  void PlaceTopLevel(Hwnd h, const Rect& r) override { placed.push_back({h, r}); }
  void TopLevelTraitsChanged(Hwnd h, const TopLevelTraits& t) override { traits.push_back({h, t.showState}); }
  void TopLevelActivated(Hwnd h) override { activated.push_back(h); }
  std::vector<std::pair<Hwnd, Rect>> placed;
  std::vector<std::pair<Hwnd, int>> traits;
  std::vector<Hwnd> activated;
};

class ManagedDesktopTest : public testing::Test {
 protected:
  ManagedDesktopTest() {
    WindowClass plain;
    plain.name = "Plain";
    // Writes the decoded parameters rather than bare names, then passes every message on to
    // DefWindowProc. Default effects such as giving up the capture therefore still take place.
    plain.proc = [this](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m == WM_SIZE) trace.push_back("WM_SIZE " + std::to_string(wp) + " " + std::to_string(LowWord(lp)) + "x" +
                                        std::to_string(HighWord(lp)));
      if (m == WM_MOVE) trace.push_back("WM_MOVE " + std::to_string(XFromLParam(lp)) + "," + std::to_string(YFromLParam(lp)));
      if (m == WM_ACTIVATE) trace.push_back("WM_ACTIVATE " + std::to_string(h) + " " + std::to_string(LowWord(wp)));
      if (m == WM_LBUTTONDOWN) trace.push_back("WM_LBUTTONDOWN " + std::to_string(h));
      if (m == WM_CANCELMODE) trace.push_back("WM_CANCELMODE " + std::to_string(h));
      // Raises only the smallest tracking size and leaves the other limits as the layer filled
      // them in.
      if (m == WM_GETMINMAXINFO) reinterpret_cast<MinMaxInfo*>(lp)->minTrackSize = {200, 100};
      return w.DefWindowProc(h, m, wp, lp);
    };
    ws.RegisterClass(plain);
  }
  Hwnd Make(std::uint32_t style, Rect r, Hwnd owner = 0) {
    CreateParams p;
    p.className = "Plain";
    p.style = style;
    p.x = r.left;
    p.y = r.top;
    p.cx = r.Width();
    p.cy = r.Height();
    p.parent = owner;
    return ws.CreateWindowEx(p);
  }
  // Plays the display's part: hands one event to the host and runs the layer until idle, so its
  // effects can be checked as soon as this returns. The button is filled in for every kind of
  // event.
  void Display(HostEvent::Kind kind, Hwnd window, Rect rect = {}, int showState = 0, Point pt = {}) {
    HostEvent e;
    e.kind = kind;
    e.window = window;
    e.rect = rect;
    e.showState = showState;
    e.pt = pt;
    e.button = VK_LBUTTON;
    host.DisplayEvent(e);
    ws.RunUntilIdle();
  }
  // Must be declared before the window system, which is built on a reference to it.
  RecordingDesktop host;
  CWindowSystem ws{host};
  std::vector<std::string> trace;
};

// A window the window manager decorates has no frame of the layer's: its window rectangle is
// its client area, and AdjustWindowRectEx adds nothing for a pop-up with a caption, while a
// document window (a child) keeps its frame.
TEST_F(ManagedDesktopTest, DecoratedWindowsAreTheirClientArea) {
  const Hwnd main = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 20, 410, 320});
  EXPECT_EQ(ws.GetClientRect(main), (Rect{0, 0, 400, 300}));
  EXPECT_EQ(ws.ClientToScreen(main, {0, 0}), (Point{10, 20}));
  Rect dialog{0, 0, 300, 200};
  ws.AdjustWindowRectEx(dialog, WS_POPUP | WS_CAPTION, false, WS_EX_DLGMODALFRAME);
  EXPECT_EQ(dialog, (Rect{0, 0, 300, 200}));
  Rect document{0, 0, 300, 200};
  // With the child style the full frame is added even on this host: 8 on each side and 8 + 23 at
  // the top.
  ws.AdjustWindowRectEx(document, WS_CHILD | WS_OVERLAPPEDWINDOW, false, 0);
  EXPECT_EQ(document, (Rect{-8, -31, 308, 208}));
  Rect menu{0, 0, 100, 50};
  // WS_BORDER is one of the two bits that make up WS_CAPTION, so a border alone must not be taken
  // for a caption.
  ws.AdjustWindowRectEx(menu, WS_POPUP | WS_BORDER, false, 0);  // the layer draws a pop-up's border
  EXPECT_EQ(menu, (Rect{-1, -1, 101, 51}));
}

// The window manager moves and resizes: the window hears WM_MOVE and WM_SIZE of its client
// area and the display is not asked to do it again, unless the window's limits change the
// size, which the display is then asked for. The layer's own moves are asked of the display.
TEST_F(ManagedDesktopTest, PlacesFromTheDisplayAreFollowedAndOwnOnesAsked) {
  const Hwnd main = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 20, 410, 320});
  host.placed.clear();
  trace.clear();
  Display(HostEvent::Kind::kPlaced, main, {100, 50, 600, 450});
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{100, 50, 600, 450}));
  // The size is that of the rectangle, 600 - 100 by 450 - 50, since no frame is taken off. The
  // leading 0 is SIZE_RESTORED.
  EXPECT_EQ(trace, (std::vector<std::string>{"WM_MOVE 100,50", "WM_SIZE 0 500x400"}));
  EXPECT_TRUE(host.placed.empty());
  // The display offers 50 x 40. The window keeps the corner but grows to its minimum of 200 x 100,
  // and this corrected rectangle is sent back to the display.
  Display(HostEvent::Kind::kPlaced, main, {100, 50, 150, 90});  // below the window's tracking size
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{100, 50, 300, 150}));
  EXPECT_EQ(host.placed, (std::vector<std::pair<Hwnd, Rect>>{{main, {100, 50, 300, 150}}}));
  // MoveWindow takes a width and height, while the host is given edges: 30 + 300 = 330 and 40 +
  // 200 = 240.
  ws.MoveWindow(main, 30, 40, 300, 200, true);
  EXPECT_EQ(host.placed.back(), (std::pair<Hwnd, Rect>{main, {30, 40, 330, 240}}));
}

// Minimised, maximised and restored by the window manager: the window hears WM_SIZE of the
// kind and keeps its place until the display places it; the display is not asked again. The
// layer's own maximise is asked of the display.
TEST_F(ManagedDesktopTest, ShowStatesFromTheDisplayAreFollowed) {
  const Hwnd main = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 20, 410, 320});
  host.traits.clear();
  trace.clear();
  Display(HostEvent::Kind::kShowState, main, {}, SW_SHOWMINIMIZED);
  EXPECT_TRUE(ws.IsIconic(main));
  Display(HostEvent::Kind::kShowState, main, {}, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(ws.IsZoomed(main));
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{10, 20, 410, 320}));
  Display(HostEvent::Kind::kPlaced, main, {0, 0, 1024, 728});
  // The first WM_SIZE of kind 2 still has the old 400 x 300, because only the later placement
  // brings the new size. Minimising deactivates the window, and maximising it afterwards sends no
  // second WM_ACTIVATE.
  EXPECT_EQ(trace, (std::vector<std::string>{"WM_ACTIVATE " + std::to_string(main) + " 0", "WM_SIZE 1 0x0",
                                             "WM_SIZE 2 400x300", "WM_MOVE 0,0", "WM_SIZE 2 1024x728"}));
  EXPECT_TRUE(host.traits.empty());
  ws.ShowWindow(main, SW_RESTORE);
  EXPECT_EQ(host.traits, (std::vector<std::pair<Hwnd, int>>{{main, SW_SHOWNORMAL}}));
  // The placement received while maximised did not replace the remembered normal rectangle.
  EXPECT_EQ(ws.GetWindowRect(main), (Rect{10, 20, 410, 320}));  // where it was before
}

// The window manager gives the focus: that window becomes the active one; a window disabled
// under its modal window leaves the activation with the modal window, whose focus the
// display is asked to give back.
TEST_F(ManagedDesktopTest, FocusFromTheDisplayActivatesAndAModalKeepsIt) {
  const Hwnd a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
  const Hwnd b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {50, 50, 450, 350});
  ASSERT_EQ(ws.GetActiveWindow(), b);
  trace.clear();
  Display(HostEvent::Kind::kActivate, a);
  EXPECT_EQ(ws.GetActiveWindow(), a);
  EXPECT_EQ(trace, (std::vector<std::string>{"WM_ACTIVATE " + std::to_string(b) + " 0",
                                             "WM_ACTIVATE " + std::to_string(a) + " 1"}));
  const Hwnd modal = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, {100, 100, 300, 200}, a);
  // Disabling the owner is the step that makes the pop-up modal here; ownership by itself does not
  // refuse activation to the owner.
  ws.EnableWindow(a, false);
  host.activated.clear();
  Display(HostEvent::Kind::kActivate, a);
  EXPECT_EQ(ws.GetActiveWindow(), modal);
  EXPECT_EQ(host.activated, (std::vector<Hwnd>{modal}));
}

// The pointer in a window the display names is that window's, whatever lies in front of it
// in the layer's order (the window manager stacks windows itself).
TEST_F(ManagedDesktopTest, PointerEventsGoToTheWindowTheyCameTo) {
  const Hwnd back = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
  const Hwnd front = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
  trace.clear();
  Display(HostEvent::Kind::kButtonDown, back, {}, 0, {20, 20});
  const std::string down = "WM_LBUTTONDOWN " + std::to_string(back);
  // Searches the trace instead of comparing all of it, because the press also activates the window
  // and that is traced as well.
  EXPECT_NE(std::find(trace.begin(), trace.end(), down), trace.end());
  EXPECT_EQ(ws.GetActiveWindow(), back);
  (void)front;
}

// The program's windows lose the focus to another program's: the window holding the capture
// hears WM_CANCELMODE, whose default releases it.
TEST_F(ManagedDesktopTest, LosingTheFocusCancelsTheCapture) {
  const Hwnd main = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
  ws.SetCapture(main);
  trace.clear();
  // Handle 0 is passed because the focus went to none of the layer's windows.
  Display(HostEvent::Kind::kDeactivate, 0);
  // The full comparison also shows that no WM_ACTIVATE is sent to the window in this case.
  EXPECT_EQ(trace, (std::vector<std::string>{"WM_CANCELMODE " + std::to_string(main)}));
  EXPECT_EQ(ws.GetCapture(), 0u);
}
