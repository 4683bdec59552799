// Record files against SQLite 3: inserts, keyed lookups, ordered scans, key-changing
// updates and deletes per second, and the file size per 100,000 records, over the same
// table (an indexed long, text, date and money field, a colour and a note) and the same
// work, with the same conditions on both sides:
// - a 16 MiB cache each (2,048 blocks of 8 KiB; SQLite cache_size=-16384; another size
//   in MiB from BV_BENCH_CACHE_MIB), SQLite in exclusive locking mode as the program
//   holds its document exclusively;
// - the same durability, in two settings: "synced", the record file with its session
//   journal and a journal sync at the end of each batch's transaction against SQLite WAL
//   with synchronous=FULL; "unsynced", neither journal nor sync against SQLite without a
//   journal (journal_mode=OFF) and synchronous=OFF. Changes run in transactions of 1,000
//   on both sides.
// Times are wall clock; each measure is run several times and the median kept. Ratios
// are printed after the runs (record file / SQLite; above 1 means the record file is
// faster or, for the size, larger). Every file is made in a private folder removed at the
// end. Beside them, the block check (a signed-byte Adler-32, which zlib's adler32 does not
// compute) against zlib's adler32 over the same 8 KiB blocks, in processor time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "storage/block_header.h"
#include "storage/key_index.h"
#include "storage/packed_record.h"
#include "storage/page_cache.h"
#include "storage/record_file.h"
#include "storage/record_file_journal.h"
#include "storage/record_file_test_util.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/transaction_kinds.h"

namespace {

const int kRecords = bench_support::WorkSize();
constexpr int kBatch = 1000;
// A fifth of the records: 100,000 records give 20,000 updates, in 20 transactions.
const int kUpdates = kRecords / 5;

using record_test::Thing;

// 16 MiB of cache on both sides, or BV_BENCH_CACHE_MIB (a cache that holds the whole file
// shows the engines' own speed apart from reads from the operating system).
const int kCacheMiB = bench_support::CountFromEnvironment("BV_BENCH_CACHE_MIB", 16);
// One MiB is 128 blocks of 8 KiB, so 16 MiB gives 2,048 blocks.
const std::uint32_t kCacheBlocks = std::uint32_t(kCacheMiB) * 128;  // of 8 KiB
// A negative cache_size is read as KiB, a positive one as pages, so the minus sign is what makes
// this the same amount of memory: 16 MiB becomes -16384.
const std::string kSQLiteCache = "PRAGMA cache_size=-" + std::to_string(kCacheMiB * 1024);

// The pattern must be a writable string, because mkdtemp puts the real name over the X characters
// in place. Each call makes a new folder, so engines alive at the same time do not share files.
std::string ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/bench-records-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// The durability settings.
enum Durability { kUnsynced, kSynced };
const char* DurabilityName(Durability durability) { return durability == kSynced ? "synced" : "unsynced"; }

// Record i of the work: unique numbers in a shuffled order.
Thing MakeThing(int i, int number) {
  // The number alone decides the name, and i decides the other fields, so giving a record a new
  // number leaves its date, amount, colour and note as they were. Days stay within 1 to 28, valid
  // in any month. Amounts run from -1,000,000 to 2,699,963 cents. With 100,000 records each name
  // occurs twice, so the name key has to hold duplicates.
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
  // The fixed seed gives the same order on each call, so both engines insert the same records in
  // the same sequence.
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  return numbers;
}

// A file that is not there counts as 0 bytes. The SQLite engine's Flush relies on this when there
// is no write-ahead log.
std::uint64_t FileBytes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
}

// ---- The two engines behind one interface ----

template <Durability kDurability>
class RecordFileEngine {
 public:
  static constexpr const char* kName = "record file";

