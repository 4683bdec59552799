// Record files against SQLite 3: inserts, keyed lookups, ordered scans, key-changing
// updates and deletes per second, and the file size per 100,000 records, over the same
// table (an indexed long, text, date and money field, a colour and a note) and the same
// work. SQLite runs in WAL mode with synchronous=NORMAL and one transaction per batch of
// 1,000 changes; the record file writes through its block cache with no journal (the
// session journal comes later), so both leave durability to their flush. Ratios are
// printed after the runs (record file / SQLite; above 1 means the record file is faster
// or, for the size, larger).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "storage/record_file.h"
#include "storage/record_file_test_util.h"

namespace {

// BV_BENCH_RECORDS makes a short run (the test suite uses one as a smoke test).
int RecordCountFromEnvironment() {
  const char* text = std::getenv("BV_BENCH_RECORDS");
  int count = text ? std::atoi(text) : 0;
  return count >= 1000 ? count : 100000;
}

const int kRecords = RecordCountFromEnvironment();
constexpr int kBatch = 1000;
const int kUpdates = kRecords / 5;

using record_test::Thing;

std::string ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/bench-records-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Record i of the work: unique numbers in a shuffled order.
Thing MakeThing(int i, int number) {
  Thing thing;
  thing.number = number;
  thing.name = "Customer " + std::to_string(number % 50000);
  thing.when = MakeDate(1 + i % 28, 1 + i % 12, 2000 + i % 30);
  thing.cents = std::int64_t(i % 100000) * 37 - 1000000;
  thing.colour = std::int16_t(i % 8);
  thing.notes = "delivered to the side door, call first " + std::to_string(i);
  return thing;
}

std::vector<int> ShuffledNumbers() {
  std::vector<int> numbers(kRecords);
  for (int i = 0; i < kRecords; ++i) numbers[i] = i;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  return numbers;
}

std::uint64_t FileBytes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
}

// ---- The two engines behind one interface ----

class RecordFileEngine {
 public:
  static constexpr const char* kName = "record file";

  void Create() {
    mFolder = ScratchFolder();
    mDb = std::make_unique<TestDatabase>(mFolder + "/books.brantovale", 2048);
    if (mDb->Create() != noErr) std::abort();
    mAddresses.clear();
  }
  void Destroy() {
    mDb.reset();
    std::filesystem::remove_all(mFolder);
  }
  void Begin() {}
  void Commit() {}
  void Insert(const Thing& thing) {
    std::vector<unsigned char> data = record_test::ThingData(thing);
    Things()->Write(data.data(), kWriteAllocate, false, 0, 0);
    mAddresses.push_back(Things()->CurrentRecordAddress());
  }
  bool Lookup(int number) {
    unsigned char value[4];
    WriteLittle32(value, std::uint32_t(number));
    std::uint32_t address = 0;
    Things()->Key(kNumberKey)->Lookup(value, &address);
    if (address == 0) return false;
    Things()->SetCurrentSlot(address);
    return Things()->ReadRecord(mData.data()) == 0;
  }
  int Scan() {
    int count = 0;
    std::uint32_t address = 0;
    CKey* key = Things()->Key(kNumberKey);
    for (key->First(&address); address != 0; key->Next(&address)) {
      Things()->SetCurrentSlot(address);
      count += Things()->ReadRecord(mData.data()) == 0;
    }
    return count;
  }
  void Update(int i, const Thing& thing) {
    std::vector<unsigned char> data = record_test::ThingData(thing);
    Things()->SetCurrentSlot(mAddresses[i]);
    Things()->Write(data.data(), kWriteOrdinary, false, 0, 0);
  }
  void Delete(int i) {
    Things()->SetCurrentSlot(mAddresses[i]);
    Things()->Delete();
  }
  std::uint64_t Flush() {
    mDb->Flush();
    return FileBytes(mDb->workingPath);
  }

 private:
  static constexpr std::int16_t kNumberKey = 1;
  CLFile* Things() { return mDb->Table(test_schema::kThings); }

  std::string mFolder;
  std::unique_ptr<TestDatabase> mDb;
  std::vector<std::uint32_t> mAddresses;
  std::vector<unsigned char> mData = std::vector<unsigned char>(2048);
};

class SQLiteEngine {
 public:
  static constexpr const char* kName = "SQLite";

