/*
 * Runs searches on a selection of transactions and compares the slots it then holds with the rows
 * SQLite returns for the same condition, or with the loaded book itself. One book and its SQL copy
 * are loaded once and shared by the tests, while each check builds its own selection, so no
 * selection state passes between them. A table of cases drives the main test: each value is
 * encoded once as stored bytes for the search and once as an SQL literal, and the two must mean
 * the same. Separate tests cover by-value arguments, refusals, empty selections, key lookups,
 * constriction and general searches.
 */
#include <gtest/gtest.h>

#include <cstring>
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
#include "storage/field_codec.h"

namespace {

using namespace selection_fixture;

constexpr std::int16_t kT = kTransactionTable;
constexpr std::int16_t kD = kDetailTable;

// The specifier of a Detail field searched from a Transaction selection.
constexpr std::int32_t DetailField(std::int16_t field) {
  // The top bit makes the specifier negative, which CaseField and TransactionCondition use to tell
  // a Detail field from a Transaction field. The table number sits in bits 16 and up and the field
  // in the low 16 bits. The field must not be negative, since sign extension would overwrite the
  // table bits.
  return std::int32_t(0x80000000u | (std::uint32_t(kD) << 16) | std::uint32_t(field));
}

// A search value: its stored form for the field and its SQL literal.
struct Value {
  // Sql() goes by this kind while Stored() goes by the field's type, so a case must pair them
  // properly: a text field needs kText, a money field kMoney, a double field kReal. The default, a
  // number 0 with empty text, serves as the unused second value.
  enum Kind { kNumber, kText, kMoney, kReal } kind = kNumber;
  std::int64_t number = 0;
  std::string text;
  double real = 0;

  static Value Number(std::int64_t n) { return {kNumber, n, "", 0}; }
  static Value Text(std::string t) { return {kText, 0, std::move(t), 0}; }
  // The amount stays a whole number of cents in both forms, so 750000 is written to SQL as 750000
  // with no decimal point.
  static Value Cents(std::int64_t c) { return {kMoney, c, "", 0}; }
  static Value Real(double r) { return {kReal, 0, "", r}; }

  // The stored form for the field, in a buffer as long as the widest value.
  std::vector<unsigned char> Stored(const FieldDescriptor& field) const {
    std::vector<unsigned char> out(256, 0);
    switch (field.type) {
      case kTextField: PutText(out.data(), text); break;
      case kMoneyField: PutMoney(out.data(), number); break;
      case kDoubleField: PutDouble(out.data(), real); break;
      case kShortField:
      // The cast keeps the low 16 bits, so a negative period survives in two's complement: -2
      // becomes 0xFFFE, stored as the bytes FE FF.
      case kBooleanField: WriteLittle16(out.data(), std::uint16_t(number)); break;
      default: WriteLittle32(out.data(), std::uint32_t(number)); break;
    }
    return out;
  }
  std::string Sql() const {
    // The text is put between quotes without escaping, so a case value must not contain a single
    // quote.
    if (kind == kText) return "'" + text + "'";
    if (kind == kReal) return std::to_string(real);
    return std::to_string(number);
  }
};

// One search: the field, the relation, the value(s) and the same condition in SQL over the
// column (for a Detail field, the condition on the line; a transaction matches when one
// of its lines does).
struct SearchCase {
  const char* name;
  // Zero or above is a field of the Transaction table itself; negative is a specifier built by
  // DetailField.
  std::int32_t field;
  // A code from 256 to 263; Condition spells out the operator each one stands for.
  std::int16_t relation;
  Value value;
  Value value2;
  std::string sql;  // empty: built from column, relation and values
  // Used only when sql is empty. Pattern cases leave it blank and write their own sql, because
  // Condition would compare the pattern as literal text.
  const char* column = "";
  std::int16_t flags = 0;  // 0x200 for a wildcard scan
};

// Handwritten SQL takes precedence; otherwise the relation code picks the operator. The second
// value matters only for 262.
std::string Condition(const SearchCase& c) {
  if (!c.sql.empty()) return c.sql;
  const std::string col = c.column;
  switch (c.relation) {
    case 256: return col + " < " + c.value.Sql();
    case 257: return col + " > " + c.value.Sql();
    case 258: return col + " = " + c.value.Sql();
    case 259: return col + " <> " + c.value.Sql();
    case 260: return col + " <= " + c.value.Sql();
    case 261: return col + " >= " + c.value.Sql();
    // The search accepts its bounds in either order, but SQL BETWEEN matches nothing when the low
    // bound comes second, hence min and max. For 'inv5' and 'CHQ' this gives BETWEEN 'CHQ' AND
    // 'inv5'. Between plain literals min and max compare bytes, so upper case sorts before lower
    // case; mixed-case bounds must keep the same order when case is ignored.
    case 262: return col + " BETWEEN min(" + c.value.Sql() + "," + c.value2.Sql() + ") AND max(" + c.value.Sql() +
                     "," + c.value2.Sql() + ")";
    case 263: return "(" + col + " & " + c.value.Sql() + ") <> 0";
  }
  // An unlisted relation code yields a condition that is false for every row.
  return "0";
}

// Finds the descriptor whose type decides how Stored() encodes the value. For a Detail specifier
// the low 16 bits alone are the field number.
const FieldDescriptor& CaseField(std::int32_t specifier) {
  return specifier < 0 ? Field(kD, std::int16_t(specifier & 0xFFFF)) : Field(kT, std::int16_t(specifier));
}

std::string TransactionCondition(const SearchCase& c) {
  if (c.field >= 0) return Condition(c);
  // Both tables have columns such as gross and flags. Inside the subquery an unqualified name
  // resolves to detail first, so the condition tests the line and not its transaction. EXISTS also
  // yields a transaction once, however many of its lines match.
  return "EXISTS(SELECT 1 FROM detail WHERE detail.parentseq = trans.seq AND " + Condition(c) + ")";
}

class LocalSearchTest : public testing::Test {
 protected:
  // Loading happens once for the whole suite. Later tests read the same book, so a test that
  // changed its records would alter what the others see.
  static void SetUpTestSuite() {
    loaded = std::make_unique<LoadedBook>((std::filesystem::temp_directory_path() / "search.doc").string(), BookSize());
    sql = loaded->sql.get();
  }
  static void TearDownTestSuite() { loaded.reset(); }

