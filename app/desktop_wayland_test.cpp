// The built program on Wayland: weston's headless back end (its pixman renderer, so that
// weston-screenshooter can read the screen back) is the compositor, GDK_BACKEND=wayland and no
// X display, a private session bus for the program's automation. The program starts on the
// sample with -W, its frame shows; the Names list opens (the automation's link [ ]lina, as
// the Navigator's link opens it: weston's headless back end has no keyboard or pointer to
// drive it by) and shows in the frame; Quit ends the program with status 0. Skips with a
// message where weston, dbus-daemon or gdbus is missing or weston cannot start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/testing/private_bus.h"
#include "platform/testing/run_tool.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "platform/testing/program_on_display.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

// Sets environment variables for the scope; the former values come back at its end.
class StEnvironment {
 public:
  StEnvironment(std::vector<std::pair<std::string, std::string>> values) {
    for (auto& [name, value] : values) {
      const char* before = std::getenv(name.c_str());
      mSaved.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~StEnvironment() {
    for (auto& [name, value] : mSaved) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// Starts the arguments in the folder with standard output and error on /dev/null.
pid_t SpawnIn(const std::string& folder, std::vector<std::string> arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

// weston on its headless back end, in a runtime folder of its own, stopped at the end.
struct CWeston {
  std::string runtime, socket;
  pid_t pid = 0;
  ~CWeston() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!runtime.empty()) fs::remove_all(runtime, ignored);
  }
  bool Start() {
    runtime = FreshHome();
    chmod(runtime.c_str(), 0700);
    socket = "bv-weston-" + std::to_string(getpid());
    StEnvironment environment({{"XDG_RUNTIME_DIR", runtime}});
    pid = SpawnIn(runtime, {"weston", "--backend=headless-backend.so", "--socket=" + socket, "--no-config",
                            "--width=1280", "--height=1024", "--use-pixman", "--debug"});
    return pid > 0 && Within(std::chrono::seconds(20), [&] { return fs::exists(runtime + "/" + socket); });
  }
  // The screen as weston-screenshooter reads it back; null when it did not.
  std::unique_ptr<ImageSurface> Screenshot() {
    const std::string folder = FreshHome();
    StEnvironment environment({{"XDG_RUNTIME_DIR", runtime}, {"WAYLAND_DISPLAY", socket}});
    const pid_t shooter = SpawnIn(folder, {"weston-screenshooter"});
    if (WaitFor(shooter, std::chrono::seconds(20)) != 0) return nullptr;
    std::unique_ptr<ImageSurface> picture;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      picture = DecodeImage(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return picture;
  }
};

// gdbus's answer to a call of the program's automation object; empty when the call failed.
std::optional<std::string> Automation(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"gdbus", "call", "--session", "--dest", "Brantovale.Application", "--object-path",
                                "/Brantovale/Application", "--timeout", "60"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunOracle(argv);
}

}  // namespace

TEST(DesktopOnWaylandTest, TheProgramStartsOnWestonOpensTheNamesListAndQuits) {
  for (const char* tool : {"weston", "weston-screenshooter", "dbus-daemon", "gdbus"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  CWeston weston;
  if (!weston.Start()) GTEST_SKIP() << "weston's headless back end did not start";
  CPrivateBus bus("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(bus.Start()) << "the session bus did not start";

  const std::string home = FreshHome();
  CRunningProgram program;
  {
    // No X display: GTK can only open weston's.
    StEnvironment environment(
        {{"XDG_RUNTIME_DIR", weston.runtime}, {"WAYLAND_DISPLAY", weston.socket}, {"GDK_BACKEND", "wayland"}});
    program.pid = Start(ProgramPath(), "", home, {"-W"});
  }
  ASSERT_GT(program.pid, 0);
  // The automation is served by a windowed run on a display only.
  ASSERT_TRUE(Within(std::chrono::seconds(60), [] {
    return Automation({"--method", "org.freedesktop.DBus.Properties.Get", "Brantovale.Application", "version"})
        .has_value();
  })) << "the windowed program did not start on Wayland";

  // The Names list's link, until the frame shows the list (the sample may still be opening).
  std::unique_ptr<ImageSurface> before, after;
  const Rect desktop{200, 200, 900, 700};  // inside the frame, where the list opens
  bool opened = false;
  for (int attempt = 0; attempt < 6 && !opened; ++attempt) {
    before = weston.Screenshot();
    ASSERT_TRUE(before) << "weston-screenshooter read nothing";
    ASSERT_TRUE(Automation({"--method", "Brantovale.Application.Evaluate", "[<'[]lina'>]"}).has_value());
    // Changed, and drawn: two pictures a moment apart agree.
    opened = Within(std::chrono::seconds(15), [&] {
      std::unique_ptr<ImageSurface> now = weston.Screenshot();
      const bool settled = now && after && now->Width() == after->Width() && now->Height() == after->Height() &&
                           Differing(*now, *after, desktop) == 0;
      after = std::move(now);
      return settled && after->Width() == before->Width() && Differing(*before, *after, desktop) > 20000;
    });
  }
  EXPECT_TRUE(opened) << "the Names list did not show";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"); keep && after)
    std::ofstream(std::string(keep) + "/wayland-names.png", std::ios::binary) << after->EncodePNG();

  EXPECT_TRUE(Automation({"--method", "Brantovale.Application.Quit", "[]"}).has_value());
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
}