  void Create() {
    mFolder = ScratchFolder();
    mPath = mFolder + "/books.sqlite";
    if (sqlite3_open(mPath.c_str(), &mDb) != SQLITE_OK) std::abort();
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec(
        "CREATE TABLE things(seq INTEGER PRIMARY KEY, modified INTEGER, number INTEGER, name TEXT COLLATE NOCASE,"
        " whenDate INTEGER, amount INTEGER, colour INTEGER, notes TEXT)");
    Exec("CREATE INDEX thingsNumber ON things(number)");
    Exec("CREATE INDEX thingsName ON things(name)");
    Exec("CREATE INDEX thingsWhen ON things(whenDate)");
    Exec("CREATE INDEX thingsAmount ON things(amount)");
    mInsert = Prepare(
        "INSERT INTO things(seq, modified, number, name, whenDate, amount, colour, notes)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    mLookup = Prepare("SELECT * FROM things WHERE number = ?");
    mScan = Prepare("SELECT * FROM things ORDER BY number");
    mUpdate = Prepare(
        "UPDATE things SET modified = ?, number = ?, name = ?, whenDate = ?, amount = ?, colour = ?,"
        " notes = ? WHERE seq = ?");
    mDelete = Prepare("DELETE FROM things WHERE seq = ?");
    mNext = 0;
  }
  void Destroy() {
    for (sqlite3_stmt* statement : {mInsert, mLookup, mScan, mUpdate, mDelete}) sqlite3_finalize(statement);
    sqlite3_close(mDb);
    mDb = nullptr;
    std::filesystem::remove_all(mFolder);
  }
  void Begin() { Exec("BEGIN"); }
  void Commit() { Exec("COMMIT"); }
  void Insert(const Thing& thing) {
    sqlite3_bind_int64(mInsert, 1, ++mNext);
    BindThing(mInsert, 2, thing);
    Step(mInsert);
  }
  bool Lookup(int number) {
    sqlite3_bind_int(mLookup, 1, number);
    bool found = sqlite3_step(mLookup) == SQLITE_ROW;
    if (found) ReadRow(mLookup);
    sqlite3_reset(mLookup);
    return found;
  }
  int Scan() {
    int count = 0;
    while (sqlite3_step(mScan) == SQLITE_ROW) {
      ReadRow(mScan);
      ++count;
    }
    sqlite3_reset(mScan);
    return count;
  }
  void Update(int i, const Thing& thing) {
    BindThing(mUpdate, 1, thing);
    sqlite3_bind_int64(mUpdate, 8, i + 1);
    Step(mUpdate);
  }
  void Delete(int i) {
    sqlite3_bind_int64(mDelete, 1, i + 1);
    Step(mDelete);
  }
  std::uint64_t Flush() {
    Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return FileBytes(mPath) + FileBytes(mPath + "-wal");
  }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(mDb));
      std::abort();
    }
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(mDb, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
    return statement;
  }
  void Step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) std::abort();
    sqlite3_reset(statement);
  }
  static void BindThing(sqlite3_stmt* statement, int first, const Thing& thing) {
    sqlite3_bind_int64(statement, first, DateTimeNow());
    sqlite3_bind_int(statement, first + 1, thing.number);
    sqlite3_bind_text(statement, first + 2, thing.name.c_str(), int(thing.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, first + 3, thing.when);
    sqlite3_bind_int64(statement, first + 4, thing.cents);
    sqlite3_bind_int(statement, first + 5, thing.colour);
    sqlite3_bind_text(statement, first + 6, thing.notes.c_str(), int(thing.notes.size()), SQLITE_TRANSIENT);
  }
  // Reads every column, as the record file's read unpacks every field.
  static void ReadRow(sqlite3_stmt* statement) {
    for (int column = 0; column < 8; ++column) {
      if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
        benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
      }
    }
  }

  std::string mFolder;
  std::string mPath;
  sqlite3* mDb = nullptr;
  sqlite3_stmt* mInsert = nullptr;
  sqlite3_stmt* mLookup = nullptr;
  sqlite3_stmt* mScan = nullptr;
  sqlite3_stmt* mUpdate = nullptr;
  sqlite3_stmt* mDelete = nullptr;
  std::int64_t mNext = 0;
};

// ---- Results for the ratio table ----

// Operations (or bytes) per second of each engine by measure, best run kept.
std::map<std::string, std::map<std::string, double>>& Results() {
  static std::map<std::string, std::map<std::string, double>> results;
  return results;
}

void Note(const std::string& measure, const char* engine, double value, bool keepHighest = true) {
  double& slot = Results()[measure][engine];
  if (slot == 0 || (keepHighest ? value > slot : value < slot)) slot = value;
}

// Runs work(i) for n items in batches of kBatch, one transaction each.
template <class Engine, class Work>
void Batched(Engine& engine, int n, Work work) {
  for (int start = 0; start < n; start += kBatch) {
    engine.Begin();
    for (int i = start; i < std::min(n, start + kBatch); ++i) work(i);
    engine.Commit();
  }
}

