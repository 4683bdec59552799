/*
 * Runs the local engine's sorts on a fixture book and compares the resulting order with an
 * equivalent ORDER BY run by SQLite on the same data. The book and its SQL copy are built once for
 * the suite and shared, while each test opens its own selection, so sort state does not carry from
 * one test to the next. A table of cases drives the field sorts; separate tests cover header
 * fields, the variadic entry point, key sorts, refused levels and calculated sorts. Whatever a
 * test writes to the shared file must leave it in agreement with the SQL copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "selection/local_selection.h"
#include "selection/selection_fixture_test_util.h"
#include "storage/block_header.h"

namespace {

using namespace selection_fixture;

constexpr std::uint32_t kUp = kDirectionAscending;
constexpr std::uint32_t kDown = kDirectionDescending;

using Tuple = std::vector<std::string>;

// Rows of a query: slot, then the sort columns as text.
std::vector<std::pair<std::uint32_t, Tuple>> Rows(sqlite3* db, const std::string& query) {
  sqlite3_stmt* statement = nullptr;
  // The length -1 makes SQLite read up to the terminating null. If the query does not compile,
  // statement stays null, the step below returns an error instead of a row, and the result is
  // empty.
  EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << query;
  std::vector<std::pair<std::uint32_t, Tuple>> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    Tuple tuple;
    // Column 0 is the slot, so the sort columns start at 1.
    for (int c = 1; c < sqlite3_column_count(statement); ++c) {
      const unsigned char* text = sqlite3_column_text(statement, c);
      // SQL NULL comes back as a null pointer and becomes an empty text. The bytes belong to the
      // statement and last only until the next step, hence the copy.
      tuple.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    rows.emplace_back(std::uint32_t(sqlite3_column_int64(statement, 0)), tuple);
  }
  sqlite3_finalize(statement);
  return rows;
}

// Checks that the selection holds the records of the query (slot, then the sort columns)
// in its order. Records equal at every level may come in any order, so the values are
// compared in order, and the members as sets.
void ExpectOrder(CSelection& selection, sqlite3* db, const std::string& query) {
  SCOPED_TRACE(query);
  const auto rows = Rows(db, query);
  std::map<std::uint32_t, Tuple> bySlot(rows.begin(), rows.end());
  std::vector<std::uint32_t> slots = SelectedSlots(selection);
  std::vector<Tuple> got;
  // A selected slot that the query did not return yields a marker tuple, so it shows up by number
  // in the failed comparison instead of passing as an empty row.
  for (std::uint32_t s : slots) got.push_back(bySlot.count(s) ? bySlot[s] : Tuple{"missing slot " + std::to_string(s)});
  std::vector<Tuple> expected;
  std::vector<std::uint32_t> members;
  for (const auto& row : rows) {
    expected.push_back(row.second);
    members.push_back(row.first);
  }
  EXPECT_EQ(got, expected);
  // The slots are sorted only now, after their order has served for the comparison above. Sorted
  // vectors keep duplicates, so a record visited twice still fails here.
  std::sort(slots.begin(), slots.end());
  std::sort(members.begin(), members.end());
  EXPECT_EQ(slots, members);
}

// A sort and the same order in SQL: the columns (texts lower-cased, so that records equal
// to the engine are equal here) and the ORDER BY.
struct SortCase {
  const char* name;
  std::int16_t table;
  std::vector<std::int16_t> fields;
  // Runs parallel to fields: directions[i] belongs to fields[i].
  std::vector<std::uint32_t> directions;
  std::string columns;
  std::string orderBy;
  // The default is true for every row, and it is also the mark by which the test chooses SelectAll
  // over a search.
  std::string where = "1";
};

using namespace TransactionFields;
namespace D = DetailFields;

// The LEFT JOIN keeps lines that have no transaction. Their trans columns are NULL, which the
// cases turn into 0 with coalesce, matching the zero bytes the engine leaves when the parent
// lookup fails.
const char* const kDetailFrom = "detail LEFT JOIN trans ON trans.seq = detail.parentseq";

// A single indexed field of the table itself follows its key; the other cases gather values and
// build an order table. A negative number names a field of the parent table, so -TransDate sorts
// lines by the date of their transaction.
const std::vector<SortCase> kSorts = {
    {"money descending", kTransactionTable, {Gross}, {kDown}, "gross", "gross DESC"},
    {"signed long", kTransactionTable, {Flags}, {kUp}, "flags", "flags"},
    {"indexed short descending (key)", kTransactionTable, {Period}, {kDown}, "period", "period DESC"},
    {"indexed text (key)", kTransactionTable, {NameCode}, {kUp}, "lower(namecode)", "namecode"},
    {"text then money", kTransactionTable, {TheirRef, Gross}, {kUp, kDown}, "lower(theirref), gross",
     "theirref, gross DESC"},
    {"three levels", kTransactionTable, {Type, NameCode, TransDate}, {kUp, kDown, kUp},
     "lower(type), lower(namecode), transdate", "type, namecode DESC, transdate"},
    {"boolean, double, text", kTransactionTable, {Hold, ExchangeRate, OurRef}, {kUp, kDown, kUp},
     "hold, rate, lower(ourref)", "hold, rate DESC, ourref"},
    {"a searched subset", kTransactionTable, {DueDate, Gross}, {kDown, kUp}, "duedate, gross", "duedate DESC, gross",
     "period BETWEEN 5 AND 20"},
    {"lines by their transaction's date", kDetailTable, {std::int16_t(-TransDate), D::Account}, {kUp, kUp},
     "coalesce(trans.transdate, 0), lower(detail.account)", "coalesce(trans.transdate, 0), detail.account"},
    {"lines by their transaction's period", kDetailTable, {std::int16_t(-Period), D::Gross}, {kDown, kUp},
     "coalesce(trans.period, 0), detail.gross", "coalesce(trans.period, 0) DESC, detail.gross"},
};

class LocalSortTest : public testing::Test {
 protected:
  // The orphan line goes into both stores with the same values and the parent number 999999.
  static void SetUpTestSuite() {
    loaded = std::make_unique<LoadedBook>((std::filesystem::temp_directory_path() / "sort.doc").string(), BookSize());
    sql = loaded->sql.get();
    // A line whose transaction is missing sorts with zero parent values.
    Line orphan{"ar1148", 123, 0, 1};
    std::vector<unsigned char> data = LineData(orphan, 999999);
    CLFile* details = loaded->db.Table(kDetailTable);
    details->SetCurrentSlot(0);
    ASSERT_EQ(details->Write(data.data(), kWriteAllocate, false, 0, 0), noErr);
    // The row takes the slot that the write has just allocated, because ExpectOrder matches
    // records to rows by slot.
    Exec(sql, "INSERT INTO detail VALUES(" + std::to_string(details->CurrentSlot()) + ", 999999, 'ar1148', 123, 0, 1)");
    details->SetCurrentSlot(0);
  }
  static void TearDownTestSuite() { loaded.reset(); }

  static Owned<CSelection> Open(std::int16_t table) { return Owned<CSelection>(NewSelection(table)); }

  static inline std::unique_ptr<LoadedBook> loaded;
  // Borrowed from loaded, so it is valid only until TearDownTestSuite.
  static inline sqlite3* sql = nullptr;
};

TEST_F(LocalSortTest, OneToThreeLevelsAgreeWithOrderBy) {
  for (const SortCase& c : kSorts) {
    SCOPED_TRACE(c.name);
    Owned<CSelection> selection = Open(c.table);
    const std::string from = c.table == kDetailTable ? kDetailFrom : "trans";
    // Both joined tables have a slot column, so the name must be qualified for lines.
    const std::string slot = c.table == kDetailTable ? "detail.slot" : "slot";
    if (c.where == "1") {
      selection->SelectAll();
    } else {
      // This one search stands for any condition other than "1", so its range 5 to 20 has to agree
      // with the where text of the case.
      ASSERT_EQ(selection->Search(0, Period, 262, 5, 20), noErr);
    }
    ASSERT_EQ(selection->VSortByField(std::int16_t(c.fields.size()), c.fields.data(), c.directions.data()), noErr);
    ExpectOrder(*selection, sql,
                "SELECT " + slot + ", " + c.columns + " FROM " + from + " WHERE " + c.where + " ORDER BY " + c.orderBy);
    // The gathering path first walks key 0 ascending, which overwrites the first level's
    // direction, and sets the requested one afterwards. The descending cases would catch that last
    // step being lost.
    EXPECT_EQ(selection->FirstLevelDirection(), c.directions[0]);
  }
}

// The header fields sort by their stored values: LastModifiedTime stamped against slot
// order, then SequenceNumber (the fixture's slots and sequence numbers rise together).
TEST_F(LocalSortTest, HeaderFieldsSortByTheirValues) {
  Owned<CSelection> some = Open(kTransactionTable);
  ASSERT_EQ(some->Search(kSearchNew, Period, kRelationEqual, 7), noErr);
  const std::vector<std::uint32_t> slots = SelectedSlots(*some);
  ASSERT_GT(slots.size(), 3u);
  CLFile* file = loaded->db.Table(kTransactionTable);
  std::vector<unsigned char> data(std::size_t(file->RecordLength()), 0);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    file->SetCurrentSlot(slots[i]);
    ASSERT_EQ(file->ReadRecord(data.data()), noErr);
    // Stamps fall as slots rise: the first slot gets 4000000000, the second 3999999999. Ascending
    // time is therefore the reverse of slot order. The field data is written back as it was read,
    // so the SQL copy still agrees.
    ASSERT_EQ(file->Write(data.data(), kWriteWhole, false, std::uint32_t(4000000000u - i), 0), noErr);
  }
  file->SetCurrentSlot(0);
  std::vector<std::uint32_t> reversed(slots.rbegin(), slots.rend());
  ASSERT_EQ(some->SortByField(1, std::int16_t(LastModifiedTime), kUp), noErr);
  EXPECT_EQ(SelectedSlots(*some), reversed);
  ASSERT_EQ(some->SortByField(1, std::int16_t(SequenceNumber), kDown), noErr);
  EXPECT_EQ(SelectedSlots(*some), reversed);
  ASSERT_EQ(some->SortByField(1, std::int16_t(SequenceNumber), kUp), noErr);
  EXPECT_EQ(SelectedSlots(*some), slots);
}

TEST_F(LocalSortTest, SortByFieldTakesLevelsAsArguments) {
  Owned<CSelection> selection = Open(kTransactionTable);
  selection->SelectAll();
  // Each level is read back as an int and then a 32-bit unsigned direction, so the arguments must
  // be passed in pairs of those types.
  ASSERT_EQ(selection->SortByField(2, int(Period), kUp, int(Gross), kDown), noErr);
  ExpectOrder(*selection, sql, "SELECT slot, period, gross FROM trans ORDER BY period, gross DESC");
}

TEST_F(LocalSortTest, KeySortDescendingPutsTheLargestKeyAtPositionZero) {
  Owned<CSelection> selection = Open(kTransactionTable);
  selection->SelectAll();
  selection->SortByKey(Field(kTransactionTable, TransDate).keyNumber, kDown);
  // The aggregate gives a single row; only its second column, the largest date, is used.
  const auto rows = Rows(sql, "SELECT slot, max(transdate) FROM trans");
  unsigned char date[4] = {};
  selection->GoToFirst();
  EXPECT_EQ(selection->CursorIndex(), 0);
  selection->GetFieldBytes(TransDate, date, 4);
  EXPECT_EQ(std::to_string(ReadLittle32(date)), rows.at(0).second.at(0));
}

TEST_F(LocalSortTest, BadLevelsAreRefusedAndLeaveTheOrderAsItWas) {
  Owned<CSelection> selection = Open(kTransactionTable);
  selection->SelectAll();
  ASSERT_EQ(selection->SortByField(1, int(Gross), kUp), noErr);
  const std::vector<std::uint32_t> before = SelectedSlots(*selection);
  const std::vector<std::int16_t> eleven(11, Gross);
  const std::vector<std::uint32_t> up(11, kUp);
  const std::int16_t gross[] = {Gross, Flags};
  // 998 sits just below the two accepted directions. It is on the second level, so the check must
  // go beyond the first.
  const std::uint32_t bad[] = {kUp, 998};
  const std::int16_t past[] = {Gross, 300};
  const std::uint32_t fine[] = {kUp, kUp};
  const std::int16_t parent[] = {std::int16_t(-4)};
  const struct {
    const char* name;
    std::int16_t count;
    const std::int16_t* fields;
    const std::uint32_t* directions;
    const char* logged;  // null: refused without a message
  } refused[] = {
      {"eleven levels", 11, eleven.data(), up.data(), "bad sort"},
      {"minus eleven levels", -11, eleven.data(), up.data(), "bad sort"},
      {"direction 998", 2, gross, bad, "bad dirn"},
      {"field past the table", 2, past, fine, "field out of range"},
      {"parent field of a table without a parent", 1, parent, fine, nullptr},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    // Puts a known text in place of the last message, so that one left by the previous case cannot
    // satisfy the check, and a silent refusal can be recognised.
    LogMessage("[INFO] before");
    EXPECT_EQ(selection->VSortByField(r.count, r.fields, r.directions), kSearchRefusedErr);
    if (r.logged) {
      EXPECT_NE(GetLastMessage().find(r.logged), std::string::npos) << GetLastMessage();
    } else {
      EXPECT_EQ(GetLastMessage(), "before");
    }
    // Levels are checked before the selection is touched, so the order by Gross must survive each
    // refusal.
    EXPECT_EQ(SelectedSlots(*selection), before);
  }
  // One pair is enough here, since the count is refused before any variable argument is read.
  EXPECT_EQ(selection->SortByField(11, 0, kUp), kSearchRefusedErr);
  EXPECT_EQ(SelectedSlots(*selection), before);
}

// The value of a calculated sort: the transaction's Gross negated, as a double.
void NegatedGross(CRecord& record, void* value) {
  const FieldDescriptor& gross = Field(kTransactionTable, Gross);
  // Descriptor offsets count from the start of the record header, while RecordData() begins after
  // it, hence the subtraction. A Gross of 1250 cents gives -1250.0, so an ascending sort puts the
  // largest amounts first.
  const double amount = -double(MoneyToCents(LoadMoneyValue(record.RecordData() + gross.offset - kRecordHeaderBytes)));
  std::memcpy(value, &amount, 8);
}

TEST_F(LocalSortTest, CalculatedSortOrdersByTheComputedValue) {
  Owned<CSelection> selection = Open(kTransactionTable);
  selection->SelectAll();
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  // The sort moves the selection and calls ReadCurrent on this record, so the record has to be
  // attached to that same selection.
  record->AttachSelection(selection.get());
  FieldDescriptor value;
  value.type = kDoubleField;
  // The engine reserves this many bytes per record, and NegatedGross writes exactly 8.
  value.length = 8;
  ASSERT_EQ(selection->CalculatedSort(record.get(), &NegatedGross, &value, kUp, nullptr), noErr);
  ExpectOrder(*selection, sql, "SELECT slot, gross FROM trans ORDER BY gross DESC");

  // Without a value function the expression cannot be evaluated here: ascending slots.
  EXPECT_EQ(selection->CalculatedSort(record.get(), nullptr, &value, kUp, "Gross*2"), kSearchRefusedErr);
  // Unlike a refused field sort, this refusal comes after the order table has been dropped, so the
  // previous order is gone. The selection still holds every record of the table.
  std::vector<std::uint32_t> slots = SelectedSlots(*selection);
  EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));
  EXPECT_EQ(std::int32_t(slots.size()), selection->TableRecordCount());
}

}  // namespace
