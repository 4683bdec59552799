// Test and benchmark support for selections: a generated book of transactions with their
// detail lines (a fixed seed, so every run sees the same data), loaded both into the
// record files of a real-schema document and into an SQLite database with the same
// values, so that searches and sorts can be checked against the same SQL query.
//
// SQLite columns mirror the field codec's order: texts COLLATE NOCASE (ASCII letters
// without case, other bytes by value, a prefix first), money as a count of hundredths,
// dates as unsigned seconds, booleans as 0 or 1.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "selection/selection_engine.h"
#include "storage/field_codec.h"
#include "storage/record_file.h"
#include "storage/record_file_test_util.h"
#include "storage/schema.h"

namespace selection_fixture {

// One transaction of the book and its lines. Texts stay within their fields and hold only
// letters, digits, blanks and '-', so that no byte is a pattern character.
struct Line {
  std::string account;  // Detail.Account (indexed)
  std::int64_t cents = 0;  // Detail.Gross
  std::int16_t flags = 0;  // Detail.Flags
  double quantity = 0;     // Detail.StockQty
};

struct Transaction {
  std::string ourRef;      // indexed text
  Date1904 date = 0;       // TransDate, indexed
  std::int16_t period = 0; // indexed short
  std::string type;        // indexed text
  std::string nameCode;    // indexed text
  std::string theirRef;    // text without a key
  std::int64_t cents = 0;  // Gross, money without a key
  std::int32_t flags = 0;  // long without a key
  bool hold = false;       // boolean
  double rate = 1;         // ExchangeRate, double
  Date1904 dueDate = 0;    // date without a key
  std::vector<Line> lines;

  // Set when loaded.
  std::uint32_t slot = 0;
  std::uint32_t sequenceNumber = 0;
  std::vector<std::uint32_t> lineSlots;
};

// A small deterministic generator (the standard distributions differ between libraries).
class Random {
 public:
  explicit Random(std::uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    mState ^= mState << 13;
    mState ^= mState >> 7;
    mState ^= mState << 17;
    return mState;
  }
  int Below(int n) { return int(Next() % std::uint64_t(n)); }
  template <class T>
  const T& Pick(const std::vector<T>& items) { return items[std::size_t(Below(int(items.size())))]; }

 private:
  std::uint64_t mState;
};

// The number of transactions of the comparison runs: the full 20,000 under BV_LONG=1
// (make test-long), else a short book that still holds every kind of value.
inline int BookSize() {
  const char* longRun = std::getenv("BV_LONG");
  return longRun && *longRun && std::string(longRun) != "0" ? 20000 : 1500;
}

inline std::vector<Transaction> MakeBook(int count, std::uint64_t seed = 20261213) {
  Random random(seed);
  const std::vector<std::string> types = {"DI", "DII", "DIC", "CI", "CII", "CR", "CRD", "CP", "CPC", "JN", "SO", "PO"};
  const std::vector<std::string> prefixes = {"INV", "inv", "CHQ", "Dep", "JN", "ab", "AB", "Zx"};
  const std::vector<std::string> words = {"Apple", "banana", "Cherry", "deposit", "Hire", "rent", "ABacus",
                                          "fee", "Bank", "cash", "Maple", "rebAte", "Oak", "Pine"};
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) {
    const char* stems[] = {"ACME", "Bolt", "carter", "Duvi", "eLM", "Fab", "gRiD", "Hobb"};
    names.push_back(std::string(stems[i % 8]) + std::to_string(i));
  }
  std::vector<std::string> accounts;
  for (int i = 0; i < 40; ++i) {
    const char* kinds[] = {"1-", "2-", "4-", "5-", "AR", "ap", "GST"};
    accounts.push_back(std::string(kinds[i % 7]) + std::to_string(1000 + i * 37));
  }
  std::vector<Transaction> book(std::size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    Transaction& t = book[std::size_t(i)];
    t.ourRef = random.Pick(prefixes) + std::to_string(random.Below(count * 2 + 10));
    t.date = MakeDate(1 + random.Below(28), 1 + random.Below(12), 2020 + random.Below(6));
    t.period = std::int16_t(random.Below(40) - 4);  // some negative
    t.type = random.Pick(types);
    t.nameCode = random.Pick(names);
    t.theirRef = random.Pick(words) + " " + random.Pick(words) + (random.Below(3) ? "" : " " + std::to_string(i));
    t.cents = std::int64_t(random.Below(2000001)) - 1000000;
    t.flags = std::int32_t(random.Next() & 0x3F) | (random.Below(50) == 0 ? std::int32_t(0x80000000u) : 0);
    t.hold = random.Below(4) == 0;
    t.rate = random.Below(5) == 0 ? 0.5 + random.Below(1000) / 400.0 : 1.0;
    t.dueDate = random.Below(6) == 0 ? 0 : t.date + std::uint32_t(random.Below(60)) * 86400u;
    // A few repeated values, so that equality finds several records.
    if (i % 101 == 7) t.ourRef = "ab77";
    if (i % 89 == 3) t.ourRef = "CHQ10";
    if (i % 97 == 0) t.cents = 0;
    const int lines = random.Below(5);  // some transactions have no lines
    for (int l = 0; l < lines; ++l) {
      Line line;
      line.account = random.Pick(accounts);
      line.cents = std::int64_t(random.Below(200001)) - 100000;
      line.flags = std::int16_t(random.Next() & 0x800F);
      line.quantity = random.Below(100) / 4.0;
      t.lines.push_back(line);
    }
  }
  return book;
}