  Owned<CFilesystemSelection> Transactions() {
    // The downcast is unchecked: it relies on NewSelection giving a CFilesystemSelection for this
    // table.
    return Owned<CFilesystemSelection>(static_cast<CFilesystemSelection*>(NewSelection(kT)));
  }

  // Runs a case with a conjunction on a selection and checks the slots against SQLite.
  void Check(const SearchCase& c, std::int16_t conjunction) {
    SCOPED_TRACE(std::string(c.name) + " conjunction " + std::to_string(conjunction));
    auto selection = Transactions();
    const std::string base = "period BETWEEN 5 AND 20";
    // Conjunction 0 replaces the selection and needs no starting set. The others combine with
    // existing members, so periods 5 to 20 are selected first and verified, which keeps a faulty
    // start from being blamed on the case.
    if (conjunction != 0) {
      ASSERT_EQ(selection->Search(0, TransactionFields::Period, 262, 5, 20), noErr);
      ASSERT_EQ(SelectedSlots(*selection), QuerySlots(sql, "SELECT slot FROM trans WHERE " + base + " ORDER BY slot"));
    }
    const FieldDescriptor& field = CaseField(c.field);
    const std::vector<unsigned char> value = c.value.Stored(field);
    const std::vector<unsigned char> value2 = c.value2.Stored(field);
    // The flags share the argument with the conjunction: keeping matches (1) with a wildcard scan
    // (0x200) passes 0x201.
    ASSERT_EQ(selection->SearchField(std::int16_t(conjunction | c.flags), c.field, c.relation, value.data(),
                                     value2.data()),
              noErr);
    const std::string condition = TransactionCondition(c);
    // Indexed by conjunction: 0 replaces, 1 keeps matches, 2 adds matches, 3 removes them. For
    // "period <>" 7 under conjunction 3, removing everything but 7 from periods 5 to 20 leaves
    // just period 7. The parentheses keep AND, OR and NOT applied to the condition as a whole.
    const std::string where[] = {condition, base + " AND (" + condition + ")", base + " OR (" + condition + ")",
                                 base + " AND NOT (" + condition + ")"};
    const std::vector<std::uint32_t> expected =
        QuerySlots(sql, "SELECT slot FROM trans WHERE " + where[conjunction] + " ORDER BY slot");
    // The vectors are compared element by element, so the slots must also come out in ascending
    // order, without duplicates.
    EXPECT_EQ(SelectedSlots(*selection), expected);
    EXPECT_EQ(selection->Count(), std::int32_t(expected.size()));
  }

