#include "platform/window/gtk_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/drag_drop.h"
#include "platform/window/headless_host.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "platform/testing/xdnd_source.h"

// Xlib last: its macros (None, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

// A test form: a dialog frame whose client shows the shapes and text a form is made of,
// and, given controls, the built-in controls of the go-to-page window and more.
Hwnd MakeTestForm(CWindowSystem& ws, CControls* controls = nullptr) {
  WindowClass formClass;
  formClass.name = "TestForm";
  formClass.style = CS_OWNDC;
  formClass.background = COLOR_BTNFACE + 1;
  formClass.proc = [](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m != WM_PAINT) return w.DefWindowProc(h, m, wp, lp);
    PaintStruct ps;
    CWindowDC* dc = w.BeginPaint(h, ps);
    dc->FillRect({130, 18, 200, 40}, RGB(255, 255, 255));
    PenSpec frame;
    frame.colour = RGB(100, 100, 100);
    dc->SelectPen(frame);
    dc->SelectBrush({true});
    dc->Rectangle({130, 18, 200, 40});
    dc->RoundRect({289, 17, 375, 39}, 6, 6);
    dc->SetTextColor(0);
    dc->TextOut({20, 20}, "Go to page:");
    dc->TextOut({136, 21}, "12");
    dc->TextOut({318, 20}, "Go");
    w.EndPaint(h, ps);
    return 0;
  };
  ws.RegisterClass(formClass);
  CreateParams p;
  p.className = "TestForm";
  p.title = "Go";
  p.style = WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  p.x = 40;
  p.y = 60;
  p.cx = 399 + 6;
  p.cy = 90 + 29;
  const Hwnd form = ws.CreateWindowEx(p);
  if (controls) {
    p.cy += 120;
    ws.MoveWindow(form, p.x, p.y, p.cx, p.cy, true);
    controls->Create("BUTTON", "Go", BS_DEFPUSHBUTTON, {289, 50, 375, 72}, form, 1);
    const Hwnd posted = controls->Create("BUTTON", "Posted", BS_AUTOCHECKBOX, {20, 50, 120, 70}, form, 3);
    ws.SendMessage(posted, BM_SETCHECK, BST_CHECKED, 0);
    const Hwnd edit = controls->Create("EDIT", "Paid 12.50", 0, {130, 50, 270, 72}, form, 4);
    const Hwnd combo = controls->Create("COMBOBOX", "", CBS_DROPDOWNLIST, {20, 80, 170, 102}, form, 5);
    ws.SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>("Cheque"));
    ws.SendMessage(combo, CB_SETCURSEL, 0, 0);
    const Hwnd slider = controls->Create("msctls_trackbar32", "", 0, {180, 80, 380, 104}, form, 6);
    ws.SendMessage(slider, TBM_SETPOS, 1, 60);
    const Hwnd tabs = controls->Create("SysTabControl32", "", 0, {20, 110, 380, 200}, form, 7);
    for (const char* title : {"General", "Tax"}) ws.SendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LParam>(title));
    ws.SetFocus(edit);
    ws.SendMessage(edit, EM_SETSEL, 0, 4);
  }
  return form;
}

// Puts a recorder in front of the window's procedure: what note makes of a message (nothing
// when it is empty) goes into seen, and the message on to the window.
void RecordMessages(CWindowSystem& ws, Hwnd hwnd, std::function<std::string(std::uint32_t, WParam, LParam)> note,
                    std::vector<std::string>& seen) {
  WndProc previous = ws.SetWindowProc(hwnd, nullptr);
  ws.SetWindowProc(hwnd, [previous, note = std::move(note), &seen](CWindowSystem& w, Hwnd h, std::uint32_t m,
                                                                   WParam wp, LParam lp) -> LResult {
    if (std::string text = note(m, wp, lp); !text.empty()) seen.push_back(std::move(text));
    return w.CallWindowProc(previous, h, m, wp, lp);
  });
}

