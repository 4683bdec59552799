// Test support for the X11 host: an X display for the tests of one program. It starts its
// own Xvfb (1280 x 1024, 24 bits, 96 dpi) when the program is installed, else uses
// $DISPLAY; tests skip with a message when neither gives a display. The server it started
// is stopped when the program ends. $DISPLAY is set to the display, for peers like xclip.
#pragma once

#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

class CTestDisplay {
 public:
  // The display name, or empty when no X server can be had.
  static const std::string& Name() {
    static CTestDisplay display;
    return display.mName;
  }

 private:
  CTestDisplay() {
    XInitThreads();  // peers in tests talk X from their own threads, on their own connections
    if (StartXvfb()) return;
    const char* existing = std::getenv("DISPLAY");
    if (existing && *existing && Usable(existing)) mName = existing;
  }
  ~CTestDisplay() {
    if (mServer <= 0) return;
    kill(mServer, SIGTERM);
    waitpid(mServer, nullptr, 0);
  }

  static bool Usable(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    if (!d) return false;
    XCloseDisplay(d);
    return true;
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
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    const int spawned = posix_spawnp(&mServer, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (spawned != 0) {
      mServer = 0;
      return false;
    }
    if (number.empty() || !Usable(":" + number)) {
      kill(mServer, SIGTERM);
      waitpid(mServer, nullptr, 0);
      mServer = 0;
      return false;
    }
    mName = ":" + number;
    setenv("DISPLAY", mName.c_str(), 1);
    return true;
  }

  std::string mName;
  pid_t mServer = 0;
};

// Skips the test when there is no X display.
#define BV_REQUIRE_X_DISPLAY()                                                              \
  do {                                                                                      \
    if (CTestDisplay::Name().empty()) GTEST_SKIP() << "no X server could be started or opened"; \
  } while (0)