  static inline std::unique_ptr<LoadedBook> loaded;
  // Borrowed from loaded, which owns the connection; it is usable only while loaded exists.
  static inline sqlite3* sql = nullptr;
};

using namespace TransactionFields;
namespace D = DetailFields;
using V = Value;

// Every relation on indexed and unindexed fields of each type, on sub-table fields and
// with patterns; each runs under the four conjunctions.
const std::vector<SearchCase> kCases = {
    // Indexed text (letter case ignored), including a prefix pattern along the key.
    {"ref <", OurRef, 256, V::Text("Dep5"), {}, "", "ourref"},
    {"ref >", OurRef, 257, V::Text("INV9"), {}, "", "ourref"},
    {"ref = other case", OurRef, 258, V::Text("AB77"), {}, "", "ourref"},
    {"ref <>", OurRef, 259, V::Text("chq10"), {}, "", "ourref"},
    {"ref <=", OurRef, 260, V::Text("JN3"), {}, "", "ourref"},
    {"ref >=", OurRef, 261, V::Text("zx1"), {}, "", "ourref"},
    {"ref between", OurRef, 262, V::Text("CHQ"), V::Text("inv5"), "", "ourref"},
    {"ref between high first", OurRef, 262, V::Text("inv5"), V::Text("CHQ"), "", "ourref"},
    {"ref prefix", OurRef, 258, V::Text("inv1@"), {}, "ourref LIKE 'inv1%'"},
    {"type = other case", Type, 258, V::Text("dii"), {}, "", "type"},
    {"name prefix <>", NameCode, 259, V::Text("duvi@"), {}, "namecode NOT LIKE 'duvi%'"},
    // Indexed date and short (signed: periods below zero).
    {"date <", TransDate, 256, V::Number(MakeDate(1, 3, 2021)), {}, "", "transdate"},
    {"date >=", TransDate, 261, V::Number(MakeDate(15, 6, 2024)), {}, "", "transdate"},
    {"date between", TransDate, 262, V::Number(MakeDate(31, 12, 2023)), V::Number(MakeDate(1, 1, 2022)), "",
     "transdate"},
    {"date between past the last", TransDate, 262, V::Number(MakeDate(1, 6, 2025)), V::Number(MakeDate(1, 1, 2031)),
     "", "transdate"},
    {"date between before the first", TransDate, 262, V::Number(MakeDate(1, 1, 2001)),
     V::Number(MakeDate(1, 1, 2010)), "", "transdate"},
    {"period <", Period, 256, V::Number(8), {}, "", "period"},
    {"period >", Period, 257, V::Number(15), {}, "", "period"},
    {"period =", Period, 258, V::Number(12), {}, "", "period"},
    {"period = below zero", Period, 258, V::Number(-2), {}, "", "period"},
    {"period <>", Period, 259, V::Number(7), {}, "", "period"},
    {"period <=", Period, 260, V::Number(-1), {}, "", "period"},
    {"period >=", Period, 261, V::Number(19), {}, "", "period"},
    {"period bits (indexed)", Period, 263, V::Number(4), {}, "", "period"},
    // Unindexed fields: money, long bits, text, boolean, double, date.
    {"gross <", Gross, 256, V::Cents(-500000), {}, "", "gross"},
    {"gross >", Gross, 257, V::Cents(750000), {}, "", "gross"},
    {"gross =", Gross, 258, V::Cents(0), {}, "", "gross"},
    {"gross <>", Gross, 259, V::Cents(0), {}, "", "gross"},
    {"gross <=", Gross, 260, V::Cents(-1), {}, "", "gross"},
    {"gross >=", Gross, 261, V::Cents(12), {}, "", "gross"},
    {"gross between high first", Gross, 262, V::Cents(20000), V::Cents(-20000), "", "gross"},
    {"flags bit 2", Flags, 263, V::Number(0x4), {}, "", "flags"},
    {"flags top bit", Flags, 263, V::Number(std::int64_t(std::int32_t(0x80000000u))), {}, "", "flags"},
    {"flags =", Flags, 258, V::Number(5), {}, "", "flags"},
    {"their ref =", TheirRef, 258, V::Text("apple BANANA"), {}, "", "theirref"},
    {"their ref <", TheirRef, 256, V::Text("cash"), {}, "", "theirref"},
    {"their ref between", TheirRef, 262, V::Text("bank"), V::Text("fee"), "", "theirref"},
    {"hold", Hold, 258, V::Number(1), {}, "", "hold"},
    {"rate >", ExchangeRate, 257, V::Real(1.0), {}, "", "rate"},
    {"due date none", DueDate, 258, V::Number(0), {}, "", "duedate"},
    {"due date >", DueDate, 257, V::Number(MakeDate(1, 7, 2023)), {}, "", "duedate"},
    // Contains patterns (scanned even on an indexed field) and wildcard scans.
    {"their ref contains", TheirRef, 258, V::Text("@ab@"), {}, "instr(lower(theirref), 'ab') > 0"},
    {"name contains", NameCode, 258, V::Text("@AR@"), {}, "instr(lower(namecode), 'ar') > 0"},
    {"name not contains", NameCode, 259, V::Text("@r1@"), {}, "instr(lower(namecode), 'r1') = 0"},
    {"ref wildcard", OurRef, 258, V::Text("I?V1@"), {}, "ourref LIKE 'i_v1%'", "", 0x200},
    {"their ref wildcard <>", TheirRef, 259, V::Text("?pple@"), {}, "theirref NOT LIKE '_pple%'", "", 0x200},
    // Detail fields: the transactions with a matching line.
    {"line account =", DetailField(D::Account), 258, V::Text("ar1148"), {}, "", "account"},
    {"line account <", DetailField(D::Account), 256, V::Text("2-"), {}, "", "account"},
    {"line account <>", DetailField(D::Account), 259, V::Text("GST1222"), {}, "", "account"},
    {"line account between", DetailField(D::Account), 262, V::Text("4-2"), V::Text("1-"), "", "account"},
    {"line gross >", DetailField(D::Gross), 257, V::Cents(50000), {}, "", "gross"},
    {"line flags bit 15", DetailField(D::Flags), 263, V::Number(0x8000), {}, "", "(flags & 65535)"},
    {"line account contains", DetailField(D::Account), 258, V::Text("@37@"), {}, "instr(account, '37') > 0"},
};

TEST_F(LocalSearchTest, EveryRelationAndConjunctionAgreesWithSqlite) {
  for (const SearchCase& c : kCases) {
    // Conjunctions stop at 3 because Check uses the number as an index into its four WHERE
    // clauses.
    for (std::int16_t conjunction = 0; conjunction <= 3; ++conjunction) Check(c, conjunction);
  }
}

TEST_F(LocalSearchTest, ByValueArgumentsAreReadAtTheFieldsWidth) {
  struct ByValue {
    std::int32_t field;
    std::int16_t relation;
    std::intptr_t value;
    std::intptr_t value2;
    std::string sql;
  };
  double rate = 1.0;
  std::intptr_t rateBits = 0;
  // Search takes its values as integers, so the double travels as its bit pattern. A plain
  // conversion would pass the integer 1, whose bits are not those of 1.0. Copying 8 bytes needs an
  // intptr_t of at least that size.
  std::memcpy(&rateBits, &rate, 8);
  const ByValue cases[] = {
      {Period, 258, -2, 0, "period = -2"},
      {Flags, 263, 0x10, 0, "(flags & 16) <> 0"},
      {TransDate, 262, MakeDate(1, 1, 2024), MakeDate(1, 2, 2021), "transdate BETWEEN " +
                                                                      std::to_string(MakeDate(1, 2, 2021)) + " AND " +
                                                                      std::to_string(MakeDate(1, 1, 2024))},
      {Hold, 259, 1, 0, "hold = 0"},
      {ExchangeRate, 258, rateBits, 0, "rate = 1.0"},
  };
  for (const ByValue& c : cases) {
    SCOPED_TRACE(c.sql);
    auto selection = Transactions();
    ASSERT_EQ(selection->Search(0, c.field, c.relation, c.value, c.value2), noErr);
    EXPECT_EQ(SelectedSlots(*selection), QuerySlots(sql, "SELECT slot FROM trans WHERE " + c.sql + " ORDER BY slot"));
  }
}

TEST_F(LocalSearchTest, BadArgumentsAreRefusedAndLeaveTheSelectionAsItWas) {
  auto selection = Transactions();
  ASSERT_EQ(selection->Search(0, Period, 258, 7, 0), noErr);
  const std::vector<std::uint32_t> before = SelectedSlots(*selection);
  // With an empty starting selection, a refused search that wrongly cleared it would go unnoticed.
  ASSERT_FALSE(before.empty());
  float disc = 0.5f;
  // Each row spoils one argument and keeps the others well formed. The relation rows sit just
  // outside the accepted 256 to 263, and conjunction 4 is one past the last.
  const struct {
    const char* name;
    std::int16_t conjunction;
    std::int32_t field;
    std::int16_t relation;
  } refused[] = {
      {"float field", 0, PromptPaymentDisc, 258},
      {"relation 255", 0, Period, 255},
      {"relation 264", 1, Period, 264},
      {"conjunction 4", 4, Period, 258},
      {"field past the table", 0, 200, 258},
      {"table not below", 0, std::int32_t(0x80000000u | (std::uint32_t(kNameTable) << 16) | 4u), 258},
      {"sub-table field past its table", 0, DetailField(300), 258},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    // Replaces the last message, so that the text logged by the previous row's refusal cannot
    // satisfy the check below.
    LogMessage("[INFO] before");
    EXPECT_EQ(selection->SearchField(r.conjunction, r.field, r.relation, &disc, &disc), kSearchRefusedErr);
    EXPECT_NE(GetLastMessage().find("bad search params"), std::string::npos) << GetLastMessage();
    EXPECT_EQ(SelectedSlots(*selection), before);
  }
}

TEST_F(LocalSearchTest, KeepAndRemoveOnAnEmptySelectionStayEmpty) {
  auto selection = Transactions();
  const std::vector<unsigned char> value = V::Text("INV1").Stored(Field(kT, OurRef));
  // Keep, remove, and keep with the wildcard flag. Relation 259 asks for references other than
  // INV1, so a search that ignored the conjunction and scanned the table could add members and
  // raise the count.
  for (std::int16_t conjunction : {1, 3, 1 | 0x200}) {
    ASSERT_EQ(selection->SearchField(conjunction, OurRef, 259, value.data(), nullptr), noErr);
    EXPECT_EQ(selection->Count(), 0);
  }
}

TEST_F(LocalSearchTest, KeyLookupsCountAndFetchFromTheWholeTable) {
  auto selection = Transactions();  // empty: lookups ignore the members
  const std::int16_t nameKey = Field(kT, NameCode).keyNumber;
  for (const char* name : {"Duvi3", "duvi3", "ACME0", "nobody"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> value = V::Text(name).Stored(Field(kT, NameCode));
    const std::vector<std::uint32_t> slots =
        QuerySlots(sql, std::string("SELECT slot FROM trans WHERE namecode = '") + name + "' ORDER BY slot");
    EXPECT_EQ(selection->CountKeyMatches(nameKey, value.data()), std::int32_t(slots.size()));
    unsigned char ref[12] = {};
    // A null buffer of size 0 asks only whether the key exists; the call after it copies the field
    // and must give the same answer.
    EXPECT_EQ(selection->FetchFieldByKey(nameKey, value.data(), OurRef, nullptr, 0), !slots.empty());
    ASSERT_EQ(selection->FetchFieldByKey(nameKey, value.data(), OurRef, ref, sizeof ref), !slots.empty());
    // Without a match there is no reference to compare and no next record to step to.
    if (slots.empty()) continue;
    // Equal keys lie in record-address order: the last is the highest slot.
    auto refText = [&](std::uint32_t slot) {
      for (const Transaction& t : loaded->book)
        if (t.slot == slot) return t.ourRef;
      return std::string();
    };
    // The first byte of the fetched field is its length and the characters follow, so the text is
    // read from ref + 1 with no terminator needed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ref + 1), ref[0]), refText(slots.back()));
    // Continues from the fetch above, so it must come after it with the same key. With matching
    // slots 40 and 90, the first fetch gives the reference of 90 and this one that of 40.
    ASSERT_TRUE(selection->FetchFieldByKeyNext(nameKey, value.data(), OurRef, ref, sizeof ref));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ref + 1), ref[0]), refText(slots.front()));
    EXPECT_EQ(selection->Count(), 0);
  }
}