// Runs the window system until fn says it is done or five seconds pass.
template <typename Done>
bool PumpUntil(CWindowSystem& ws, CGtkHost& host, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ws.RunUntilIdle();
    host.Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Whether the X window is mapped and viewable (its window manager has shown it).
bool Viewable(Display* d, Window window) {
  XWindowAttributes a;
  return window != 0 && XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
}

// The X window's client area on the screen.
Rect OnScreen(Display* d, Window window) {
  XWindowAttributes a{};
  XGetWindowAttributes(d, window, &a);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y, x + a.width, y + a.height};
}

// The window's title as the window manager reads it (_NET_WM_NAME).
std::string TitleOfWindow(Display* d, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (window && XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False,
                                   XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) ==
                    Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

// How many pixels of the window's area differ from the image's.
int DifferingFromImage(Display* d, Window window, ImageSurface& image, const Rect& area) {
  XSync(d, False);
  XImage* shot = XGetImage(d, window, area.left, area.top, static_cast<unsigned>(area.Width()),
                           static_cast<unsigned>(area.Height()), AllPlanes, ZPixmap);
  if (!shot) return -1;
  int differing = 0;
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x)
      differing += (XGetPixel(shot, x, y) & 0xFFFFFF) != (image.Pixel(area.left + x, area.top + y) & 0xFFFFFF);
  XDestroyImage(shot);
  return differing;
}

class RecordingTarget : public MDropTarget {
 public:
  std::uint32_t DragEnter(const DropData& data, Point client, WParam) override {
    entered = data;
    events.push_back("enter " + std::to_string(client.x) + "," + std::to_string(client.y));
    return DROPEFFECT_COPY;
  }
  std::uint32_t DragOver(Point, WParam) override { return DROPEFFECT_COPY; }
  void DragLeave() override { events.push_back("leave"); }
  std::uint32_t Drop(const DropData& data, Point client, WParam) override {
    dropped = data.files;
    events.push_back("drop " + std::to_string(client.x) + "," + std::to_string(client.y));
    return DROPEFFECT_COPY;
  }
  DropData entered;
  std::vector<std::string> dropped;
  std::vector<std::string> events;
};

}  // namespace

class GtkHostTest : public testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    host = CGtkHost::Open();
    ASSERT_TRUE(host) << "GTK did not open the display";
    ASSERT_EQ(host->Backend(), "x11");
    ws = std::make_unique<CWindowSystem>(*host);
    peer = XOpenDisplay(CTestDisplay::Name().c_str());
    ASSERT_NE(peer, nullptr);
  }
  void TearDown() override {
    ws.reset();
    host.reset();
    if (peer) XCloseDisplay(peer);
  }
  // Shows the window system's work until the top-level window is on the screen and drawn.
  Window Shown(Hwnd top) {
    Window window = 0;
    EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return Viewable(peer, window = host->XWindowOf(top)); }))
        << "the window did not show";
    ws->RunUntilIdle();
    host->Flush();
    return window;
  }
  // The same window drawn on a headless host whose frames are the desktop's.
  struct Twin {
    Twin() { host.SetDesktopFrames(true); }
    CHeadlessHost host;
    CWindowSystem ws{host};
    CMemoryClipboard clipboard;
    CControls controls{ws, clipboard};
  };

  std::unique_ptr<CGtkHost> host;
  std::unique_ptr<CWindowSystem> ws;
  Display* peer = nullptr;
};