  // May be called again after Destroy on the same object, as the insert and delete runs do; each
  // call starts with a new folder and an empty database.
  void Create() {
    mFolder = ScratchFolder();
    const std::string path = mFolder + "/books.brantovale";
    mDb = std::make_unique<TestDatabase>(path, kCacheBlocks);
    if (mDb->Create() != noErr) std::abort();
    // Positions in this list are record numbers, so addresses from an earlier database must not
    // stay in front of the new ones.
    mAddresses.clear();
    if (kDurability == kSynced) {
      // The session journal beside the document, synced at each outermost transaction end.
      DocumentFileSpec.SetPath(path.c_str());
      // The session is current just while it starts. Begin and Commit put it back around each
      // batch, because the two global pointers are shared by all engines in the process, and
      // another engine's changes must not reach this journal. Unsynced, mSession stays null, and
      // that is what the other methods test.
      mSession = new CSession();
      mSession->sessionReference = 1;
      gSession = mSession;
      if (!mSession->StartSession()) std::abort();
      gSession = nullptr;
      gRecordJournal = nullptr;
    }
  }
  // The session ends while its database is still open, and the folder goes last, when nothing
  // holds its files. Engines have no destructor that does this work, so whoever calls Create must
  // call Destroy.
  void Destroy() {
    if (mSession) {
      gSession = mSession;
      mSession->EndSession();
      gSession = nullptr;
      mSession->Dispose();
      mSession = nullptr;
    }
    // Cleared before the database closes, so that a write made while closing cannot reach the
    // session just disposed of.
    gRecordJournal = nullptr;
    mDb.reset();
    std::filesystem::remove_all(mFolder);
  }
  // The engine's journal (none unsynced) hears the batch's changes.
  void Begin() {
    // Unsynced, both pointers become null here, so no journal left by another engine takes part in
    // the batch.
    gSession = mSession;
    gRecordJournal = mSession;
    if (mSession) mReference = CSession::SessionBeginTransaction(kTransPostTransactions);
  }
  void Commit() {
    // The transaction ends while the session is still current; clearing the pointers first would
    // take the session away before its end-of-batch work.
    if (mSession) CSession::SessionEndTransaction(mReference);
    gSession = nullptr;
    gRecordJournal = nullptr;
  }
  // Record i must be the i-th insert, counted from 0, because Update and Delete find its address
  // by that position.
  void Insert(const Thing& thing) {
    std::vector<unsigned char> data = record_test::ThingData(thing);
    Things()->Write(data.data(), kWriteAllocate, false, 0, 0);
    mAddresses.push_back(Things()->CurrentRecordAddress());
  }
  // The key is searched with the number as four little-endian bytes, and address 0 means no such
  // key. The record itself is then read and unpacked, so a lookup pays for both the index and the
  // data, as SELECT * does on the other side.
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
    // Address 0 ends the walk, and it also skips the loop when the key is empty. Records were
    // inserted in shuffled number order, so walking by number jumps about in the data blocks.
    for (key->First(&address); address != 0; key->Next(&address)) {
      Things()->SetCurrentSlot(address);
      count += Things()->ReadRecord(mData.data()) == 0;
    }
    return count;
  }
  void Update(int i, const Thing& thing) {
    std::vector<unsigned char> data = record_test::ThingData(thing);
    // The address noted at insert is used again and not renewed after the write, so repeated
    // updates count on an ordinary write leaving the record at its address.
    Things()->SetCurrentSlot(mAddresses[i]);
    Things()->Write(data.data(), kWriteOrdinary, false, 0, 0);
  }
  void Delete(int i) {
    Things()->SetCurrentSlot(mAddresses[i]);
    Things()->Delete();
  }
  // Changed blocks are written out before the size is read; otherwise the size could leave out
  // what is still in the cache.
  std::uint64_t Flush() {
    mDb->Flush();
    return FileBytes(mDb->workingPath);
  }
  TestDatabase& Database() { return *mDb; }

 private:
  static constexpr std::int16_t kNumberKey = 1;
  CLFile* Things() { return mDb->Table(test_schema::kThings); }

  std::string mFolder;
  std::unique_ptr<TestDatabase> mDb;
  CSession* mSession = nullptr;
  std::int32_t mReference = 0;
  std::vector<std::uint32_t> mAddresses;
  // One buffer serves all reads, which keeps memory allocation out of the lookup and scan times.
  // It must be large enough for an unpacked record.
  std::vector<unsigned char> mData = std::vector<unsigned char>(2048);
};

// Offers the same method names as the record file engine, which is all the benchmark templates
// need; there is no common base class. Statements are prepared once in Create and reused, so the
// timed work does not include parsing SQL.
template <Durability kDurability>
class SQLiteEngine {
 public:
  static constexpr const char* kName = "SQLite";