TEST_F(LocalSearchTest, SearchesStayWithinTheConstriction) {
  auto selection = Transactions();
  ASSERT_EQ(selection->Search(0, Period, 262, 5, 20), noErr);
  // Fixes the present members, periods 5 to 20, as the limit for the searches that follow, even
  // those with conjunction 0.
  selection->Constrict(true);
  const std::string base = "period BETWEEN 5 AND 20";
  const std::vector<unsigned char> held = V::Number(1).Stored(Field(kT, Hold));
  const std::vector<unsigned char> name = V::Text("duvi@").Stored(Field(kT, NameCode));
  // A scan and a key walk, each replacing the selection.
  ASSERT_EQ(selection->SearchField(0, Hold, 258, held.data(), nullptr), noErr);
  EXPECT_EQ(SelectedSlots(*selection), QuerySlots(sql, "SELECT slot FROM trans WHERE " + base + " AND hold ORDER BY slot"));
  // The expected rows leave out the hold condition: the limit is still the set constricted above,
  // not the result of the previous search.
  ASSERT_EQ(selection->SearchField(0, NameCode, 258, name.data(), nullptr), noErr);
  EXPECT_EQ(SelectedSlots(*selection),
            QuerySlots(sql, "SELECT slot FROM trans WHERE " + base + " AND namecode LIKE 'duvi%' ORDER BY slot"));
  // Once the limit is lifted, the same search reaches the whole table again.
  selection->Constrict(false);
  ASSERT_EQ(selection->SearchField(0, NameCode, 258, name.data(), nullptr), noErr);
  EXPECT_EQ(SelectedSlots(*selection), QuerySlots(sql, "SELECT slot FROM trans WHERE namecode LIKE 'duvi%' ORDER BY slot"));
}