// The same form on the headless host (frames the desktop's) and on the display: the client
// area read back from the screen equals the headless rendering pixel for pixel, and the
// layer has the window where the window manager put it.
TEST_F(GtkHostTest, FormOnScreenEqualsTheHeadlessRendering) {
  Twin twin;
  const Hwnd expected = MakeTestForm(twin.ws, &twin.controls);
  twin.ws.RunUntilIdle();
  CControls controls(*ws, *host);
  const Hwnd form = MakeTestForm(*ws, &controls);
  const Window window = Shown(form);
  ASSERT_NE(window, 0u);
  // A loaded window manager may configure the window after it shows: its size and place
  // come back as messages.
  PumpUntil(*ws, *host, [&] {
    return ws->GetClientRect(form) == twin.ws.GetClientRect(expected) &&
           ws->GetWindowRect(form) == OnScreen(peer, window);
  });

  const Rect client = ws->GetClientRect(form);
  ASSERT_EQ(client, twin.ws.GetClientRect(expected));
  EXPECT_EQ(ws->GetWindowRect(form), OnScreen(peer, window));  // no frame of the layer's
  EXPECT_EQ(ws->ClientToScreen(form, {0, 0}), (Point{OnScreen(peer, window).left, OnScreen(peer, window).top}));
  ImageSurface& drawn = *twin.ws.GetWindowImage(expected);
  EXPECT_EQ(DifferingFromImage(peer, window, drawn, client), 0);
  // The label really is drawn: its box holds pixels other than the face colour.
  int inked = 0;
  const std::uint32_t face = drawn.Pixel(5, 5);
  for (int y = 20; y < 36; ++y)
    for (int x = 20; x < 100; ++x) inked += drawn.Pixel(x, y) != face;
  EXPECT_GT(inked, 50);
}

// A multi-line field given new text while another field has the focus (as a name fills the
// address) shows it at once on the screen, as on the headless host: only what changed is
// presented, and that is enough.
TEST_F(GtkHostTest, AMultiLineFieldSetWhileUnfocusedShowsItsNewText) {
  Twin twin;
  CControls controls(*ws, *host);
  const auto make = [](CWindowSystem& w, CControls& c) {
    const Hwnd form = MakeTestForm(w, &c);
    w.MoveWindow(form, 40, 60, 405, 300, true);
    return std::pair{form, c.Create("EDIT", "", ES_MULTILINE, {20, 205, 380, 250}, form, 8)};
  };
  const auto [expected, expectedField] = make(twin.ws, twin.controls);
  const auto [form, field] = make(*ws, controls);
  twin.ws.RunUntilIdle();
  const Window window = Shown(form);
  ASSERT_NE(window, 0u);
  const Rect area{20, 205, 380, 250};
  XImage* empty = XGetImage(peer, window, area.left, area.top, 360, 45, AllPlanes, ZPixmap);
  ASSERT_NE(empty, nullptr);
  for (auto [w, h] : {std::pair<CWindowSystem*, Hwnd>{&twin.ws, expectedField}, {ws.get(), field}}) {
    ASSERT_NE(w->GetFocus(), h);
    w->SetWindowText(h, "Duvi Widgets Ltd\nPrivate Bag 4");
  }
  twin.ws.RunUntilIdle();
  // The display paints on its own frame clock: a loaded machine shows the text a few frames on.
  int changed = 0;
  PumpUntil(*ws, *host, [&] {
    XImage* shown = XGetImage(peer, window, area.left, area.top, 360, 45, AllPlanes, ZPixmap);
    if (!shown) return false;
    changed = 0;
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 360; ++x) changed += (XGetPixel(shown, x, y) & 0xFFFFFF) != (XGetPixel(empty, x, y) & 0xFFFFFF);
    XDestroyImage(shown);
    return changed > 100 && DifferingFromImage(peer, window, *twin.ws.GetWindowImage(expected), ws->GetClientRect(form)) == 0;
  });
  XDestroyImage(empty);
  EXPECT_GT(changed, 100) << "the new text was not painted";
  EXPECT_EQ(DifferingFromImage(peer, window, *twin.ws.GetWindowImage(expected), ws->GetClientRect(form)), 0);
}

