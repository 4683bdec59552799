// Local selections against SQLite 3: field searches (a key equality and range, a scan of a
// field without a key, a contains pattern, a detail-line field selecting transactions),
// searches by expression and by relation path, and sorts of one and three levels, over the same generated book of 100,000 transactions and
// their lines in a real-schema document and in an in-memory SQLite database with the same
// indexes. Each measure runs the same query through both; the times and their ratios
// (selection / SQLite; above 1 means the selection is slower) are printed after the runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

LoadedBook& Book() {
  static std::unique_ptr<LoadedBook> book = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp ? tmp : "/tmp") + "/bench-selection-XXXXXX";
    if (!mkdtemp(folder.data())) std::abort();
    if (!gNameTable) MakeParser();
    return std::make_unique<LoadedBook>(folder + "/books.brantovale", TransactionCount());
  }();
  return *book;
}

// Mean milliseconds per run of each measure and engine.
std::map<std::string, std::map<std::string, double>>& Results() {
  static std::map<std::string, std::map<std::string, double>> results;
  return results;
}

void Note(benchmark::State& state, const std::string& measure, const char* engine, double milliseconds) {
  Results()[measure][engine] = milliseconds / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * std::int64_t(Book().book.size()));
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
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
     "SELECT slot FROM trans WHERE instr(lower(theirref), 'ab') > 0 ORDER BY slot"},
    {"detail line field",
     [](CSelection& s) {
       const std::int32_t account = std::int32_t(kSubTableFieldBit | (std::uint32_t(kDetailTable) << 16) | DetailFields::Account);
       s.SearchField(0, account, 258, TextValue(6, DetailFields::Account, "ar1148").data(), nullptr);
     },
     "SELECT slot FROM trans WHERE EXISTS(SELECT 1 FROM detail WHERE detail.parentseq = trans.seq AND"
     " detail.account = 'ar1148') ORDER BY slot"},
    {"expression search",
     [](CSelection& s) {
       s.SelectAll();
       RunSearchExpression("TheirRef > \"C\" and Gross < 100 or Hold", &s, false, true, nullptr, false);
     },
     "SELECT slot FROM trans WHERE theirref > 'C' and gross < 10000 or hold ORDER BY slot"},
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

void BM_Selection(benchmark::State& state) {
  const Query& query = Queries()[std::size_t(state.range(0))];
  CSelection* selection = NewSelection(kTransactionTable);
  double total = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    query.run(*selection);
    found = selection->Count();
    total += Milliseconds(std::chrono::steady_clock::now() - start);
  }
  selection->Dispose();
  state.SetLabel(query.measure);
  state.counters["found"] = double(found);
  Note(state, query.measure, "selection", total);
}

void BM_SQLite(benchmark::State& state) {
  const Query& query = Queries()[std::size_t(state.range(0))];
  sqlite3* db = Book().sql.get();
  double total = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    found = std::int64_t(QuerySlots(db, query.sql).size());
    total += Milliseconds(std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(query.measure);
  state.counters["found"] = double(found);
  Note(state, query.measure, "SQLite", total);
}

void AllQueries(benchmark::internal::Benchmark* bench) {
  for (int i = 0; i < int(Queries().size()); ++i) bench->Arg(i);
  bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Selection)->Apply(AllQueries);
BENCHMARK(BM_SQLite)->Apply(AllQueries);

void PrintRatios() {
  std::printf("\n%-20s %14s %14s %8s   (ms per run; %zu transactions)\n", "measure", "selection", "SQLite", "ratio",
              Book().book.size());
  for (const auto& [measure, engines] : Results()) {
    auto ours = engines.find("selection");
    auto peer = engines.find("SQLite");
    if (ours == engines.end() || peer == engines.end() || peer->second == 0) continue;
    std::printf("%-20s %14.3f %14.3f %8.2f\n", measure.c_str(), ours->second, peer->second, ours->second / peer->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  InstallSelectionEngine();
  Book();  // loaded once, outside the timings
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
