// The Transactions list window on the desktop host (GTK under Xvfb with openbox, the display
// tests' own) against SQLite 3 answering the same pages: time to first paint (the window
// opened in the main frame until its first page is on the screen) and Page Down (the list's
// own command, as the headless bench gives it) until the next page is drawn on the screen:
// the layer's paint, the present, GTK's draw of the changed rectangle and the X server
// synced. Each page is timed alone: the median, the worst and the pages over the goal of
// 50 ms are printed after the runs. The book has BV_BENCH_RECORDS transactions (10,000 by
// default, `make bench-long` 100,000); BV_BENCH_ROUNDS runs of 20 pages (3 by default).
#include <algorithm>
#include <thread>

#include "bench/list_window_bench.h"
#include "platform/window/gtk_host.h"
#include "platform/window/x11_test_display.h"

// Xlib last: its macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace {

using namespace list_window_bench;

constexpr double kGoalMs = 50;

CGtkHost& Host() { return *TheRun().layer->Desktop(); }

// Runs the layer until done() holds; false after five seconds.
template <class Done>
bool PumpUntil(Done done) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (bench_support::Seconds(start) > 5) return false;
    TheRun().layer->Windows().RunUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

// Whether the frame is viewable on the display (the window manager has shown it).
bool FrameShown(Display* peer) {
  const unsigned long window = Host().XWindowOf(TheRun().frame->Frame());
  XWindowAttributes a;
  return window != 0 && XGetWindowAttributes(peer, window, &a) && a.map_state == IsViewable;
}

void BM_DesktopFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CTabbedFileList* window = OpenWindow();
    if (!window) return bench_support::Wrong(state, "the list window did not open");
    Host().Flush();
    TheRun().times["first paint/list"].push_back(Milliseconds(start));
    window->Close(false);
    TheRun().layer->Windows().RunUntilIdle();
    Host().Flush();
  }
}

void BM_DesktopPage(benchmark::State& state) {
  CTabbedFileList* window = OpenWindow();
  if (!window) return bench_support::Wrong(state, "the list window did not open");
  Host().Flush();
  CRecordList& list = *window->frameOwner->list;
  std::vector<double>& pages = TheRun().times["page/list"];
  for (auto _ : state) {
    list.ScrollTo(0);
    TheRun().layer->Windows().RunUntilIdle();
    Host().Flush();
    double sum = 0;
    for (int page = 0; page < kPages; ++page) {
      const std::uint64_t before = list.rowsLoaded;
      const auto start = std::chrono::steady_clock::now();
      list.PageDown();
      if (!PumpUntil([&] { return list.rowsLoaded != before; }))
        return bench_support::Wrong(state, "Page Down did not move the list");
      Host().Flush();
      pages.push_back(Milliseconds(start));
      sum += pages.back();
    }
    TheRun().times["per page/list"].push_back(sum / kPages);
  }
  window->Close(false);
  TheRun().layer->Windows().RunUntilIdle();
}

void PrintPages() {
  std::vector<double>& pages = TheRun().times["page/list"];
  if (pages.empty()) return;
  const auto over = [&](double ms) { return std::count_if(pages.begin(), pages.end(), [ms](double p) { return p > ms; }); };
  std::printf("pages (each timed alone): median %.1f ms, worst %.1f ms, over %.0f ms: %td of %zu, over 100 ms: %td; "
              "goal %.0f ms: %s\n",
              bench_support::Median(pages), *std::max_element(pages.begin(), pages.end()), kGoalMs, over(kGoalMs),
              pages.size(), over(100), kGoalMs, over(kGoalMs) == 0 ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The display first: it sets DISPLAY for the layer.
  if (CTestDisplay::Name().empty() || !CTestDisplay::Managed()) {
    std::printf("no X display with openbox could be started: nothing measured\n");
    return 0;
  }
  if (!std::getenv("BV_BENCH_RECORDS")) setenv("BV_BENCH_RECORDS", "10000", 1);
  std::unique_ptr<CWindowLayer> layer = CWindowLayer::Open(true);
  if (!layer->OnDisplay()) {
    std::printf("the desktop host did not open on %s\n", CTestDisplay::Name().c_str());
    return 1;
  }
  Load(folders.Root(), std::move(layer));
  Display* peer = XOpenDisplay(CTestDisplay::Name().c_str());
  if (!peer || !PumpUntil([&] { return FrameShown(peer); })) {
    std::printf("the main frame did not show\n");
    return 1;
  }
  Host().Flush();
  const int rounds = bench_support::CountFromEnvironment("BV_BENCH_ROUNDS", 3);
  benchmark::RegisterBenchmark("desktop list/first paint", BM_DesktopFirstPaint)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(rounds * 3)
      ->UseRealTime();
  RegisterSqlite("first paint");
  benchmark::RegisterBenchmark("desktop list/per page", BM_DesktopPage)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(rounds)
      ->UseRealTime();
  RegisterSqlite("per page");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios("desktop host under Xvfb");
  PrintPages();
  XCloseDisplay(peer);
  Unload();
  return bench_support::WrongRun() ? 1 : 0;
}