// Keys and clicks a user makes (xdotool) arrive as the layer's messages with virtual keys,
// characters and client coordinates: the keypad's Enter types Enter (3), Ctrl+C types 3.
TEST_F(GtkHostTest, InputArrivesAsMessages) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const Hwnd form = MakeTestForm(*ws);
  const Window window = Shown(form);
  ASSERT_NE(window, 0u);
  std::vector<std::string> seen;
  RecordMessages(*ws, form, [](std::uint32_t m, WParam wp, LParam lp) -> std::string {
    if (m == WM_KEYDOWN || m == WM_CHAR) return WindowMessageName(m) + " " + std::to_string(wp);
    if (m == WM_LBUTTONDOWN) return "WM_LBUTTONDOWN " + std::to_string(XFromLParam(lp)) + "," + std::to_string(YFromLParam(lp));
    return "";
  }, seen);
  ASSERT_TRUE(RunOracle({"xdotool", "mousemove", "--window", std::to_string(window), "30", "12", "key", "a", "Return", "KP_Enter", "ctrl+c", "click", "1"}));
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return seen.size() >= 10; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"WM_KEYDOWN 65", "WM_CHAR 97", "WM_KEYDOWN 13", "WM_CHAR 13",
                                            "WM_KEYDOWN 13", "WM_CHAR 3", "WM_KEYDOWN 17", "WM_KEYDOWN 67", "WM_CHAR 3",
                                            "WM_LBUTTONDOWN 30,12"}));
}

// Keys the display gave a dialog while the program was busy, and that dialog gone before the
// program looked at the display again (its Return handled, File > Exit typed at once), are
// not lost with it: they reach the window that has the keys after it, in their order.
TEST_F(GtkHostTest, KeysTypedToAWindowThatGoesReachTheWindowAfterIt) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const Hwnd main = MakeTestForm(*ws);
  ASSERT_NE(Shown(main), 0u);
  const Hwnd dialog = MakeTestForm(*ws);  // in front of it, beside it
  ws->MoveWindow(dialog, 600, 100, 405, 119, true);
  const Window onScreen = Shown(dialog);
  ASSERT_NE(onScreen, 0u);
  std::vector<std::string> seen;
  RecordMessages(*ws, main, [](std::uint32_t m, WParam wp, LParam) -> std::string {
    return m == WM_KEYDOWN || m == WM_SYSKEYDOWN ? WindowMessageName(m) + " " + std::to_string(wp) : "";
  }, seen);
  ASSERT_TRUE(RunOracle({"xdotool", "windowfocus", "--sync", std::to_string(onScreen), "key", "a", "alt+f"}));
  ws->DestroyWindow(dialog);  // before the program reads the display again
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return seen.size() >= 3; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"WM_KEYDOWN 65", "WM_SYSKEYDOWN 18", "WM_SYSKEYDOWN 70"}));
}

// A key let go while the focus was on no window of the program (the window it went down in
// gone, the next not yet focused) is not taken as held once the focus comes back: a long
// piece of work asking whether Escape is down would otherwise stop at once.
TEST_F(GtkHostTest, AKeyLetGoWhileTheFocusWasElsewhereIsNotHeldAfter) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const Hwnd form = MakeTestForm(*ws);
  const Window onScreen = Shown(form);
  ASSERT_NE(onScreen, 0u);
  ASSERT_TRUE(RunOracle({"xdotool", "windowfocus", "--sync", std::to_string(onScreen), "keydown", "Escape"}));
  ASSERT_TRUE(PumpUntil(*ws, *host, [&] { return ws->GetAsyncKeyState(VK_ESCAPE) < 0; }));
  XSetInputFocus(peer, None, RevertToNone, CurrentTime);
  XSync(peer, False);
  ASSERT_TRUE(RunOracle({"xdotool", "keyup", "Escape"}));  // to no window
  ASSERT_TRUE(RunOracle({"xdotool", "windowfocus", "--sync", std::to_string(onScreen)}));
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return ws->GetAsyncKeyState(VK_ESCAPE) >= 0; }));
}