// Keeps held transactions.
bool IsHeld(CRecord& record) {
  const FieldDescriptor& hold = Field(kT, Hold);
  // The descriptor's offset counts from the start of the record header, whereas RecordData()
  // points past it, so the header length is subtracted. The flag is 16 bits wide, as in
  // Value::Stored.
  return ReadLittle16(record.RecordData() + hold.offset - kRecordHeaderBytes) != 0;
}

TEST_F(LocalSearchTest, GeneralSearchKeepsMatchingRecordsInTheirOrder) {
  auto selection = Transactions();
  ASSERT_EQ(selection->Search(0, Period, 262, 5, 20), noErr);
  // Sorting by amount gives an order that need not follow the slots, so a search that rebuilt the
  // list in slot order would show up.
  ASSERT_EQ(selection->SortByField(1, int(Gross), kDirectionDescending), noErr);
  // Declared after the selection it is attached to, so it is destroyed first, while that selection
  // still exists.
  Owned<CRecord> record(NewRecordForTable(kT));
  record->AttachSelection(selection.get());
  std::vector<std::uint32_t> expected;
  // The outer loop walks the selection, which gives the expected list the sorted order; walking
  // the book outside would give book order instead.
  for (std::uint32_t slot : SelectedSlots(*selection)) {
    for (const Transaction& t : loaded->book)
      if (t.slot == slot && t.hold) expected.push_back(slot);
  }
  ASSERT_FALSE(expected.empty());
  selection->SearchGeneral(record.get(), &IsHeld, nullptr);
  EXPECT_EQ(SelectedSlots(*selection), expected);

  // Every transaction may be deleted; an expression keeps its matches in their order, and
  // a bad one leaves the selection as it was.
  selection->SearchGeneral(nullptr, nullptr, "*deletable");
  EXPECT_EQ(SelectedSlots(*selection), expected);
  selection->SearchGeneral(record.get(), nullptr, "Hold");
  EXPECT_EQ(SelectedSlots(*selection), expected);
  // Built from expected because each search narrows what the last one left. Slots 9, 7 and 4 with
  // 500, 0 and -20 cents leave only slot 9, as zero is not above zero.
  std::vector<std::uint32_t> positive;
  for (std::uint32_t slot : expected) {
    for (const Transaction& t : loaded->book)
      if (t.slot == slot && t.cents > 0) positive.push_back(slot);
  }
  selection->SearchGeneral(nullptr, nullptr, "Gross > 0");
  EXPECT_EQ(SelectedSlots(*selection), positive);
  // The expression lacks its right-hand side. Members and order must stay as they were, and the
  // failure shows only in the logged message.
  selection->SearchGeneral(nullptr, nullptr, "Gross >");
  EXPECT_EQ(SelectedSlots(*selection), positive);
  EXPECT_NE(GetLastMessage().find("SearchGeneral"), std::string::npos);
}

}  // namespace
