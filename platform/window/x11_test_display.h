// Test support for the desktop host: an X display with a window manager for the tests of one
// program. It starts its own Xvfb (1280 x 1024, 24 bits, 96 dpi) and openbox on it, and waits
// until the window manager holds the screen (it owns the WM_S0 selection and names itself on
// the root window), so that windows are decorated, placed and focused as on a user's desktop.
// Without Xvfb it uses $DISPLAY; tests skip with a message when neither gives a display, and
// display tests that need the manager say so when openbox is missing. The servers it started
// are stopped when the program ends (not when a process forked from it ends: a test's child
// that leaves by exit() runs the same destructor). $DISPLAY is set to the display, for peers like xclip.
// BV_TEST_WINDOW_MANAGER names another manager to start in openbox's place (icewm, say), so
// that the same tests show the program under it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

class CTestDisplay {
 public:
  // The display name, or empty when no X server can be had.
  static const std::string& Name() { return Instance().mName; }
  // Whether a window manager holds the display.
  static bool Managed() { return Instance().mManaged; }

 private:
  static CTestDisplay& Instance() {
    static CTestDisplay display;
    return display;
  }

  CTestDisplay() {
    XInitThreads();  // peers in tests talk X from their own threads, on their own connections
    if (StartXvfb()) {
      StartWindowManager();
      return;
    }
    const char* existing = std::getenv("DISPLAY");
    if (existing && *existing && Usable(existing)) {
      mName = existing;
      mManaged = HasWindowManager(mName);
    }
  }
  ~CTestDisplay() {
    if (getpid() != mStarter) return;
    Stop(mManager);
    Stop(mServer);
  }

  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
  }

  static bool Usable(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    if (!d) return false;
    XCloseDisplay(d);
    return true;
  }

  // The window manager's marks: the WM_S0 selection owned, and _NET_SUPPORTING_WM_CHECK on
  // the root naming a window that names itself (the manager has finished starting).
  static bool HasWindowManager(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    if (!d) return false;
    bool managed = XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False)) != None;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const auto checkWindow = [&](Window on) -> Window {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      Window found = 0;
      if (XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
              Success &&
          data && count == 1)
        found = *reinterpret_cast<Window*>(data);
      if (data) XFree(data);
      return found;
    };
    const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window named = checkWindow(DefaultRootWindow(d));
    managed = managed && named != 0 && checkWindow(named) == named;
    XSync(d, False);
    XSetErrorHandler(before);
    XCloseDisplay(d);
    return managed;
  }

  static pid_t Spawn(const char* const* argv, posix_spawn_file_actions_t* actions) {
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], actions, nullptr, const_cast<char**>(argv), environ) == 0 ? pid : 0;
  }

  bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-dpi", "96",
                          "-nolisten", "tcp", "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Nothing of the test's output: a server outliving a killed test would hold ctest's pipe
    // open and keep the whole run waiting.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    mServer = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (mServer > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (mServer <= 0) return false;
    if (number.empty() || !Usable(":" + number)) {
      Stop(mServer);
      return false;
    }
    mName = ":" + number;
    setenv("DISPLAY", mName.c_str(), 1);
    return true;
  }

  // openbox with the distribution's configuration, as a user has it, or the manager
  // BV_TEST_WINDOW_MANAGER names; a display without it stays unmanaged.
  void StartWindowManager() {
    const char* chosen = std::getenv("BV_TEST_WINDOW_MANAGER");
    const char* openbox[] = {"openbox", "--sm-disable", nullptr};
    const char* other[] = {chosen, nullptr};
    const char** argv = chosen && *chosen ? other : openbox;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    mManager = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (mManager <= 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      if (HasWindowManager(mName)) {
        mManaged = true;
        return;
      }
      if (waitpid(mManager, nullptr, WNOHANG) == mManager) {
        mManager = 0;  // it ended on its own
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop(mManager);
  }

  std::string mName;
  pid_t mServer = 0;
  pid_t mManager = 0;
  pid_t mStarter = getpid();
  bool mManaged = false;
};

// Skips the test when there is no X display.
#define BV_REQUIRE_X_DISPLAY()                                                              \
  do {                                                                                      \
    if (CTestDisplay::Name().empty()) GTEST_SKIP() << "no X server could be started or opened"; \
  } while (0)