// A program busy between the two clicks of a double click still sees them close together:
// a message's time is when its click was made, not when it was handled.
TEST_F(GtkHostTest, AClickKeepsItsOwnTimeWhenItIsHandledLate) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const Hwnd form = MakeTestForm(*ws);
  ASSERT_NE(Shown(form), 0u);
  std::vector<std::uint32_t> ticks;
  WndProc previous = ws->SetWindowProc(form, nullptr);
  ws->SetWindowProc(form, [&](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == WM_LBUTTONDOWN) {
      ticks.push_back(w.GetMessageTime());
      if (ticks.size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // busy
    }
    return w.CallWindowProc(previous, h, m, wp, lp);
  });
  const Point at = ws->ClientToScreen(form, {30, 12});
  // The second click comes while the first one's handler is still busy.
  auto clicks = std::async(std::launch::async, [&] {
    // From elsewhere first: a pointer already there would leave --sync waiting for a move.
    return RunOracle({"xdotool", "mousemove", std::to_string(at.x + 200), std::to_string(at.y + 200), "sleep", "0.1",
                      "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click",
                      "--repeat", "2", "--delay", "150", "1"});
  });
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return ticks.size() >= 2; }));
  ASSERT_TRUE(clicks.get().has_value());
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_LT(ticks[1] - ticks[0], 20u);  // a double click's time (ticks of 17 ms)
}

// A size grip in a resizable top-level window hands the drag to the window manager: the
// pointer pressed on it, carried and let go makes the window larger by the movement, the
// layer hearing the new size from the display; the button is up again afterwards.
TEST_F(GtkHostTest, AGripPressedHandsTheResizeToTheWindowManager) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  CControls controls(*ws, *host);
  const Hwnd form = MakeTestForm(*ws);
  ws->SetStyle(form, ws->GetStyle(form) | WS_THICKFRAME);
  const Rect client = ws->GetClientRect(form);
  const Hwnd grip = controls.Create("SCROLLBAR", "", SBS_SIZEGRIP, {client.right - 16, client.bottom - 16, client.right, client.bottom}, form, 1);
  const Window window = Shown(form);
  ASSERT_NE(window, 0u);
  PumpUntil(*ws, *host, [&] { return ws->GetWindowRect(form) == OnScreen(peer, window); });
  const Rect before = ws->GetClientRect(form);
  const Point press = ws->ClientToScreen(grip, {8, 8});
  // While the layer sizes a window the pointer's input reaches no window; the window
  // manager's resize gives the grip the release where the press was.
  std::vector<std::string> seen;
  RecordMessages(*ws, grip, [](std::uint32_t m, WParam, LParam lp) -> std::string {
    if (m != WM_LBUTTONDOWN && m != WM_LBUTTONUP) return "";
    return WindowMessageName(m) + " " + std::to_string(XFromLParam(lp)) + "," + std::to_string(YFromLParam(lp));
  }, seen);
  // The program takes the press while the pointer is carried on, as a user's would be.
  auto drag = std::async(std::launch::async, [&] {
    return RunOracle({"xdotool", "mousemove", "--sync", std::to_string(press.x), std::to_string(press.y), "mousedown",
                      "1", "sleep", "0.5", "mousemove", std::to_string(press.x + 40), std::to_string(press.y + 20), "sleep",
                      "0.2", "mousemove", std::to_string(press.x + 80), std::to_string(press.y + 50), "sleep", "0.3",
                      "mouseup", "1"});
  });
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return ws->GetClientRect(form).Height() >= before.Height() + 50; }));
  ASSERT_TRUE(drag.get().has_value());
  // The last sizes the display reports settle.
  const Rect grown = OnScreen(peer, window);
  PumpUntil(*ws, *host, [&] { return ws->GetWindowRect(form) == grown; });
  EXPECT_EQ(ws->GetClientRect(form).Width(), before.Width() + 80);
  EXPECT_EQ(ws->GetClientRect(form).Height(), before.Height() + 50);
  EXPECT_FALSE(ws->SizeDragging());
  EXPECT_EQ(seen, (std::vector<std::string>{"WM_LBUTTONDOWN 8,8", "WM_LBUTTONUP 8,8"}))
      << "the window manager sized it, not the layer";
  EXPECT_EQ(ws->GetKeyState(VK_LBUTTON) & 0x8000, 0) << "the button is up again";
}

