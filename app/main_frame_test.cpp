// The windowed start of the built program: on a display it opens its frame, titled
// "Brantovale Zint" for the display's window list, shows what the same frame shows on the
// headless host, answers its own menus (driven with xdotool as a user would, the picture
// grabbed with ImageMagick's import) and ends cleanly through File > Exit; without a
// display it says so and ends with the usage status.
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "platform/window/window_layer.h"
#include "platform/window/x11_host.h"
#include "platform/window/x11_test_display.h"
#include "ui/form_windows/new_form_type.h"
#include "ui/framework/bartender.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace {

std::string ProgramPath() {
  std::error_code ignored;
  return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "brantovale").string();
}

// Starts the program with DISPLAY set as given (unset when empty) and a scratch HOME.
pid_t Start(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("HOME=", 0) != 0) env.emplace_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("HOME=" + std::string(testing::TempDir()));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string program = ProgramPath();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

// The exit status, or -1 when the program has not ended within the time.
int WaitFor(pid_t pid, std::chrono::seconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Polls until done() or the time is up.
template <typename Done>
bool Within(std::chrono::seconds time, Done done) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The mapped top-level X window titled so; 0 when there is none.
Window FindByTitle(Display* d, const std::string& title) {
  Window found = 0, root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    char* name = nullptr;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && XFetchName(d, children[i], &name) &&
        name && title == name)
      found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// What a user does with xdotool: keys go to the window under the pointer.
bool XdoTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunOracle(argv).has_value();
}

// The window's pixels as ImageMagick's import grabs them from the server.
std::unique_ptr<ImageSurface> Grab(Window window) {
  const std::string path = (std::filesystem::path(testing::TempDir()) / "grab.png").string();
  if (!RunOracle({"import", "-window", std::to_string(window), "png:" + path})) return nullptr;
  std::ifstream in(path, std::ios::binary);
  return DecodeImage(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// How many pixels of the area (at the same place in both pictures) differ.
int Differing(ImageSurface& a, ImageSurface& b, const Rect& area) {
  int differing = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) differing += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
  return differing;
}

// The windowed start on the headless host with the test display's monitors: the picture
// the program on the display must show.
class CHeadlessTwin {
 public:
  CHeadlessTwin() {
    std::unique_ptr<CX11Host> x11 = CX11Host::Open(CTestDisplay::Name().c_str());
    layer = CWindowLayer::OpenHeadless(x11 ? x11->Monitors() : std::vector<MonitorInfo>{});
    frame = std::make_unique<CMainFrame>(*layer);
  }
  CWindowSystem& Windows() { return layer->Windows(); }
  // A window's client area inside its own picture.
  Rect ClientInImage(Hwnd hwnd) {
    const Rect outer = Windows().GetWindowRect(hwnd);
    const Point client = Windows().ClientToScreen(hwnd, {0, 0});
    const Rect size = Windows().GetClientRect(hwnd);
    return size.Offset(client.x - outer.left, client.y - outer.top);
  }
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
};

class MainFrameOnDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    if (!HaveTool("xdotool") || !HaveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick is not installed";
    display = XOpenDisplay(CTestDisplay::Name().c_str());
    ASSERT_NE(display, nullptr);
    pid = Start(CTestDisplay::Name());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (frame = FindByTitle(display, kFrameTitle)) != 0; }))
        << "the frame did not appear";
  }
  void TearDown() override {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (display) XCloseDisplay(display);
  }

  // Waits until the area of the window on the display equals the twin's picture; the
  // count of differing pixels at the last try.
  int SettlesTo(Window window, ImageSurface& expected, const Rect& area) {
    int differing = -1;
    Within(std::chrono::seconds(10), [&] {
      std::unique_ptr<ImageSurface> shot = Grab(window);
      differing = shot ? Differing(*shot, expected, area) : -1;
      return differing == 0;
    });
    return differing;
  }

  Display* display = nullptr;
  pid_t pid = 0;
  Window frame = 0;
};

}  // namespace

TEST(MainFrameTest, WithoutADisplayTheWindowedStartEndsWithTheUsageStatus) {
  const pid_t pid = Start("");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 2);
}

// The close box of the display runs Exit.
TEST_F(MainFrameOnDisplayTest, TheCloseBoxEndsTheProgramCleanly) {
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = frame;
  m.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  m.format = 32;
  m.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, frame, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
  XFlush(display);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
}

// The frame on the display shows what the headless host draws; File > Exit highlighted
// puts its help in the status line, as the twin shows it; choosing it ends the program.
TEST_F(MainFrameOnDisplayTest, TheFrameIsDrivenFromItsMenusAndLooksAsOnTheHeadlessHost) {
  CHeadlessTwin twin;
  const Hwnd twinFrame = twin.frame->Frame();
  ImageSurface* expected = twin.Windows().GetWindowImage(twinFrame);
  ASSERT_NE(expected, nullptr);
  const Rect client = twin.ClientInImage(twinFrame);
  EXPECT_EQ(SettlesTo(frame, *expected, client), 0) << "the frame's client area differs from the headless picture";

  // File (Alt+F), then Up to the last item, Exit: the status line shows its help.
  const Rect status{client.left, client.bottom - kStatusLineHeight, client.right, client.bottom};
  ASSERT_TRUE(XdoTool({"mousemove", std::to_string(client.left + 400), std::to_string(client.top + 300)}));
  ASSERT_TRUE(XdoTool({"key", "alt+f"}));
  ASSERT_TRUE(XdoTool({"key", "Up"}));
  ShowMenuHelp(kQuitCommand, 0);
  twin.Windows().RunUntilIdle();
  expected = twin.Windows().GetWindowImage(twinFrame);
  EXPECT_EQ(SettlesTo(frame, *expected, status), 0) << "the status line does not show Exit's help";

  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  pid = 0;
}