// ---- Stored forms ----

inline const FieldDescriptor& Field(std::int16_t table, std::int16_t field) {
  return CurrentSchema().tables[table].fields[field];
}
inline unsigned char* At(std::vector<unsigned char>& data, std::int16_t table, std::int16_t field) {
  return data.data() + Field(table, field).offset - kRecordHeaderBytes;
}
inline void PutText(unsigned char* at, const std::string& text) {
  at[0] = static_cast<unsigned char>(text.size());
  std::memcpy(at + 1, text.data(), text.size());
}
inline void PutMoney(unsigned char* at, std::int64_t cents) {
  Money48 money;
  CentsToMoney(cents, money);
  StoreMoneyValue(at, money);
}
inline void PutDouble(unsigned char* at, double value) { std::memcpy(at, &value, 8); }

inline std::vector<unsigned char> TransactionData(const Transaction& t) {
  using namespace TransactionFields;
  std::vector<unsigned char> data(std::size_t(CurrentSchema().tables[kTransactionTable].RecordLength() - kRecordHeaderBytes), 0);
  auto at = [&](std::int16_t f) { return At(data, kTransactionTable, f); };
  PutText(at(OurRef), t.ourRef);
  WriteLittle32(at(TransDate), t.date);
  WriteLittle16(at(Period), std::uint16_t(t.period));
  PutText(at(Type), t.type);
  PutText(at(NameCode), t.nameCode);
  PutText(at(TheirRef), t.theirRef);
  PutMoney(at(Gross), t.cents);
  WriteLittle32(at(Flags), std::uint32_t(t.flags));
  WriteLittle16(at(Hold), t.hold ? 1 : 0);
  PutDouble(at(ExchangeRate), t.rate);
  WriteLittle32(at(DueDate), t.dueDate);
  return data;
}

inline std::vector<unsigned char> LineData(const Line& line, std::uint32_t parentSequence) {
  using namespace DetailFields;
  std::vector<unsigned char> data(std::size_t(CurrentSchema().tables[kDetailTable].RecordLength() - kRecordHeaderBytes), 0);
  auto at = [&](std::int16_t f) { return At(data, kDetailTable, f); };
  WriteLittle32(at(ParentSeq), parentSequence);
  PutText(at(Account), line.account);
  PutMoney(at(Gross), line.cents);
  WriteLittle16(at(Flags), std::uint16_t(line.flags));
  PutDouble(at(StockQty), line.quantity);
  return data;
}

