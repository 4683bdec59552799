// The document lifecycle against SQLite: opens per second of a document holding N Name
// records (the command-line open sequence: working copy, session journal, general data,
// table objects, periods and tax table, then the Name count read, and a close that
// discards the working copy) beside SQLite opening a database of N rows of the same names
// and reading its row count. The document is made once by the new-document sequence, its
// names added in journalled transactions of 1,000 and saved at close; the database gets
// the same rows in transactions of 1,000, with indexes on code and name. Ratios are
// printed after the runs (document / SQLite; above 1 means the document opens faster or
// holds more records per MB of file).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/composition_root.h"
#include "bench/bench_support.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "shell/command_line_app.h"
#include "shell/command_line_options.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using bench_support::Seconds;
using bench_support::Wrong;

const int kRecords = bench_support::WorkSize();
constexpr int kBatch = 1000;

// Opens per second, and records per MB of file, by measure.
bench_support::RatioTable& Results() {
  static bench_support::RatioTable table("document", "SQLite");
  return table;
}

// The private folder the document and the database are made in.
std::string& Folder() {
  static std::string folder;
  return folder;
}

// Name i of the work, the same in both (built by appending: g++ 12 warns falsely on a
// literal + a temporary string).
std::string Numbered(const char* prefix, int number, const char* suffix = "") {
  std::string text(prefix);
  text.append(std::to_string(number)).append(suffix);
  return text;
}
std::string CodeOf(int i) { return Numbered("C", 100000 + i); }
std::string NameOf(int i) { return Numbered("Customer ", i, " Ltd"); }
std::string PhoneOf(int i) { return Numbered("09 555 ", 1000 + i % 9000); }

std::uint64_t FileBytes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
}

// ---- The document ----

OpenDocumentOptions CommandLineOpen() {
  OpenDocumentOptions options;
  options.frontEnd = DocumentFrontEnd::kCommandLine;
  return options;
}

void SetText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  CToPStr(text.c_str(), bytes, 255);
  record.SetField(field, bytes);
}

std::int32_t NameCount() {
  CSelection* names = TableSelection(kNameTable);
  names->SelectAll();
  return names->Count();
}

// The document of kRecords names, made on first use; "" when it could not be made.
const std::string& DocumentPath() {
  static const std::string path = [] {
    const std::string made = Folder() + "/Names.brantovale";
    if (!NewDocument(made.c_str(), CommandLineOpen()).opened) return std::string();
    CRecord* name = TableRecord(kNameTable);
    for (int start = 0; start < kRecords; start += kBatch) {
      StSessionTransaction transaction(kTransAddRecord);
      for (int i = start; i < std::min(kRecords, start + kBatch); ++i) {
        name->Clear();
        SetText(*name, NameFields::Code, CodeOf(i));
        SetText(*name, NameFields::Name, NameOf(i));
        SetText(*name, NameFields::Phone, PhoneOf(i));
        if (name->Write() != noErr) return std::string();
      }
    }
    const bool complete = NameCount() == kRecords;
    if (!CloseDocument(true) || !complete) return std::string();
    return made;
  }();
  return path;
}

void BM_OpenDocument(benchmark::State& state) {
  const std::string& path = DocumentPath();
  if (path.empty()) {
    Wrong(state, "the document could not be made");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!OpenDocument(path.c_str(), CommandLineOpen()).opened) {
      Wrong(state, "the document did not open");
      break;
    }
    const bool complete = NameCount() == kRecords;
    if (!CloseDocument(false) || !complete) {
      Wrong(state, "the document lost names or did not close");
      break;
    }
    Results().NoteOurs("opens/s", 1 / Seconds(start));
  }
  Results().NoteOurs("records per MB of file", kRecords * 1e6 / double(FileBytes(path)));
}

// ---- SQLite ----

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The database of kRecords names, with indexes on code and name as the Name table has keys.
const std::string& DatabasePath() {
  static const std::string path = [] {
    const std::string made = Folder() + "/names.sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open(made.c_str(), &db) != SQLITE_OK) std::abort();
    Exec(db, "CREATE TABLE names(seq INTEGER PRIMARY KEY, code TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
             " phone TEXT)");
    Exec(db, "CREATE UNIQUE INDEX namesCode ON names(code)");
    Exec(db, "CREATE INDEX namesName ON names(name)");
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO names(code, name, phone) VALUES(?, ?, ?)", -1, &insert, nullptr) !=
        SQLITE_OK) {
      std::abort();
    }
    for (int start = 0; start < kRecords; start += kBatch) {
      Exec(db, "BEGIN");
      for (int i = start; i < std::min(kRecords, start + kBatch); ++i) {
        const std::string texts[] = {CodeOf(i), NameOf(i), PhoneOf(i)};
        for (int column = 0; column < 3; ++column) {
          sqlite3_bind_text(insert, column + 1, texts[column].c_str(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert);
      }
      Exec(db, "COMMIT");
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return made;
  }();
  return path;
}

std::int64_t RowCount(sqlite3* db) {
  sqlite3_stmt* count = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM names", -1, &count, nullptr) != SQLITE_OK) return -1;
  const std::int64_t rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
  sqlite3_finalize(count);
  return rows;
}

void BM_OpenSQLite(benchmark::State& state) {
  const std::string& path = DatabasePath();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      Wrong(state, "the database did not open");
      break;
    }
    const std::int64_t rows = RowCount(db);
    sqlite3_close(db);
    if (rows != kRecords) {
      Wrong(state, "the database lost rows");
      break;
    }
    Results().NotePeer("opens/s", 1 / Seconds(start));
  }
  Results().NotePeer("records per MB of file", kRecords * 1e6 / double(FileBytes(path)));
}

// Opens copy and read files: wall-clock time.
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_OpenSQLite)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  Folder() = folders.Root();
  InstallProgramServices();
  std::printf("%d records\n", kRecords);
  return bench_support::RunBenchmarks(argc, argv, Results(), "per second; records per MB", [] {
    // The command-line program's set-up: preferences, number formatter, parser.
    CommandLineOptions options;
    options.windowless = options.QuietFlag = true;
    CShellApp app(options, stdin, stdout, stderr);
    app.IApplication();
    benchmark::RunSpecifiedBenchmarks();
  });
}