// File > New > Custom Form... opens the New Custom Form dialog, built from its FORM; on the
// display it looks as the headless host draws it; Escape closes it and Exit ends the program.
TEST_F(MainFrameOnDisplayTest, ADialogBuiltFromItsFormOpensAndClosesFromTheMenus) {
  CHeadlessTwin twin;
  auto* expectedForm = new CNewFormType;
  ASSERT_TRUE(EnterModalState(expectedForm));
  ASSERT_TRUE(expectedForm->InitForm(kNewFormTypeForm, nullptr, nullptr));
  twin.Windows().RunUntilIdle();
  const Hwnd expectedWindow = expectedForm->window->hwnd;
  ImageSurface* expected = twin.Windows().GetWindowImage(expectedWindow);
  ASSERT_NE(expected, nullptr);
  const Rect client = twin.ClientInImage(expectedWindow);

  const Rect frameClient = twin.ClientInImage(twin.frame->Frame());
  ASSERT_TRUE(XdoTool({"mousemove", std::to_string(frameClient.left + 50), std::to_string(frameClient.top + 700)}));
  for (const char* key : {"alt+f", "n", "f"}) ASSERT_TRUE(XdoTool({"key", key}));
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(display, "New Custom Form")) != 0; }))
      << "the dialog did not open";
  EXPECT_EQ(SettlesTo(dialog, *expected, client), 0) << "the dialog differs from the headless picture";
  expectedForm->Dispose();
  ExitModalState();

  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "New Custom Form") == 0; }))
      << "Escape did not close the dialog";
  for (const char* key : {"alt+f", "Up", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  pid = 0;
}

// In the New Custom Form dialog opened from the menus, Down on the last radio button moves
// to the first, Space chooses it, and a click ticks the check box; the dialog then looks as
// the headless host draws the same choices.
TEST_F(MainFrameOnDisplayTest, TheDialogsRadioGroupAndCheckBoxAnswerTheKeysAndClicks) {
  constexpr std::int16_t kFirstType = 4, kGroupBox = 9, kLastType = 12;
  CHeadlessTwin twin;
  auto* expectedForm = new CNewFormType;
  ASSERT_TRUE(EnterModalState(expectedForm));
  ASSERT_TRUE(expectedForm->InitForm(kNewFormTypeForm, nullptr, nullptr));
  twin.Windows().RunUntilIdle();
  const Hwnd expectedWindow = expectedForm->window->hwnd;
  const Rect outer = twin.Windows().GetWindowRect(expectedWindow);
  // Where a control's point lies in the dialog's X window.
  const auto at = [&](std::int16_t item, Point p) {
    const Point screen = twin.Windows().ClientToScreen(expectedForm->GetPane(item)->hwnd, p);
    return std::vector<std::string>{std::to_string(screen.x - outer.left), std::to_string(screen.y - outer.top)};
  };
  const std::vector<std::string> lastType = at(kLastType, {6, 9}), groupBox = at(kGroupBox, {6, 9});

  const Rect frameClient = twin.ClientInImage(twin.frame->Frame());
  ASSERT_TRUE(XdoTool({"mousemove", std::to_string(frameClient.left + 50), std::to_string(frameClient.top + 700)}));
  for (const char* key : {"alt+f", "n", "f"}) ASSERT_TRUE(XdoTool({"key", key}));
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(display, "New Custom Form")) != 0; }));
  const std::string id = std::to_string(dialog);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", id, lastType[0], lastType[1], "click", "1"}));
  ASSERT_TRUE(XdoTool({"key", "Down", "space"}));
  ASSERT_TRUE(XdoTool({"mousemove", "--window", id, groupBox[0], groupBox[1], "click", "1"}));

  // The same choices on the headless host: the first type chosen, the box ticked and focused.
  dynamic_cast<CControl*>(expectedForm->GetPane(kFirstType))->SetValue(1);
  dynamic_cast<CControl*>(expectedForm->GetPane(kGroupBox))->SetValue(1);
  twin.Windows().SetFocus(expectedForm->GetPane(kGroupBox)->hwnd);
  twin.Windows().RunUntilIdle();
  ImageSurface* expected = twin.Windows().GetWindowImage(expectedWindow);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(SettlesTo(dialog, *expected, twin.ClientInImage(expectedWindow)), 0)
      << "the dialog differs from the headless picture of the same choices";
  expectedForm->Dispose();
  ExitModalState();

  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "New Custom Form") == 0; }));
  for (const char* key : {"alt+f", "Up", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  pid = 0;
}
