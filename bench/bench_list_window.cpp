// The Transactions list window over a generated book of 100,000 transactions against
// SQLite 3 answering the same pages: time to first paint (the window opened on the headless
// host, its selection sorted by its first column and the first page drawn) and time per page
// (Page Down and the next page drawn), beside the count of records the list read to draw
// them, which stays at the rows shown whatever the size of the book. SQLite runs the same
// sorted query for the same page (LIMIT and OFFSET). The median wall-clock time per run of
// each and their ratio (list / SQLite) are printed after the runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "bench/bench_support.h"
#include "lists/rec_list.h"
#include "lists/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "script/parser.h"
#include "selection/selection_engine.h"
#include "selection/selection_fixture_test_util.h"

namespace {

using namespace selection_fixture;

constexpr std::int32_t kTransactionsCommand = 2007;
constexpr int kPages = 20;

struct Run {
  std::unique_ptr<LoadedBook> book;
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
  std::map<std::string, std::vector<double>> times;
};

Run& TheRun() {
  static Run run;
  return run;
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

CTabbedFileList* OpenWindow() {
  auto* window = new CTabbedFileList(*FindListWindowKind(kTransactionsCommand));
  if (!window->InitForm(FindListWindowKind(kTransactionsCommand)->form, nullptr, nullptr)) return nullptr;
  TheRun().layer->Windows().RunUntilIdle();
  return window;
}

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

// SQLite's page: the same sort, the page's rows read with their listed columns.
void SqlitePage(sqlite3_stmt* statement, int offset, int rows) {
  sqlite3_reset(statement);
  sqlite3_bind_int(statement, 1, rows);
  sqlite3_bind_int(statement, 2, offset);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
  }
}

void BM_SQLite(benchmark::State& state, const char* measure) {
  sqlite3* db = TheRun().book->sql.get();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT type, ourref, transdate, namecode, theirref, gross FROM trans ORDER BY type "
                         "LIMIT ? OFFSET ?",
                         -1, &statement, nullptr) != SQLITE_OK)
    return bench_support::Wrong(state, sqlite3_errmsg(db));
  const int rows = 25;
  const bool firstPaint = std::string(measure) == "first paint";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (firstPaint) {
      SqlitePage(statement, 0, rows);
      TheRun().times["first paint/SQLite"].push_back(Milliseconds(start));
    } else {
      for (int page = 1; page <= kPages; ++page) SqlitePage(statement, page * rows, rows);
      TheRun().times["per page/SQLite"].push_back(Milliseconds(start) / kPages);
    }
  }
  sqlite3_finalize(statement);
}

void PrintRatios() {
  std::printf("\n%-14s %14s %14s %8s   (%zu transactions)\n", "measure", "list ms", "SQLite ms", "ratio",
              TheRun().book->book.size());
  for (const char* measure : {"first paint", "per page"}) {
    const double a = Median(TheRun().times[std::string(measure) + "/list"]);
    const double b = Median(TheRun().times[std::string(measure) + "/SQLite"]);
    std::printf("%-14s %14.3f %14.3f %8.2f\n", measure, a, b, b > 0 ? a / b : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!gNameTable) MakeParser();
  InstallSelectionEngine();
  Run& run = TheRun();
  // Loaded once, outside the timings.
  run.book = std::make_unique<LoadedBook>(folders.Root() + "/TMPDIR/books.brantovale", bench_support::WorkSize(), 2048,
                                          SqliteSetUp{folders.Root() + "/TMPDIR/books.sqlite", 16 * 1024});
  run.layer = CWindowLayer::OpenHeadless({});
  run.frame = std::make_unique<CMainFrame>(*run.layer);
  benchmark::RegisterBenchmark("list/first paint", BM_ListFirstPaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SQLite/first paint", BM_SQLite, "first paint")->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("list/per page", BM_ListPage)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SQLite/per page", BM_SQLite, "per page")->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  run.frame.reset();
  run.layer.reset();
  run.book.reset();
  return bench_support::WrongRun() ? 1 : 0;
}
