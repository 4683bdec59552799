// The windowed start of the built program: on a display it opens its frame, titled
// "Brantovale Zint" for the display's window list, and ends cleanly when the frame is
// closed (the close box runs Exit); without a display it says so and ends with the usage
// status.
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/window/x11_test_display.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace {

std::string ProgramPath() {
  std::error_code ignored;
  return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "brantovale").string();
}

// Starts the program with DISPLAY set as given (unset when empty).
pid_t Start(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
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

}  // namespace

TEST(MainFrameTest, WithoutADisplayTheWindowedStartEndsWithTheUsageStatus) {
  const pid_t pid = Start("");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 2);
}

TEST(MainFrameTest, OnADisplayTheFrameOpensAndClosesCleanly) {
  if (CTestDisplay::Name().empty()) GTEST_SKIP() << "no X server could be started or opened";
  Display* d = XOpenDisplay(CTestDisplay::Name().c_str());
  ASSERT_NE(d, nullptr);
  const pid_t pid = Start(CTestDisplay::Name());
  ASSERT_GT(pid, 0);
  // The frame: a mapped top-level window of the frame's size.
  Window frame = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!frame && std::chrono::steady_clock::now() < end) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      char* name = nullptr;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && XFetchName(d, children[i], &name) &&
          name && std::string(name) == kFrameTitle)
        frame = children[i];
      if (name) XFree(name);
    }
    if (children) XFree(children);
    if (!frame) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(frame, 0u) << "the frame did not appear";
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = frame;
  m.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  m.format = 32;
  m.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, frame, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
  XFlush(d);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  XCloseDisplay(d);
}