  void Create() {
    mFolder = ScratchFolder();
    mPath = mFolder + "/books.sqlite";
    if (sqlite3_open(mPath.c_str(), &mDb) != SQLITE_OK) std::abort();
    // Exclusive locking is set before the journal mode, so that WAL starts without the
    // shared-memory index that several connections would need.
    Exec("PRAGMA locking_mode=EXCLUSIVE");
    Exec(kSQLiteCache.c_str());
    Exec(kDurability == kSynced ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=OFF");
    Exec(kDurability == kSynced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    // An INTEGER PRIMARY KEY is SQLite's own row number, so seq needs no index of its own and
    // updates and deletes by seq go straight to the row. The NOCASE collation on the name column
    // also applies to its index.
    Exec(
        "CREATE TABLE things(seq INTEGER PRIMARY KEY, modified INTEGER, number INTEGER, name TEXT COLLATE NOCASE,"
        " whenDate INTEGER, amount INTEGER, colour INTEGER, notes TEXT)");
    // The indexes exist before the first insert, so each insert pays for keeping all four, rather
    // than for one sorted build at the end.
    Exec("CREATE INDEX thingsNumber ON things(number)");
    Exec("CREATE INDEX thingsName ON things(name)");
    Exec("CREATE INDEX thingsWhen ON things(whenDate)");
    Exec("CREATE INDEX thingsAmount ON things(amount)");
    // Statements can be prepared only once the table exists, since SQLite checks names against the
    // schema at that point.
    mInsert = Prepare(
        "INSERT INTO things(seq, modified, number, name, whenDate, amount, colour, notes)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    mLookup = Prepare("SELECT * FROM things WHERE number = ?");
    mScan = Prepare("SELECT * FROM things ORDER BY number");
    mUpdate = Prepare(
        "UPDATE things SET modified = ?, number = ?, name = ?, whenDate = ?, amount = ?, colour = ?,"
        " notes = ? WHERE seq = ?");
    mDelete = Prepare("DELETE FROM things WHERE seq = ?");
    // Numbering restarts with each new file, which keeps record i at seq i + 1 when the engine is
    // created again.
    mNext = 0;
  }
  void Destroy() {
    // All statements are finalized first: sqlite3_close refuses with SQLITE_BUSY while one is
    // left, and the file would stay open.
    for (sqlite3_stmt* statement : {mInsert, mLookup, mScan, mUpdate, mDelete}) sqlite3_finalize(statement);
    sqlite3_close(mDb);
    mDb = nullptr;
    std::filesystem::remove_all(mFolder);
  }
  void Begin() { Exec("BEGIN"); }
  void Commit() { Exec("COMMIT"); }
  void Insert(const Thing& thing) {
    // The counter is raised before it is bound, so record 0 gets seq 1; Update and Delete add 1 to
    // i for the same reason.
    sqlite3_bind_int64(mInsert, 1, ++mNext);
    BindThing(mInsert, 2, thing);
    Step(mInsert);
  }
  bool Lookup(int number) {
    sqlite3_bind_int(mLookup, 1, number);
    bool found = sqlite3_step(mLookup) == SQLITE_ROW;
    // The columns are read before the reset, which ends the row and the text pointers into it. One
    // row is enough, as the numbers are unique.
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
    // The checkpoint moves the log's pages into the main file and cuts the log to nothing, so the
    // sum does not count a page twice. Without WAL it has nothing to do, and the absent log adds
    // 0.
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
  // For statements that return no rows: a row would abort as an error does. The reset is needed
  // before the next bind, which SQLite refuses on a statement that has been stepped and not reset.
  void Step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) std::abort();
    sqlite3_reset(statement);
  }
  // Binds seven values in the column order from modified to notes, starting at first. The insert
  // starts at 2, after seq; the update starts at 1 and leaves parameter 8 for seq. A new field
  // must go into both statements in this same order.
  static void BindThing(sqlite3_stmt* statement, int first, const Thing& thing) {
    sqlite3_bind_int64(statement, first, DateTimeNow());
    sqlite3_bind_int(statement, first + 1, thing.number);
    // SQLITE_TRANSIENT makes SQLite take its own copy. Bindings outlive a reset, while the Thing
    // bound here is gone after the call.
    sqlite3_bind_text(statement, first + 2, thing.name.c_str(), int(thing.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, first + 3, thing.when);
    sqlite3_bind_int64(statement, first + 4, thing.cents);
    sqlite3_bind_int(statement, first + 5, thing.colour);
    sqlite3_bind_text(statement, first + 6, thing.notes.c_str(), int(thing.notes.size()), SQLITE_TRANSIENT);
  }
  // Reads every column, as the record file's read unpacks every field.
  static void ReadRow(sqlite3_stmt* statement) {
    // Eight is the number of columns in the table; a column added there must be counted here too,
    // or its reading goes unmeasured.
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

// Every run's value of each measure by engine; the median is printed.
std::map<std::string, std::map<std::string, std::vector<double>>>& Results() {
  // Keyed by measure, then by engine name. The map is ordered, so PrintRatios lists the measures
  // alphabetically, not in the order they ran.
  static std::map<std::string, std::map<std::string, std::vector<double>>> results;
  return results;
}

template <class Engine>
void Note(const std::string& measure, double value) {
  // The engine name does not tell the durability. A measure that should keep the two settings
  // apart must get its name from Changes; the file size does not, so its median is taken over the
  // synced and the unsynced runs together.
  Results()[measure][Engine::kName].push_back(value);
}

// A change's measure names its durability; reads have none.
template <template <Durability> class Engine, Durability kDurability>
std::string Changes(const char* measure) {
  return std::string(measure) + " (" + DurabilityName(kDurability) + ")";
}

using bench_support::Median;

// Runs work(i) for n items in batches of kBatch, one transaction each.
template <class Engine, class Work>
void Batched(Engine& engine, int n, Work work) {
  // The last batch may be short: 2,500 items run as 1,000, 1,000 and 500. With n = 0 no
  // transaction is opened.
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
  // One slot for each engine type, and the durability is part of the type, so the synced and
  // unsynced databases are separate. main has to release all four.
  static std::unique_ptr<Engine> engine;
  return engine;
}
template <class Engine>
Engine& Filled() {
  std::unique_ptr<Engine>& engine = FilledSlot<Engine>();
  // Filled on the first call. The benchmarks call this before their timed loop, so the filling is
  // in none of their figures.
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
  // Destroy must come before the reset, which would free the object but leave its folder on the
  // disk. A slot that no benchmark filled is passed over.
  if (FilledSlot<Engine>()) FilledSlot<Engine>()->Destroy();
  FilledSlot<Engine>().reset();
}

using bench_support::Seconds;

template <template <Durability> class EngineOf, Durability kDurability>
void BM_Insert(benchmark::State& state) {
  using Engine = EngineOf<kDurability>;
  Engine engine;
  for (auto _ : state) {
    state.PauseTiming();
    engine.Create();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    Fill(engine);
    // The flush is inside the time, so inserts still waiting in the cache at the end are paid for
    // in the rate.
    const std::uint64_t bytes = engine.Flush();
    Note<Engine>(Changes<EngineOf, kDurability>("inserts/s"), kRecords / Seconds(start));
    // Scaled so that runs of different sizes compare: with 50,000 records the file's bytes are
    // doubled.
    Note<Engine>("bytes per 100,000 records", double(bytes) * 100000 / kRecords);
    state.counters["bytes_per_100k"] = double(bytes) * 100000 / kRecords;
    state.PauseTiming();
    engine.Destroy();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <template <Durability> class EngineOf, Durability kDurability>
void BM_Lookup(benchmark::State& state) {
  using Engine = EngineOf<kDurability>;
  Engine& engine = Filled<Engine>();
  std::mt19937 random(11);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int found = 0;
    // Draws numbers from 0 to kRecords - 1, repeats allowed, and expects each to be found. That
    // holds just while the database has its first numbers, so this must run before the update
    // benchmark changes them.
    for (int i = 0; i < kRecords; ++i) found += engine.Lookup(int(random() % kRecords));
    if (found != kRecords) bench_support::Wrong(state, "a lookup missed");
    Note<Engine>("keyed lookups/s", kRecords / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <template <Durability> class EngineOf, Durability kDurability>
void BM_Scan(benchmark::State& state) {
  using Engine = EngineOf<kDurability>;
  Engine& engine = Filled<Engine>();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (engine.Scan() != kRecords) bench_support::Wrong(state, "the scan missed records");
    Note<Engine>("ordered scan records/s", kRecords / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Updates that change the Number and Name keys; each run gives new unique numbers.
template <template <Durability> class EngineOf, Durability kDurability>
void BM_Update(benchmark::State& state) {
  using Engine = EngineOf<kDurability>;
  Engine& engine = Filled<Engine>();
  // Counts the runs for one engine type over the whole process, in step with its filled database,
  // which also lives on from run to run.
  static int generation = 0;
  std::mt19937 random(13);
  for (auto _ : state) {
    ++generation;
    auto start = std::chrono::steady_clock::now();
    Batched(engine, kUpdates, [&](int i) {
      const int record = int(random() % kRecords);
      // The new numbers lie above all earlier ones: with 100,000 records, run 1 gives 300,000 to
      // 319,999 and run 2 starts at 500,000. A record drawn twice in a run simply takes the later
      // number.
      engine.Update(record, MakeThing(record, generation * kRecords * 2 + kRecords + i));
    });
    Note<Engine>(Changes<EngineOf, kDurability>("key-changing updates/s"), kUpdates / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kUpdates);
}

template <template <Durability> class EngineOf, Durability kDurability>
void BM_Delete(benchmark::State& state) {
  using Engine = EngineOf<kDurability>;
  Engine engine;
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  // The same shuffled order for both engines, so deletes fall all over the file instead of
  // emptying it from front to back.
  std::shuffle(order.begin(), order.end(), std::mt19937(17));
  for (auto _ : state) {
    state.PauseTiming();
    engine.Create();
    Fill(engine);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    Batched(engine, kRecords, [&](int i) { engine.Delete(order[i]); });
    // As with the inserts, the time includes writing out what the cache still holds.
    engine.Flush();
    Note<Engine>(Changes<EngineOf, kDurability>("deletes/s"), kRecords / Seconds(start));
    state.PauseTiming();
    engine.Destroy();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// ---- The block check against zlib's Adler-32 ----

// 16 MiB of 8 KiB blocks of varied bytes, more than the processor's caches hold, as blocks
// read in from the file are checked.
const std::vector<unsigned char>& CheckedBlocks() {
  static const std::vector<unsigned char> blocks = [] {
    std::vector<unsigned char> bytes(std::size_t(2048) * kPackedBlockSize);
    std::mt19937 random(19);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    return bytes;
  }();
  return blocks;
}

template <class Sum>
void CheckBlocks(benchmark::State& state, const char* name, Sum sum) {
  // Fetched before the loop, so making the random bytes is not timed.
  const std::vector<unsigned char>& blocks = CheckedBlocks();
  const std::uint32_t count = std::uint32_t(blocks.size() / kPackedBlockSize);
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    std::uint32_t total = 0;
    // Adding up the results and handing the total to DoNotOptimize keeps the compiler from
    // dropping the checks as unused work.
    for (std::uint32_t b = 0; b < count; ++b) total += sum(blocks.data() + std::size_t(b) * kPackedBlockSize, b);
    benchmark::DoNotOptimize(total);
    // MB here is a million bytes: the 16,777,216 bytes checked in 0.01 s of processor time give
    // about 1,678.
    Results()["block check MB/s (processor time)"][name].push_back(double(blocks.size()) / 1e6 /
                                                                   (double(std::clock() - start) / CLOCKS_PER_SEC));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(blocks.size()));
}

void BM_BlockCheck(benchmark::State& state) {
  CheckBlocks(state, RecordFileEngine<kUnsynced>::kName, [](const unsigned char* block, std::uint32_t b) {
    // The check also takes the block's byte offset, so block 2 is given 16,384 with blocks of 8
    // KiB.
    return ComputeBlockCheck(block, kPackedBlockSize, b * kPackedBlockSize);
  });
}
void BM_ZlibAdler32(benchmark::State& state) {
  // Filed under the SQLite engine's name so that PrintRatios finds a pair for the block check. The
  // 1 passed to adler32 is that sum's usual starting value.
  CheckBlocks(state, SQLiteEngine<kUnsynced>::kName, [](const unsigned char* block, std::uint32_t) {
    return std::uint32_t(adler32(1, block, kPackedBlockSize));
  });
}
BENCHMARK(BM_BlockCheck)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZlibAdler32)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each measure runs ours, then SQLite, for the given iterations; wall clock.
#define BV_BENCH_BOTH(name, durability, iterations)                                         \
  BENCHMARK_TEMPLATE(name, RecordFileEngine, durability)                                    \
      ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();               \
  BENCHMARK_TEMPLATE(name, SQLiteEngine, durability)->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime()

BV_BENCH_BOTH(BM_Insert, kUnsynced, 3);
BV_BENCH_BOTH(BM_Insert, kSynced, 3);
// The order of these lines matters. Lookups and scans share one filled unsynced database with the
// updates below, which replace the numbers the lookups ask for, so the updates must stay after
// them.
BV_BENCH_BOTH(BM_Lookup, kUnsynced, 5);
BV_BENCH_BOTH(BM_Scan, kUnsynced, 5);
BV_BENCH_BOTH(BM_Update, kUnsynced, 3);
BV_BENCH_BOTH(BM_Update, kSynced, 3);
BV_BENCH_BOTH(BM_Delete, kUnsynced, 3);
BV_BENCH_BOTH(BM_Delete, kSynced, 3);

// ---- Where the record file's bytes go ----

// One key's tree: pages by level, entries, and the index blocks its pages lie in.
struct KeyShape {
  // Index 0 is the root's level, so the first count is 1 for a key that has entries.
  std::vector<std::uint32_t> pagesByLevel;
  std::uint64_t entries = 0;
  std::uint64_t entryCapacity = 0;
  std::set<std::uint32_t> blocks;
};

// Visits a page and then everything under it; page is a byte offset in the file and level is 1 at
// the root. The key header's level count ends the descent, so child fields of the lowest pages are
// not followed.
void WalkKeyPages(TestDatabase& db, CKey* key, std::uint32_t page, int level, KeyShape& shape) {
  unsigned char bytes[kIndexPageSize];
  if (db.file->ReadBytes(page, bytes, kIndexPageSize) != noErr) std::abort();
  if (int(shape.pagesByLevel.size()) < level) shape.pagesByLevel.resize(level, 0);
  ++shape.pagesByLevel[level - 1];
  // A set, so pages sharing a block count it once. The division turns an offset into a block
  // number: 20,480 with blocks of 8,192 bytes is block 2.
  shape.blocks.insert(page / db.file->BlockSize());
  const int count = bytes[kPageCountOffset];
  shape.entries += count;
  shape.entryCapacity += key->MaxEntries();
  if (level == key->KeyHdr()->levels) return;
  // A page has one child more than it has entries: the first is in the page header, the others
  // stand at the start of each entry. Three entries lead to four children.
  WalkKeyPages(db, key, ReadLittle32(bytes + kPageChildOffset), level + 1, shape);
  for (int e = 0; e < count; ++e) {
    WalkKeyPages(db, key, ReadLittle32(bytes + kPageEntriesOffset + e * key->EntrySize()), level + 1, shape);
  }
}

// Walks every block of the filled file: data blocks and their fill against the records'
// packed bytes, index blocks and their used page slots, and each key's pages.
void PrintSizeBreakdown(TestDatabase& db) {
  // Flushed first, so that blocks taken from the cache and pages read with ReadBytes show the same
  // state.
  db.Flush();
  const std::uint32_t blockSize = db.file->BlockSize();
  std::map<std::uint16_t, std::uint32_t> blocksByTag;
  std::uint64_t records = 0, recordBytes = 0, dataFree = 0;
  std::uint32_t freePageSlots = 0;
  for (std::uint32_t b = 0; b < db.superBlock->blockCount; ++b) {
    const unsigned char* block = db.file->GetCacheBufferPtr(b * blockSize, false);
    const std::uint16_t tag = BlockTag(block);
    ++blocksByTag[tag];
    if (tag == kPackedDataBlockTag) {
      PackedBlockWalk walk(block, blockSize);
      while (walk.Next() == PackedWalkStep::kRecord) {
        ++records;
        recordBytes += walk.Length();
      }
      // What remains of the block after its fixed overhead and the bytes the walk found in use.
      dataFree += blockSize - kPackedBlockOverhead - walk.UsedBytes();
    } else if (tag == kIndexPageBlockTag) {
      // Page slots start after the block header, and a remainder too short for a whole page is not
      // a slot. The total printed below is worked out by the same rule.
      for (std::uint32_t at = kBlockHeaderSize; at + kIndexPageSize <= blockSize; at += kIndexPageSize) {
        // A slot with all bits set in the four bytes at offset 6 counts as free; the comparison
        // adds 1 or 0.
        freePageSlots += ReadLittle32(block + at + 6) == 0xFFFFFFFF;
      }
    }
  }
  std::printf("\nRecord file size breakdown: %u blocks of %u bytes (%.1f MB)\n", db.superBlock->blockCount, blockSize,
              double(db.superBlock->blockCount) * blockSize / 1e6);
  for (const auto& [tag, count] : blocksByTag) {
    std::printf("  blocks tagged 0x%04X: %6u (%.1f MB)\n", tag, count, double(count) * blockSize / 1e6);
  }
  // A tag that did not occur gives 0 here, and the divisions below test for that. The lookup may
  // add an entry to the map, which is why it comes after the tags are printed.
  const std::uint32_t dataBlocks = blocksByTag[kPackedDataBlockTag];
  std::printf("  data: %llu records, %.1f packed bytes each; blocks %.1f%% full, %.1f MB free\n",
              (unsigned long long)records, records ? double(recordBytes) / records : 0.0,
              dataBlocks ? 100.0 * recordBytes / (double(dataBlocks) * (blockSize - kPackedBlockOverhead)) : 0.0,
              dataFree / 1e6);
  std::printf("  index page slots: %u of %u free\n", freePageSlots,
              blocksByTag[kIndexPageBlockTag] * ((blockSize - kBlockHeaderSize) / kIndexPageSize));
  CLFile* things = db.Table(test_schema::kThings);
  for (std::int16_t k = 0; k < things->KeyCount(); ++k) {
    CKey* key = things->Key(k);
    KeyShape shape;
    // Root 0 is a key without pages. The shape then stays empty and the line shows 0 pages and 0%
    // full.
    if (key->KeyHdr()->root != 0) WalkKeyPages(db, key, key->KeyHdr()->root, 1, shape);
    std::uint32_t pages = 0;
    std::string levels;
    // Counts are joined from the root down: levels of 1, 4 and 210 pages print as 1/4/210, with
    // 215 pages in all.
    for (std::uint32_t n : shape.pagesByLevel) {
      pages += n;
      if (!levels.empty()) levels += '/';
      levels += std::to_string(n);
    }
    std::printf("  key %d (%s, entry %d bytes, %d a page): %u pages (%s by level), %.1f%% full, in %zu blocks\n",
                int(k), PStrToString(key->FieldDef()->name).c_str(), int(key->EntrySize()), int(key->MaxEntries()),
                pages, levels.c_str(), shape.entryCapacity ? 100.0 * shape.entries / shape.entryCapacity : 0.0,
                shape.blocks.size());
  }
}

void PrintRatios() {
  // The name is the same for both durabilities, so the unsynced type can stand for either.
  const char* ours = RecordFileEngine<kUnsynced>::kName;
  const char* peer = SQLiteEngine<kUnsynced>::kName;
  std::printf("\n%d records; %d MiB cache each, SQLite exclusive; synced: journal + sync per batch against WAL,"
              " synchronous=FULL, unsynced: neither against journal_mode=OFF, synchronous=OFF; medians of wall-clock"
              " runs\n",
              kRecords, kCacheMiB);
  std::printf("(block check: the record file's block check against zlib's adler32 in the SQLite column)\n");
  std::printf("%-36s %14s %14s %8s\n", "measure", ours, peer, "ratio");
  for (const auto& [measure, engines] : Results()) {
    auto mine = engines.find(ours);
    auto theirs = engines.find(peer);
    // A measure with values from one engine alone has no ratio and is left out, as when a filter
    // on the command line ran just one side.
    if (mine == engines.end() || theirs == engines.end()) continue;
    const double a = Median(mine->second), b = Median(theirs->second);
    if (b == 0) continue;
    std::printf("%-36s %14.0f %14.0f %8.2f\n", measure.c_str(), a, b, a / b);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Declared first so that it is destroyed last, after the engines are released and the results
  // printed.
  bench_support::PrivateFolders folders;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Must come before the release, which deletes the file it walks. The slot is empty if no lookup,
  // scan or unsynced update ran. After the updates, the breakdown shows the file as they left it,
  // not as first filled.
  if (FilledSlot<RecordFileEngine<kUnsynced>>()) PrintSizeBreakdown(FilledSlot<RecordFileEngine<kUnsynced>>()->Database());
  ReleaseFilled<RecordFileEngine<kUnsynced>>();
  ReleaseFilled<RecordFileEngine<kSynced>>();
  ReleaseFilled<SQLiteEngine<kUnsynced>>();
  ReleaseFilled<SQLiteEngine<kSynced>>();
  PrintRatios();
  // A benchmark marked wrong makes the exit status 1, so a script notices it although the ratios
  // were printed.
  return bench_support::WrongRun() ? 1 : 0;
}
