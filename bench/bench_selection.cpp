// Local selections against SQLite 3: field searches (a key equality and range, a scan of a
// field without a key, a contains pattern, a detail-line field selecting transactions),
// searches by expression, by an indexed field's search text and by relation path, and sorts of one and three levels, over the
// same generated book of 100,000 transactions and their lines in a real-schema document and
// in an SQLite database file with the same indexes. Both sides get the same 16 MiB cache
// and hold their file exclusively; SQLite's statements are prepared once per measure. Each
// query runs through both, one after the other; the median wall-clock time per run of each
// and their ratio (selection / SQLite; above 1 means the selection is slower) are printed
// after the runs, with the medians of the processor time the measuring thread spent in
// each run (which the machine's load moves less) and their ratio. The files live in a private temporary folder removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "selection/search_expression.h"
#include "selection/selection_engine.h"
#include "selection/selection_fixture_test_util.h"

namespace {

using namespace selection_fixture;

// BV_BENCH_RECORDS makes a short run (the test suite uses one as a smoke test).
int TransactionCount() {
  const char* text = std::getenv("BV_BENCH_RECORDS");
  const int count = text ? std::atoi(text) : 0;
  return count >= 1000 ? count : 100000;
}

constexpr std::uint32_t kCacheLines = 2048;  // 8 KiB lines: 16 MiB
constexpr int kCacheKiB = 16 * 1024;

std::unique_ptr<LoadedBook>& BookHolder() {
  static std::unique_ptr<LoadedBook> book;
  return book;
}

LoadedBook& Book() { return *BookHolder(); }

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The wall-clock and processor milliseconds of every run of each measure and engine.
struct Runs {
  std::vector<double> wall;
  std::vector<double> processor;
};
std::map<std::string, std::map<std::string, Runs>>& Results() {
  static std::map<std::string, std::map<std::string, Runs>> results;
  return results;
}

// The processor time of the calling thread, in milliseconds.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Times one run on both clocks.
class RunTimer {
 public:
  RunTimer() : mWall(std::chrono::steady_clock::now()), mProcessor(ThreadMilliseconds()) {}
  void Stop(Runs& runs) const {
    runs.wall.push_back(Milliseconds(std::chrono::steady_clock::now() - mWall));
    runs.processor.push_back(ThreadMilliseconds() - mProcessor);
  }