// The close box of the window manager (WM_DELETE_WINDOW) reaches the window as the system
// menu's Close, whose default closes it.
TEST_F(GtkHostTest, CloseBoxClosesTheWindow) {
  const Hwnd form = MakeTestForm(*ws);
  const Window window = Shown(form);
  ASSERT_NE(window, 0u);
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = window;
  m.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
  m.format = 32;
  m.data.l[0] = static_cast<long>(XInternAtom(peer, "WM_DELETE_WINDOW", False));
  m.data.l[1] = CurrentTime;
  XSendEvent(peer, window, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
  XFlush(peer);
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return !ws->IsWindow(form); }));
}

// Text goes through the CLIPBOARD to another program and back (xclip is the peer).
TEST_F(GtkHostTest, ClipboardTextRoundTripsThroughXclip) {
  if (!HaveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
  ASSERT_TRUE(host->SetText("Grüße from the ledger"));
  const auto read = [&](std::vector<std::string> argv) {
    auto out = std::async(std::launch::async, [argv] { return RunOracle(argv); });
    while (out.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) host->Flush();
    return out.get();
  };
  EXPECT_EQ(read({"xclip", "-o", "-selection", "clipboard"}).value_or("(none)"), "Grüße from the ledger");
  EXPECT_EQ(read({"xclip", "-o", "-selection", "clipboard", "-t", "STRING"}).value_or(""),
            "Gr\xFC\xDF" "e from the ledger");  // Latin-1 for STRING

  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "clip.txt";
  std::ofstream(file) << "Paid ✓ 12.50";
  const Atom clipboard = XInternAtom(peer, "CLIPBOARD", False);
  const Window ours = XGetSelectionOwner(peer, clipboard);
  auto in = std::async(std::launch::async, [&] {
    return RunOracle({"xclip", "-quiet", "-loops", "2", "-selection", "clipboard", "-i", file.string()});
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (XGetSelectionOwner(peer, clipboard) == ours && std::chrono::steady_clock::now() < end) host->Flush();
  host->Flush();
  // xclip answers a file list's request with its text, typed as text: that is no file list.
  EXPECT_FALSE(host->GetData(kFileListClipFormat).has_value());
  EXPECT_EQ(host->GetText().value_or("(none)"), "Paid ✓ 12.50");
  in.wait();
  std::filesystem::remove(file);
}

// HTML put on the clipboard reaches another program as "text/html", and as plain text.
TEST_F(GtkHostTest, ClipboardHTMLReachesOtherProgramsAsTextHtml) {
  if (!HaveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
  PutClipboardHTML(*host, "<b>Paid</b> 12.50");
  for (const char* type : {"text/html", "UTF8_STRING"}) {
    auto out = std::async(std::launch::async, [type] {
      return RunOracle({"xclip", "-o", "-selection", "clipboard", "-t", type});
    });
    while (out.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) host->Flush();
    EXPECT_EQ(out.get().value_or("(none)"), "<b>Paid</b> 12.50") << type;
  }
}

// A file dropped by XDND (another client acting as the file manager) reaches the drop target
// registered on the window under the pointer, as a local path.
TEST_F(GtkHostTest, XdndDropReachesTheDropTarget) {
  const Hwnd form = MakeTestForm(*ws);
  const Window window = Shown(form);
  ASSERT_NE(window, 0u);
  CDragDrop drops(*ws);
  RecordingTarget target;
  ASSERT_TRUE(drops.RegisterDragDrop(form, &target));
  host->SetDropTargets(&drops);
  const Point at = ws->ClientToScreen(form, {50, 40});

  std::atomic<int> finished{-1};
  std::thread source([&] {
    finished = XdndDrop(CTestDisplay::Name(), window, at.x, at.y,
                        "# dragged\r\nfile:///tmp/Bank%20statement.csv\r\nhttp://example.com/x\r\n");
  });
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return finished >= 0; }));
  source.join();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(target.entered.files, (std::vector<std::string>{"/tmp/Bank statement.csv"}));
  EXPECT_EQ(target.dropped, (std::vector<std::string>{"/tmp/Bank statement.csv"}));
  EXPECT_EQ(target.events, (std::vector<std::string>{"enter 50,40", "drop 50,40"}));
  host->SetDropTargets(nullptr);
  drops.RevokeDragDrop(form);
}

// Typing through the input method: a dead key and a letter make one composed character in
// the focused edit field, and Ctrl+V pastes what another program (xclip) holds on the
// CLIPBOARD. The keys come from xdotool, as a user's would.
TEST_F(GtkHostTest, EditFieldsTakeComposedCharactersAndPasteFromAnotherProgram) {
  if (!HaveTool("xdotool") || !HaveTool("xclip")) GTEST_SKIP() << "xdotool or xclip is not installed";
  CControls controls(*ws, *host);
  const Hwnd form = MakeTestForm(*ws, &controls);
  const Window window = Shown(form);
  ASSERT_NE(window, 0u);
  const Hwnd edit = ws->GetFocus();
  ASSERT_EQ(ws->GetClassName(edit), "EDIT");
  ws->SendMessage(edit, EM_SETSEL, 0, -1);

  // The display's keyboard gets a dead acute on a spare key code, as a European layout has.
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(peer, &first, &last);
  KeySym* map = XGetKeyboardMapping(peer, static_cast<KeyCode>(first), last - first + 1, &perCode);
  int spare = 0;
  for (int code = last; code >= first && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - first) * perCode + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  ASSERT_NE(spare, 0);
  KeySym dead = XK_dead_acute;
  XChangeKeyboardMapping(peer, spare, 1, &dead, 1);
  XSync(peer, False);
  host->Flush();

  ASSERT_TRUE(RunOracle({"xdotool", "key", "dead_acute", "e", "dead_acute", "a", "space"}));
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return ws->GetWindowText(edit) == "éá "; })) << ws->GetWindowText(edit);

  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "paste.txt";
  std::ofstream(file) << "Grüße ✓";
  const Atom clipboard = XInternAtom(peer, "CLIPBOARD", False);
  const Window before = XGetSelectionOwner(peer, clipboard);
  auto in = std::async(std::launch::async, [&] {
    return RunOracle({"xclip", "-quiet", "-loops", "1", "-selection", "clipboard", "-i", file.string()});
  });
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return XGetSelectionOwner(peer, clipboard) != before; }));
  ASSERT_TRUE(RunOracle({"xdotool", "key", "ctrl+v"}));
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return ws->GetWindowText(edit) == "éá Grüße ✓"; })) << ws->GetWindowText(edit);
  in.wait();
  std::filesystem::remove(file);

  KeySym none = NoSymbol;
  XChangeKeyboardMapping(peer, spare, 1, &none, 1);
  XSync(peer, False);
  ws->DestroyWindow(form);
}

// An X error no trap of GDK's holds (a request on a window that does not exist, as a window
// gone between a listing and a question about it) is logged and passed over: GDK's own
// handler would end the process. The host goes on serving its windows.
TEST_F(GtkHostTest, AnXErrorIsPassedOverAndTheHostGoesOn) {
  const Hwnd form = MakeTestForm(*ws);
  ASSERT_NE(Shown(form), 0u);
  Display* own = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const int before = CGtkHost::ErrorsPassedOver();
  XMapWindow(own, 0x3FFFFFF0);  // no such window: BadWindow
  XSync(own, False);
  EXPECT_EQ(CGtkHost::ErrorsPassedOver(), before + 1);
  ws->SetWindowText(form, "Still here");
  EXPECT_TRUE(PumpUntil(*ws, *host, [&] { return TitleOfWindow(peer, host->XWindowOf(form)) == "Still here"; }));
}
