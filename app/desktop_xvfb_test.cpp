// The built program on a managed desktop (Xvfb with openbox), as a user meets it: every menu
// of the frame's bar opens under its title by a click and by Alt and its letter, and closes
// again, without the program ending; a modal dialog opened from the maximised frame lies on
// the screen and takes the keys; the window manager's close (Alt+F4) ends the program with
// status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <string>
#include <vector>

#include "platform/window/menus.h"
#include "platform/window/mnemonics.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// The pop-up that shows after the action and was not there before it; 0 when none did.
Window PopupAfter(Display* d, const std::function<bool()>& action) {
  const std::vector<Window> before = ShownPopUps(d);
  if (!action()) return 0;
  Window found = 0;
  Within(std::chrono::seconds(10), [&] {
    for (Window w : ShownPopUps(d))
      if (std::find(before.begin(), before.end(), w) == before.end()) found = w;
    return found != 0;
  });
  return found;
}

bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

bool Shown(Display* d, Window window) {
  const std::vector<Window> popups = ShownPopUps(d);
  return std::find(popups.begin(), popups.end(), window) != popups.end();
}

}  // namespace

// Each menu of the bar, by a click on its title and by Alt and its letter (a letter two
// titles share opens the first): its pop-up shows under the title (where the twin has the
// title) and Escape closes it; the program goes on and leaves from File > Exit with status 0.
TEST(DesktopOnDisplayTest, EveryMenuOfTheBarOpensByAClickAndByItsKeyWithoutEndingTheProgram) {
  BV_REQUIRE_X_DISPLAY();
  if (!CTestDisplay::Managed()) GTEST_SKIP() << "no window manager holds the display (openbox is missing)";
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CMenus& menus = both.layer->Menus();
  const Hwnd twinFrame = both.twin->Frame();
  const Hmenu bar = menus.GetMenu(twinFrame);
  const int count = menus.GetMenuItemCount(bar);
  ASSERT_GE(count, 8);
  for (int i = 0; i < count; ++i) {
    const std::string title = StripMnemonic(menus.GetMenuString(bar, static_cast<std::uint32_t>(i), MF_BYPOSITION));
    const Rect item = menus.GetMenuItemRect(twinFrame, i);  // the twin's frame lies where the display's does
    const auto underTheTitle = [&](Window popup) {
      const Rect r = ScreenRectOf(both.display, popup);
      return std::abs(r.left - item.left) <= 2 && std::abs(r.top - item.bottom) <= 2;
    };
    ASSERT_TRUE(ParkPointer(both));
    const Window clicked = PopupAfter(both.display, [&] {
      return XdoTool({"mousemove", "--sync", std::to_string((item.left + item.right) / 2),
                      std::to_string((item.top + item.bottom) / 2), "click", "1"});
    });
    ASSERT_NE(clicked, 0u) << title << ": a click on the title opened no menu";
    EXPECT_TRUE(underTheTitle(clicked)) << title << ": the menu is not under its title";
    if (i == 0) KeepPicture(DefaultRootWindow(both.display), "desktop-file-menu");
    ASSERT_TRUE(XdoTool({"key", "Escape"}));
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !Shown(both.display, clicked); }))
        << title << ": Escape left the menu open";

    const int letter = MnemonicKey(menus.GetMenuString(bar, static_cast<std::uint32_t>(i), MF_BYPOSITION));
    ASSERT_NE(letter, 0) << title << " has no key";
    // A letter two titles share opens the first of them.
    int first = 0;
    while (MnemonicKey(menus.GetMenuString(bar, static_cast<std::uint32_t>(first), MF_BYPOSITION)) != letter) ++first;
    if (first != i) continue;
    ASSERT_TRUE(ParkPointer(both));
    const Window keyed = PopupAfter(both.display, [&] {
      return XdoTool({"key", std::string("alt+") + static_cast<char>(std::tolower(letter))});
    });
    ASSERT_NE(keyed, 0u) << title << ": Alt+" << static_cast<char>(letter) << " opened no menu";
    EXPECT_TRUE(underTheTitle(keyed)) << title << ": the menu is not under its title";
    ASSERT_TRUE(XdoTool({"key", "Escape"}));
    EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !Shown(both.display, keyed); }))
        << title << ": Escape left the menu open";
    ASSERT_TRUE(Running(both.running.pid)) << "the program ended after the " << title << " menu";
  }
  ExitSampleAndTwin(both);
}

using DesktopProgramTest = ProgramOnDisplayTest;

// The frame maximised by the window manager: the report's settings dialog opened from the
// Reports menu lies inside the screen and takes the keys (Return prints to the preview).
TEST_F(DesktopProgramTest, AModalDialogOfTheMaximisedFrameLiesOnTheScreenAndTakesTheKeys) {
  if (!CTestDisplay::Managed()) GTEST_SKIP() << "no window manager holds the display (openbox is missing)";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // Maximised as the window manager's title bar does it (_NET_WM_STATE).
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = frame;
  m.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  m.format = 32;
  m.data.l[0] = 1;  // add
  m.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  m.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  m.data.l[3] = 1;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             reinterpret_cast<XEvent*>(&m));
  XFlush(display);
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return ScreenRectOf(display, frame).Width() >= screenWidth - 8; }))
      << "the frame was not maximised";
  WaitUntilDrawn(frame);

  const std::string title = "Settings for \"Duvi Balance Sheet\"";
  Window dialog = 0;
  for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
    Keys({"alt+r", "Down", "Down", "Down", "Return"});
    Within(std::chrono::seconds(10), [&] { return (dialog = FindByTitle(display, title)) != 0; });
  }
  ASSERT_NE(dialog, 0u) << "the settings dialog did not show";
  WaitUntilDrawn(dialog);
  KeepPicture(DefaultRootWindow(display), "desktop-maximised-dialog");
  const Rect placed = ScreenRectOf(display, dialog);
  EXPECT_GE(placed.left, 0);
  EXPECT_GE(placed.top, 0);
  EXPECT_LE(placed.right, screenWidth);
  EXPECT_LE(placed.bottom, screenHeight);
  const Rect owner = ScreenRectOf(display, frame);
  EXPECT_LE(std::abs((placed.left + placed.right) - (owner.left + owner.right)), 4) << "not centred over the frame";
  // Print One: the report runs under its Spooling window, which has the keys until the
  // preview opens over the Navigator's list of panels; File > Exit waits for the preview.
  EXPECT_TRUE(ChangesAfter(
      frame, [] { return XdoTool({"key", "--clearmodifiers", "Return"}); }, {10, 120, 200, 600}, 20000))
      << "the preview did not open";
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, title) == 0; }))
      << "the dialog did not take Return";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
}

// The window manager's close (Alt+F4 in openbox, as its close button) ends the program
// cleanly, with status 0.
TEST_F(DesktopProgramTest, TheWindowManagersCloseEndsTheProgramWithStatusZero) {
  if (!CTestDisplay::Managed()) GTEST_SKIP() << "no window manager holds the display (openbox is missing)";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+F4"});
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
  ExpectCleanDiagnose(data + "/Duvi Widgets Zint.brantovale");
}
