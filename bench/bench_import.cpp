// Importing names from a tab-separated file (BV_BENCH_RECORDS lines, 100,000 by default)
// through the shared import operation (the check pass, then the import pass into a new
// document, each run on a fresh document), beside the sqlite3 shell importing the same
// file into an in-memory table (`.mode tabs`, `.import`): the parse-and-insert floor.
// Ratio = lines/s of ours / lines/s of sqlite3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/composition_root.h"
#include "bench/bench_shell.h"
#include "bench/bench_support.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "foundation/associative_list.h"
#include "import/api_import.h"
#include "import/import_map.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "shell/command_line_app.h"
#include "shell/launch_options.h"

namespace {

using bench_support::CommandLineOpen;
using bench_support::Folder;

// Built on the first call and kept for the whole process, so both benchmarks note into the table
// that main hands over for printing.
bench_support::RatioTable& Table() {
  static bench_support::RatioTable table("ours", "sqlite3");
  return table;
}

// The names file (made once) and a map file that names its columns.
const std::string& NamesFile() {
  static const std::string path = [] {
    const std::string file = Folder() + "/names.tsv";
    std::ofstream out(file, std::ios::binary);
    out << "Code\tName\tPhone\tAddress1\tCreditLimit\n";
    for (int i = 0; i < bench_support::WorkSize(); ++i)
      out << "C" << 100000 + i << "\tCustomer " << i << " Ltd\t09 555 " << 1000 + i % 9000 << "\t" << i
          << " Main Street\t" << i % 5000 << "\n";
    return file;
  }();
  return path;
}

const std::string& MapFile() {
  static const std::string path = [] {
    CMapList map;
    map.table = kNameTable;
    map.format = kFormatTabsWithNames;
    for (std::int16_t field : {4, 5, 16, 8, 38}) map.entries.push_back({kNameTable, field, 0, kMapFromColumn, 0, {}});
    const std::string file = Folder() + "/names.impo";
    // The result is kept in the static, so a failed write is not tried again by later calls.
    return WriteImportMap(map, file) == noErr ? file : std::string();
  }();
  return path;
}

void ImportNames(benchmark::State& state) {
  const int lines = bench_support::WorkSize();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The number gives each pass of the loop its own document. It restarts at 0 when the library
    // calls this function again, which works because the document is removed at the end of a pass.
    const std::string document = Folder() + "/Import" + std::to_string(round++) + ".brantovale";
    if (!NewDocument(document.c_str(), CommandLineOpen()).opened) return bench_support::Wrong(state, "no document");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    std::string output;
    const std::string error = APIImport("", NamesFile(), MapFile(), output, AssociativeList());
    const double seconds = bench_support::Seconds(start);
    state.PauseTiming();
    // Selecting the whole table makes the count an exact check: the new document must hold one
    // name for each line, no fewer and no more.
    CSelection* names = TableSelection(kNameTable);
    names->SelectAll();
    const bool complete = error.empty() && names->Count() == lines;
    // The count is taken before this, while the document is open, and the outcome is reported
    // after the file is gone, so a failed import leaves no document behind.
    CloseDocument(false);
    std::remove(document.c_str());
    state.ResumeTiming();
    if (!complete) return bench_support::Wrong(state, ("import failed: " + error).c_str());
    Table().NoteOurs("names imported/s", lines / seconds);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * lines);
}

void SqliteImport(benchmark::State& state) {
  const int lines = bench_support::WorkSize();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The tabs mode must be set before the import, or the lines are not split at tabs. Table t
    // does not exist yet, so sqlite3 creates it and takes the column names from the first line,
    // which leaves exactly the counted lines as rows.
    if (!bench_support::RunTool({"sqlite3", ":memory:", "-cmd", ".mode tabs", ".import " + NamesFile() + " t"}))
      return state.SkipWithError("sqlite3 is not installed");
    Table().NotePeer("names imported/s", lines / bench_support::Seconds(start));
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * lines);
}

// Real time for both, since the peer works in a child process whose processor time is not counted
// in this one.
BENCHMARK(ImportNames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SqliteImport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunInWindowlessShell(argc, argv, Folder(), Table(), "lines per second, check and import passes",
                                             [] {});
}