// Writes the book into the document's Transaction and Detail files, noting slots and
// sequence numbers in it.
inline void LoadRecords(std::vector<Transaction>& book, CLFile* transactions, CLFile* details) {
  for (Transaction& t : book) {
    std::vector<unsigned char> data = TransactionData(t);
    transactions->SetCurrentSlot(0);
    if (transactions->Write(data.data(), kWriteAllocate, false, 0, 0) != noErr) BV_FAIL("fixture: transaction write");
    t.slot = transactions->CurrentSlot();
    t.sequenceNumber = transactions->CurrentSequenceNumber();
    t.lineSlots.clear();
    for (const Line& line : t.lines) {
      std::vector<unsigned char> lineData = LineData(line, t.sequenceNumber);
      details->SetCurrentSlot(0);
      if (details->Write(lineData.data(), kWriteAllocate, false, 0, 0) != noErr) BV_FAIL("fixture: line write");
      t.lineSlots.push_back(details->CurrentSlot());
    }
  }
  transactions->SetCurrentSlot(0);
  details->SetCurrentSlot(0);
}

// ---- SQLite ----

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Sqlite = std::unique_ptr<sqlite3, SqliteCloser>;

inline void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = "fixture SQL failed: " + std::string(message ? message : "?") + " in " + sql;
    sqlite3_free(message);
    BV_FAIL(text.c_str());
  }
}

// How the SQLite side of a comparison is kept: in memory (tests), or in a file with a page
// cache of cacheKiB and the file held exclusively, as the document is (benchmarks).
struct SqliteSetUp {
  std::string path = ":memory:";
  int cacheKiB = 0;  // 0: SQLite's default
};

