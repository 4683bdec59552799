// Window start-up: the windowed program started with no document (a fresh HOME each run, so
// a first run's preferences) until its frame "Brantovale Zint" is mapped and viewable on an
// X display managed by openbox (Xvfb, from the display tests' support), against xmessage, the
// X desktop's smallest window program, until its window is. The program is then ended. The
// median wall-clock time of each and their ratio (ours / xmessage) are printed after the
// runs; the target is 300 ms for ours. BV_BENCH_PROGRAM names another build of the program
// (to measure an older host beside this one).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "platform/window/x11_test_display.h"

namespace {

constexpr double kTargetMs = 300;

struct Figures {
  std::vector<double> ours, peer;
};

Figures& TheFigures() {
  static Figures figures;
  return figures;
}

// Whether a viewable window of that title lies below the root (clients sit in the window
// manager's frames).
bool ViewableTitled(Display* d, Window at, const std::string& title, int depth = 0) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, at, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) found = title == name;
    if (name) XFree(name);
    if (!found && depth < 2) found = ViewableTitled(d, children[i], title, depth + 1);
  }
  if (children) XFree(children);
  return found;
}

// Starts the command and answers the milliseconds until its window of that title is viewable
// (-1 when it did not show within 30 seconds); the process is killed afterwards.
double TimeToMapped(std::vector<std::string> command, const std::string& title) {
  Display* d = XOpenDisplay(CTestDisplay::Name().c_str());
  if (!d) return -1;
  const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string home = bench_support::Folder() + "/home-" + std::to_string(TheFigures().ours.size()) + "-" +
                           std::to_string(TheFigures().peer.size());
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = bench_support::Spawn(command, &actions);
  double ms = -1;
  while (pid > 0 && bench_support::Seconds(start) < 30) {
    if (ViewableTitled(d, DefaultRootWindow(d), title)) {
      ms = bench_support::Seconds(start) * 1000;
      break;
    }
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  XSetErrorHandler(before);
  XCloseDisplay(d);
  return ms;
}

std::string Program() {
  const char* other = std::getenv("BV_BENCH_PROGRAM");
  return other && *other ? other : bench_support::ProgramPath();
}

void BM_WindowStartUp(benchmark::State& state) {
  if (CTestDisplay::Name().empty() || !CTestDisplay::Managed())
    return state.SkipWithError("no X display with openbox could be started");
  for (auto _ : state) {
    const double peer = TimeToMapped({"xmessage", "-title", "Peer", "Peer"}, "Peer");
    if (peer < 0) return state.SkipWithError("xmessage did not show its window");
    TheFigures().peer.push_back(peer);
    const double ours = TimeToMapped({Program()}, "Brantovale Zint");
    if (ours < 0) return bench_support::Wrong(state, "the frame did not show");
    TheFigures().ours.push_back(ours);
  }
}

BENCHMARK(BM_WindowStartUp)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  bench_support::Folder() = folders.Root();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double ours = bench_support::Median(TheFigures().ours), peer = bench_support::Median(TheFigures().peer);
  if (ours > 0 && peer > 0)
    std::printf("\nframe mapped (median of %zu, wall clock): ours %.1f ms, xmessage %.1f ms, ratio %.2f; "
                "target %.0f ms: %s\n",
                TheFigures().ours.size(), ours, peer, ours / peer, kTargetMs, ours <= kTargetMs ? "met" : "not met");
  return bench_support::WrongRun() ? 1 : 0;
}