 private:
  std::chrono::steady_clock::time_point mWall;
  double mProcessor;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}


// One query: how the selection runs it and the same query in SQL.
struct Query {
  const char* measure;
  void (*run)(CSelection& selection);
  std::string sql;
};

std::vector<unsigned char> TextValue(std::int16_t table, std::int16_t field, const std::string& text) {
  std::vector<unsigned char> value(std::size_t(std::max<int>(Field(table, field).length, 256)), 0);
  PutText(value.data(), text);
  return value;
}

using namespace TransactionFields;

// The OurRef of the book's middle transaction, which few others share.
std::string SoughtReference() { return Book().book[Book().book.size() / 2].ourRef; }
const std::string& IndexedSearchText() {
  static const std::string text = "OurRef = \"" + SoughtReference() + "\"";
  return text;
}

const std::vector<Query>& Queries() {
  static const std::vector<Query> queries = {
    {"key equality", [](CSelection& s) { s.SearchField(0, NameCode, 258, TextValue(5, NameCode, "duvi3").data(), nullptr); },
     "SELECT slot FROM trans WHERE namecode = 'duvi3' ORDER BY slot"},
    {"key range",
     [](CSelection& s) { s.Search(0, TransDate, 262, MakeDate(1, 1, 2022), MakeDate(31, 3, 2022)); },
     "SELECT slot FROM trans WHERE transdate BETWEEN " + std::to_string(MakeDate(1, 1, 2022)) + " AND " +
         std::to_string(MakeDate(31, 3, 2022)) + " ORDER BY slot"},
    {"scan money",
     [](CSelection& s) {
       unsigned char value[6];
       PutMoney(value, 900000);
       s.SearchField(0, Gross, 257, value, nullptr);
     },
     "SELECT slot FROM trans WHERE gross > 900000 ORDER BY slot"},
    {"contains pattern", [](CSelection& s) { s.SearchField(0, TheirRef, 258, TextValue(5, TheirRef, "@ab@").data(), nullptr); },
     "SELECT slot FROM trans WHERE theirref LIKE '%ab%' ORDER BY slot"},
    {"detail line field",
     [](CSelection& s) {
       const std::int32_t account = std::int32_t(kSubTableFieldBit | (std::uint32_t(kDetailTable) << 16) | DetailFields::Account);
       s.SearchField(0, account, 258, TextValue(6, DetailFields::Account, "ar1148").data(), nullptr);
     },
     "SELECT slot FROM trans WHERE EXISTS(SELECT 1 FROM detail WHERE detail.parentseq = trans.seq AND"
     " detail.account = 'ar1148') ORDER BY slot"},
    // The search replaces the selection's records: it selects every record itself first.
    {"expression search",
     [](CSelection& s) { RunSearchExpression("TheirRef > \"C\" and Gross < 100 or Hold", &s, false, true, nullptr, false); },
     "SELECT slot FROM trans WHERE theirref > 'C' and gross < 10000 or hold ORDER BY slot"},
    // A search text of an indexed field's equality, as the shell's export, a script or a
    // list runs it, then its records listed in order as the export walks them: answered
    // from the key, its time grows with the table's size as the key's depth does.
    {"indexed search text",
     [](CSelection& s) {
       RunSearchExpression(IndexedSearchText().c_str(), &s, false, true, nullptr, false);
       s.Tabularise();
     },
     "SELECT slot FROM trans WHERE ourref = '" + SoughtReference() + "' ORDER BY slot"},
    {"relation path",
     [](CSelection& s) { RunSearchExpression("[Detail:Detail.Account=\"AR@\"][Transaction]", &s, false, true, nullptr, false); },
     "SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq WHERE d.account LIKE 'ar%' ORDER BY t.slot"},
    {"sort one level",
     [](CSelection& s) {
       s.SelectAll();
       s.SortByField(1, int(Gross), kDirectionDescending);
     },
     "SELECT slot FROM trans ORDER BY gross DESC"},
    {"sort three levels",
     [](CSelection& s) {
       s.SelectAll();
       s.SortByField(3, int(Type), kDirectionAscending, int(NameCode), kDirectionDescending, int(TransDate),
                     kDirectionAscending);
     },
     "SELECT slot FROM trans ORDER BY type, namecode DESC, transdate"},
  };
  return queries;
}

// The records found by each engine for a query, so that a run whose answers differ fails.
std::map<std::string, std::map<std::string, std::int64_t>>& Found() {
  static std::map<std::string, std::map<std::string, std::int64_t>> found;
  return found;
}

void Finish(benchmark::State& state, const Query& query, const char* engine, const Runs& runs,
            std::int64_t found) {
  state.SetLabel(query.measure);
  state.counters["found"] = double(found);
  state.SetItemsProcessed(state.iterations() * std::int64_t(Book().book.size()));
  auto& counts = Found()[query.measure];
  counts[engine] = found;
  if (counts.size() == 2 && counts.begin()->second != counts.rbegin()->second) {
    bench_support::Wrong(state, "the two engines found different records");
  }
  Runs& all = Results()[query.measure][engine];
  all.wall.insert(all.wall.end(), runs.wall.begin(), runs.wall.end());
  all.processor.insert(all.processor.end(), runs.processor.begin(), runs.processor.end());
}

void BM_Selection(benchmark::State& state, const Query* query) {
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  Runs runs;
  std::int64_t found = 0;
  for (auto _ : state) {
    const RunTimer timer;
    query->run(*selection);
    found = selection->Count();
    timer.Stop(runs);
  }
  Finish(state, *query, "selection", runs, found);
}

void BM_SQLite(benchmark::State& state, const Query* query) {
  sqlite3* db = Book().sql.get();
  // Prepared once, as the selection's search is set up once; each run steps it again.
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, query->sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return bench_support::Wrong(state, sqlite3_errmsg(db));
  Runs runs;
  std::int64_t found = 0;
  std::vector<std::uint32_t> slots;
  for (auto _ : state) {
    const RunTimer timer;
    slots.clear();
    while (sqlite3_step(statement) == SQLITE_ROW) slots.push_back(std::uint32_t(sqlite3_column_int64(statement, 0)));
    sqlite3_reset(statement);
    found = std::int64_t(slots.size());
    timer.Stop(runs);
  }
  sqlite3_finalize(statement);
  Finish(state, *query, "SQLite", runs, found);
}

void PrintRatios() {
  std::printf("\nselection: record files with a %d MiB block cache; SQLite: a database file, cache_size %d MiB,"
              " locking_mode EXCLUSIVE\n",
              int(kCacheLines * 8 / 1024), kCacheKiB / 1024);
  std::printf("%-20s %14s %14s %8s %14s %14s %8s   (median ms per run, wall-clock then processor; %zu transactions)\n",
              "measure", "selection", "SQLite", "ratio", "selection cpu", "SQLite cpu", "ratio", Book().book.size());
  for (const auto& query : Queries()) {
    const auto& engines = Results()[query.measure];
    auto ours = engines.find("selection");
    auto peer = engines.find("SQLite");
    if (ours == engines.end() || peer == engines.end()) continue;
    const double a = Median(ours->second.wall);
    const double b = Median(peer->second.wall);
    const double c = Median(ours->second.processor);
    const double d = Median(peer->second.processor);
    std::printf("%-20s %14.3f %14.3f %8.2f %14.3f %14.3f %8.2f\n", query.measure, a, b, b > 0 ? a / b : 0.0, c, d,
                d > 0 ? c / d : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!gNameTable) MakeParser();
  InstallSelectionEngine();
  // Loaded once, outside the timings.
  BookHolder() = std::make_unique<LoadedBook>(folders.Root() + "/TMPDIR/books.brantovale", TransactionCount(),
                                              kCacheLines,
                                              SqliteSetUp{folders.Root() + "/TMPDIR/books.sqlite", kCacheKiB});
  // Each query through both engines, one after the other.
  for (const Query& query : Queries()) {
    benchmark::RegisterBenchmark((std::string("selection/") + query.measure).c_str(), BM_Selection, &query)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("SQLite/") + query.measure).c_str(), BM_SQLite, &query)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  BookHolder().reset();
  return bench_support::WrongRun() ? 1 : 0;
}