// A database of the loaded book: trans(slot, seq, ourref, transdate, period, type,
// namecode, theirref, gross, flags, hold, rate, duedate) and detail(slot, parentseq,
// account, gross, flags, qty), with the indexes the record files have.
inline Sqlite LoadSqlite(const std::vector<Transaction>& book, const SqliteSetUp& setUp = {}) {
  sqlite3* raw = nullptr;
  if (setUp.path != ":memory:") std::filesystem::remove(setUp.path);
  if (sqlite3_open(setUp.path.c_str(), &raw) != SQLITE_OK) BV_FAIL("fixture: sqlite open");
  Sqlite db(raw);
  if (setUp.cacheKiB > 0) Exec(raw, "PRAGMA cache_size=-" + std::to_string(setUp.cacheKiB));
  if (setUp.path != ":memory:") Exec(raw, "PRAGMA locking_mode=EXCLUSIVE");
  Exec(raw,
       "CREATE TABLE trans(slot INTEGER PRIMARY KEY, seq INTEGER, ourref TEXT COLLATE NOCASE, transdate INTEGER,"
       " period INTEGER, type TEXT COLLATE NOCASE, namecode TEXT COLLATE NOCASE, theirref TEXT COLLATE NOCASE,"
       " gross INTEGER, flags INTEGER, hold INTEGER, rate REAL, duedate INTEGER);"
       "CREATE TABLE detail(slot INTEGER PRIMARY KEY, parentseq INTEGER, account TEXT COLLATE NOCASE,"
       " gross INTEGER, flags INTEGER, qty REAL);"
       "BEGIN");
  sqlite3_stmt* trans = nullptr;
  sqlite3_stmt* detail = nullptr;
  sqlite3_prepare_v2(raw, "INSERT INTO trans VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &trans, nullptr);
  sqlite3_prepare_v2(raw, "INSERT INTO detail VALUES(?,?,?,?,?,?)", -1, &detail, nullptr);
  for (const Transaction& t : book) {
    int c = 1;
    sqlite3_bind_int64(trans, c++, t.slot);
    sqlite3_bind_int64(trans, c++, t.sequenceNumber);
    sqlite3_bind_text(trans, c++, t.ourRef.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(trans, c++, t.date);
    sqlite3_bind_int(trans, c++, t.period);
    sqlite3_bind_text(trans, c++, t.type.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(trans, c++, t.nameCode.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(trans, c++, t.theirRef.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(trans, c++, t.cents);
    sqlite3_bind_int64(trans, c++, t.flags);
    sqlite3_bind_int(trans, c++, t.hold ? 1 : 0);
    sqlite3_bind_double(trans, c++, t.rate);
    sqlite3_bind_int64(trans, c++, t.dueDate);
    if (sqlite3_step(trans) != SQLITE_DONE) BV_FAIL("fixture: sqlite insert");
    sqlite3_reset(trans);
    for (std::size_t l = 0; l < t.lines.size(); ++l) {
      const Line& line = t.lines[l];
      sqlite3_bind_int64(detail, 1, t.lineSlots.at(l));
      sqlite3_bind_int64(detail, 2, t.sequenceNumber);
      sqlite3_bind_text(detail, 3, line.account.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(detail, 4, line.cents);
      sqlite3_bind_int(detail, 5, line.flags);
      sqlite3_bind_double(detail, 6, line.quantity);
      if (sqlite3_step(detail) != SQLITE_DONE) BV_FAIL("fixture: sqlite insert");
      sqlite3_reset(detail);
    }
  }
  sqlite3_finalize(trans);
  sqlite3_finalize(detail);
  Exec(raw,
       "COMMIT;"
       "CREATE INDEX trans_ourref ON trans(ourref); CREATE INDEX trans_date ON trans(transdate);"
       "CREATE INDEX trans_period ON trans(period); CREATE INDEX trans_type ON trans(type);"
       "CREATE INDEX trans_name ON trans(namecode); CREATE INDEX trans_seq ON trans(seq);"
       "CREATE INDEX detail_parent ON detail(parentseq); CREATE INDEX detail_account ON detail(account);");
  return db;
}

// The first column of every row of a query, as unsigned numbers (slots).
inline std::vector<std::uint32_t> QuerySlots(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    BV_FAIL(("fixture: bad query " + sql + ": " + sqlite3_errmsg(db)).c_str());
  }
  std::vector<std::uint32_t> slots;
  while (sqlite3_step(statement) == SQLITE_ROW) slots.push_back(std::uint32_t(sqlite3_column_int64(statement, 0)));
  sqlite3_finalize(statement);
  return slots;
}

// A book loaded into a new document at path (the current schema installed for the
// document's life, the engine and its record files installed for NewSelection) and into
// SQLite.
class LoadedBook {
 public:
  // cacheLines: the document's block cache in 8 KiB lines.
  LoadedBook(const std::string& path, int transactions, std::uint32_t cacheLines = 1024,
             const SqliteSetUp& sqliteSetUp = {})
      : mSchema(&CurrentSchema()), db(path, cacheLines, true, &CurrentSchema()) {
    std::filesystem::remove(path);
    if (db.Create() != noErr) BV_FAIL("fixture: document not made");
    InstallSelectionEngine();
    mFiles = std::make_unique<StLocalRecordFiles>(db.tables);
    book = MakeBook(transactions);
    LoadRecords(book, db.Table(kTransactionTable), db.Table(kDetailTable));
    sql = LoadSqlite(book, sqliteSetUp);
  }

 private:
  StCurrentSchema mSchema;

 public:
  TestDatabase db;
  std::vector<Transaction> book;
  Sqlite sql;

 private:
  std::unique_ptr<StLocalRecordFiles> mFiles;
};

// The small book of the fuzz targets: 40 transactions in a document of the temporary
// folder named fileName, made once per process with the parser and removed at its exit.
inline LoadedBook& FuzzBook(const char* fileName) {
  static const std::string path = (std::filesystem::temp_directory_path() / fileName).string();
  static LoadedBook* book = [] {
    auto* loaded = new LoadedBook(path, 40);
    MakeParser();
    std::atexit([] { std::remove(path.c_str()); });
    return loaded;
  }();
  return *book;
}

// The slots of a selection in its order, walked as callers walk it.
inline std::vector<std::uint32_t> SelectedSlots(CSelection& selection) {
  std::vector<std::uint32_t> slots;
  for (selection.GoToFirst(); !selection.EndSelection(); selection.NextRecord()) {
    slots.push_back(selection.CurrentSlot());
  }
  return slots;
}

}  // namespace selection_fixture