template <class Engine>
void Fill(Engine& engine) {
  static const std::vector<int> numbers = ShuffledNumbers();
  Batched(engine, kRecords, [&](int i) { engine.Insert(MakeThing(i, numbers[i])); });
}

// A filled database per engine, shared by the lookup, scan and update runs.
template <class Engine>
std::unique_ptr<Engine>& FilledSlot() {
  static std::unique_ptr<Engine> engine;
  return engine;
}
template <class Engine>
Engine& Filled() {
  std::unique_ptr<Engine>& engine = FilledSlot<Engine>();
  if (!engine) {
    engine = std::make_unique<Engine>();
    engine->Create();
    Fill(*engine);
    engine->Flush();
  }
  return *engine;
}
template <class Engine>
void ReleaseFilled() {
  if (FilledSlot<Engine>()) FilledSlot<Engine>()->Destroy();
  FilledSlot<Engine>().reset();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <class Engine>
void BM_Insert(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) {
    state.PauseTiming();
    engine.Create();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    Fill(engine);
    const std::uint64_t bytes = engine.Flush();
    Note("inserts/s", Engine::kName, kRecords / Seconds(start));
    Note("bytes per 100,000 records", Engine::kName, double(bytes) * 100000 / kRecords, false);
    state.counters["bytes_per_100k"] = double(bytes) * 100000 / kRecords;
    state.PauseTiming();
    engine.Destroy();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <class Engine>
void BM_Lookup(benchmark::State& state) {
  Engine& engine = Filled<Engine>();
  std::mt19937 random(11);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (int i = 0; i < kRecords; ++i) found += engine.Lookup(int(random() % kRecords));
    if (found != kRecords) state.SkipWithError("a lookup missed");
    Note("keyed lookups/s", Engine::kName, kRecords / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <class Engine>
void BM_Scan(benchmark::State& state) {
  Engine& engine = Filled<Engine>();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (engine.Scan() != kRecords) state.SkipWithError("the scan missed records");
    Note("ordered scan records/s", Engine::kName, kRecords / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Updates that change the Number and Name keys; each run gives new unique numbers.
template <class Engine>
void BM_Update(benchmark::State& state) {
  Engine& engine = Filled<Engine>();
  static int generation = 0;
  std::mt19937 random(13);
  for (auto _ : state) {
    ++generation;
    auto start = std::chrono::steady_clock::now();
    Batched(engine, kUpdates, [&](int i) {
      const int record = int(random() % kRecords);
      engine.Update(record, MakeThing(record, generation * kRecords * 2 + kRecords + i));
    });
    Note("key-changing updates/s", Engine::kName, kUpdates / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kUpdates);
}

template <class Engine>
void BM_Delete(benchmark::State& state) {
  Engine engine;
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(17));
  for (auto _ : state) {
    state.PauseTiming();
    engine.Create();
    Fill(engine);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    Batched(engine, kRecords, [&](int i) { engine.Delete(order[i]); });
    engine.Flush();
    Note("deletes/s", Engine::kName, kRecords / Seconds(start));
    state.PauseTiming();
    engine.Destroy();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

#define BV_BENCH_BOTH(name, iterations)                                                              \
  BENCHMARK_TEMPLATE(name, RecordFileEngine)->Unit(benchmark::kMillisecond)->Iterations(iterations); \
  BENCHMARK_TEMPLATE(name, SQLiteEngine)->Unit(benchmark::kMillisecond)->Iterations(iterations)

BV_BENCH_BOTH(BM_Insert, 2);
BV_BENCH_BOTH(BM_Lookup, 3);
BV_BENCH_BOTH(BM_Scan, 3);
BV_BENCH_BOTH(BM_Update, 3);
BV_BENCH_BOTH(BM_Delete, 2);

void PrintRatios() {
  std::printf("\n%-28s %16s %16s %8s\n", "measure", RecordFileEngine::kName, SQLiteEngine::kName, "ratio");
  for (const auto& [measure, engines] : Results()) {
    auto ours = engines.find(RecordFileEngine::kName);
    auto peer = engines.find(SQLiteEngine::kName);
    if (ours == engines.end() || peer == engines.end() || peer->second == 0) continue;
    std::printf("%-28s %16.0f %16.0f %8.2f\n", measure.c_str(), ours->second, peer->second,
                ours->second / peer->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseFilled<RecordFileEngine>();
  ReleaseFilled<SQLiteEngine>();
  PrintRatios();
  return 0;
}
