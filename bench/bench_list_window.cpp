// The Transactions list window over a generated book of 100,000 transactions on the headless
// host against SQLite 3 answering the same pages: time to first paint (the window opened, its
// selection sorted by its first column and the first page drawn) and time per page (Page Down
// and the next page drawn), beside the count of records the list read to draw them, which
// stays at the rows shown whatever the size of the book. bench_list_desktop measures the
// same on the desktop host, to the screen.
#include "bench/list_window_bench.h"

namespace {

using namespace list_window_bench;

void BM_ListFirstPaint(benchmark::State& state) {
  std::uint64_t read = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CTabbedFileList* window = OpenWindow();
    if (!window) return bench_support::Wrong(state, "the list window did not open");
    TheRun().times["first paint/list"].push_back(Milliseconds(start));
    read = window->frameOwner->list->rowsLoaded;
    window->Close(false);
    TheRun().layer->Windows().RunUntilIdle();
  }
  state.counters["records read"] = double(read);
  state.counters["records"] = double(TheRun().book->book.size());
}

void BM_ListPage(benchmark::State& state) {
  CTabbedFileList* window = OpenWindow();
  if (!window) return bench_support::Wrong(state, "the list window did not open");
  CRecordList& list = *window->frameOwner->list;
  std::uint64_t read = 0;
  for (auto _ : state) {
    list.ScrollTo(0);
    TheRun().layer->Windows().RunUntilIdle();
    const std::uint64_t before = list.rowsLoaded;
    const auto start = std::chrono::steady_clock::now();
    for (int page = 0; page < kPages; ++page) {
      list.PageDown();
      TheRun().layer->Windows().RunUntilIdle();
    }
    TheRun().times["per page/list"].push_back(Milliseconds(start) / kPages);
    read = (list.rowsLoaded - before) / kPages;
  }
  if (read > static_cast<std::uint64_t>(list.VisibleRows() + 2))
    bench_support::Wrong(state, "a page read more records than it shows");
  state.counters["records read per page"] = double(read);
  state.counters["rows per page"] = list.VisibleRows();
  window->Close(false);
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Load(folders.Root(), CWindowLayer::OpenHeadless({}));
  benchmark::RegisterBenchmark("list/first paint", BM_ListFirstPaint)->Unit(benchmark::kMillisecond);
  RegisterSqlite("first paint");
  benchmark::RegisterBenchmark("list/per page", BM_ListPage)->Unit(benchmark::kMillisecond);
  RegisterSqlite("per page");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios("headless host");
  Unload();
  return bench_support::WrongRun() ? 1 : 0;
}
