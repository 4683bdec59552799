// What the benches of the Transactions list window share: the generated book of transactions
// (bench_support::WorkSize, 100,000 by default) loaded once into a document and into SQLite,
// the layer and main frame the window opens in, the window's opening, SQLite's answer to the
// same sorted page (LIMIT and OFFSET, its columns read), and the medians of each measure with
// their ratio (list / SQLite) printed after the runs.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "bench/bench_support.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "script/parser.h"
#include "selection/selection_engine.h"
#include "selection/selection_fixture_test_util.h"

namespace list_window_bench {

constexpr std::int32_t kTransactionsCommand = 2007;
constexpr int kPages = 20;

struct Run {
  std::unique_ptr<selection_fixture::LoadedBook> book;
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
  // Milliseconds by "<measure>/list" and "<measure>/SQLite".
  std::map<std::string, std::vector<double>> times;
};

inline Run& TheRun() {
  static Run run;
  return run;
}

inline double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Loads the book (outside the timings) into the private root's temporary folder and makes
// the main frame on layer.
inline void Load(const std::string& root, std::unique_ptr<CWindowLayer> layer) {
  if (!gNameTable) MakeParser();
  InstallSelectionEngine();
  Run& run = TheRun();
  run.book = std::make_unique<selection_fixture::LoadedBook>(
      root + "/TMPDIR/books.brantovale", bench_support::WorkSize(), 2048,
      selection_fixture::SqliteSetUp{root + "/TMPDIR/books.sqlite", 16 * 1024});
  run.layer = std::move(layer);
  run.frame = std::make_unique<CMainFrame>(*run.layer);
}

inline void Unload() {
  Run& run = TheRun();
  run.frame.reset();
  run.layer.reset();
  run.book.reset();
}

// The Transactions list window, opened as its menu command opens it; null when it did not.
inline CTabbedFileList* OpenWindow() {
  auto* window = new CTabbedFileList(*FindListWindowKind(kTransactionsCommand));
  if (!window->InitForm(FindListWindowKind(kTransactionsCommand)->form, nullptr, nullptr)) return nullptr;
  TheRun().layer->Windows().RunUntilIdle();
  return window;
}

// SQLite's page: the same sort, the page's rows read with their listed columns.
inline void SqlitePage(sqlite3_stmt* statement, int offset, int rows) {
  sqlite3_reset(statement);
  sqlite3_bind_int(statement, 1, rows);
  sqlite3_bind_int(statement, 2, offset);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
  }
}

// measure "first paint": the first page; otherwise kPages pages, timed a page.
inline void BM_SQLite(benchmark::State& state, const char* measure) {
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

inline void RegisterSqlite(const char* measure) {
  benchmark::RegisterBenchmark((std::string("SQLite/") + measure).c_str(), BM_SQLite, measure)
      ->Unit(benchmark::kMillisecond);
}

inline void PrintRatios(const char* host) {
  std::printf("\n%-14s %14s %14s %8s   (%zu transactions, %s)\n", "measure", "list ms", "SQLite ms", "ratio",
              TheRun().book->book.size(), host);
  for (const char* measure : {"first paint", "per page"}) {
    const double a = bench_support::Median(TheRun().times[std::string(measure) + "/list"]);
    const double b = bench_support::Median(TheRun().times[std::string(measure) + "/SQLite"]);
    std::printf("%-14s %14.3f %14.3f %8.2f\n", measure, a, b, b > 0 ? a / b : 0.0);
  }
}

}  // namespace list_window_bench
