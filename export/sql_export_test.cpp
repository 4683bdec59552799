// The SQL export: every table's script loads into sqlite3 with equal counts and sums,
// awkward texts come back byte for byte, literals and quoting per dialect as a table, the
// MySQL-style statements of 200 rows, and withheld fields as NULL.
#include "export/sql_export.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "export/export_test_util.h"
#include "foundation/dates.h"
#include "foundation/text_search.h"
#include "records/record_factory.h"
#include "storage/file.h"

namespace {

using namespace export_test;
using record_test::SetMoney;

// Dropping before creating lets a script load over a table that already exists; without the create
// flag the INSERT statements would need a table made beforehand.
constexpr std::uint32_t kSQLiteScript = kSQLExportSQLite | kSQLExportDrop | kSQLExportCreate;

// Uses the sqlite3 program as the judge: a test exports to a script, Load runs it into a database
// file, and Query reads the result back for comparison with the records.
class SQLExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // The skip leaves SetUp at once and the test body does not run, even for tests that only
    // compare strings.
    if (!HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    database = PathOf("books.sqlite");
  }

  // Loads the script into the database with the sqlite3 program; its complaint, if any.
  bool Load(const std::string& script) {
    // With -bail the program stops at the first failing statement instead of running on through
    // the rest of the script. The result is true when the run yields a value.
    return RunOracle({"sqlite3", "-bail", database, ".read " + script}).has_value();
  }
  std::string Query(const std::string& sql) {
    std::string out = RunTool({"sqlite3", database, sql});
    // Removes just the line feed that sqlite3 prints after the row, so a line feed belonging to
    // the value itself would remain.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  std::string database;
};

// Sum of a money field over a selection, in cents.
std::int64_t SumCents(CSelection& selection, std::int16_t field) {
  Owned<CRecord> record(NewRecordForTable(selection.TableNumber()));
  record->AttachSelection(&selection);
  // 64 bits are needed: the three lines of the first test add up to 1234 - 1 + 9999999999 =
  // 10000001232 cents.
  std::int64_t cents = 0;
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    // Each amount is rounded to whole cents before adding, so binary fractions cannot build up
    // over the records. Records that do not load are passed over, as in the export.
    if (record->LoadAt(i)) cents += std::llround(record->GetNumber(field) * 100);
  }
  return cents;
}

// Stores one detail line that refers to its parent by number only; no parent record is made here.
// A failed ASSERT leaves this helper, not the calling test.
void AddLine(std::int32_t parent, const char* account, double debit) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Clear();
  line->SetField(DetailFields::ParentSeq, &parent);
  record_test::SetText(*line, DetailFields::Account, account);
  SetMoney(*line, DetailFields::Debit, debit);
  ASSERT_EQ(line->Write(), noErr);
}

TEST_F(SQLExportTest, EveryTableLoadsIntoSqliteWithEqualCountsAndSums) {
  for (const AwkwardName& name : AwkwardNames()) AddAwkwardName(name);
  AddLine(1, "1000-", 12.34);
  AddLine(1, "2000-", -0.01);
  AddLine(2, "3000-", 99999999.99);
  // One script for the whole document: each table appended to the open file.
  Owned<CTextFile> file = FileNamed("all.sql");
  // kSQLExportAppend expects a file already created and open. Without that flag each export would
  // start the file afresh and only the last table would remain.
  ASSERT_EQ(file->Create(0, 0, false), noErr);
  ASSERT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
    Owned<CSelection> selection = All(table);
    // Each call writes its own BEGIN and END TRANSACTION, so the tables follow one another as
    // separate transactions.
    ASSERT_TRUE(ExportSelectionAsSQL(*selection, file.get(), 0, INT32_MAX, kSQLiteScript | kSQLExportAppend));
  }
  // Closed before sqlite3, a separate process, reads the script.
  ASSERT_EQ(file->Close(), noErr);
  ASSERT_TRUE(Load(PathOf("all.sql"))) << ReadTextFile(PathOf("all.sql")).substr(0, 2000);
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
    Owned<CSelection> selection = All(table);
    const std::string name = PStrToString(selection->Table()->name);
    std::string lower;
    // The cast matters because std::tolower is undefined for negative char values.
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Query("SELECT count(*) FROM \"" + lower + "\";"), std::to_string(selection->Count())) << name;
  }
  Owned<CSelection> details = All(kDetailTable);
  // The column name contains a dot and must be quoted, or SQL would read it as column debit of
  // table detail. The sum is rounded first because CAST to INTEGER cuts off the fraction.
  EXPECT_EQ(Query("SELECT CAST(round(sum(\"detail.debit\") * 100) AS INTEGER) FROM detail;"),
            std::to_string(SumCents(*details, DetailFields::Debit)));
  EXPECT_EQ(Query("SELECT max(\"detail.debit\") FROM detail;"), "99999999.99");
}

TEST_F(SQLExportTest, AwkwardTextsComeBackByteForByte) {
  const std::vector<AwkwardName> names = AwkwardNames();
  for (const AwkwardName& name : names) AddAwkwardName(name);
  Owned<CSelection> selection = All(kNameTable);
  Owned<CTextFile> file = FileNamed("names.sql");
  ASSERT_TRUE(ExportSelectionAsSQL(*selection, file.get(), 0, INT32_MAX, kSQLiteScript));
  ASSERT_TRUE(Load(PathOf("names.sql")));
  for (const AwkwardName& name : names) {
    // Compared as hexadecimal, so line breaks and other awkward bytes cannot be confused with the
    // program's own output format. The code is put into the query as it stands and so must not
    // contain an apostrophe.
    EXPECT_EQ(Query("SELECT hex(name) FROM name WHERE code = '" + std::string(name.code) + "';"), Hex(name.name))
        << name.code;
  }
  // Line breaks in the text turn the literal into pieces joined by ||, which binds tighter than =,
  // so the comparison still sees one whole value.
  EXPECT_EQ(Query("SELECT count(*) FROM name WHERE comment = '" + SQLQuoteText(LongText(), kSQLExportSQLite) + "';"),
            std::to_string(names.size()));
  EXPECT_EQ(Query("SELECT count(*) FROM name WHERE creditcardnum IS NULL;"), std::to_string(names.size()));
  // Searches the entire script, so the number may not turn up in some other column either.
  EXPECT_EQ(ReadTextFile(PathOf("names.sql")).find("4111111111111111"), std::string::npos);
}

TEST_F(SQLExportTest, QuotingKeepsEveryTextInsideItsLiteral) {
  struct Case {
    std::string text;
    std::uint32_t flags;
    std::string quoted;
  };
  // For a backslash followed by an apostrophe, the MySQL-style result is two backslashes and two
  // apostrophes: the backslash is doubled too, so it cannot escape the quote after it. In the
  // SQLite dialect CR LF closes the literal twice, leaving an empty '' between the two char()
  // calls.
  const Case cases[] = {
      {"O'Brien", kSQLExportSQLite, "O''Brien"},
      {"O'Brien", 0, "O''Brien"},
      {"a\\b", kSQLExportSQLite, "a\\b"},
      {"a\\b", 0, "a\\\\b"},
      {"a\r\nb\tc", kSQLExportSQLite, "a'||char(13)||''||char(10)||'b\tc"},
      {"a\r\nb\tc", 0, "a\\r\\nb\\tc"},
      {"z\x1Az", 0, "z\\Zz"},
      {"\\'", 0, "\\\\''"},
      {"caf\xC3", kSQLExportSQLite, "caf"},         // a sequence cut at the end
      {"caf\xE9!", kSQLExportSQLite, "caf\xC3\xA9!"},  // ANSI text
  };
  StQuietLog quiet;
  for (const Case& c : cases) EXPECT_EQ(SQLQuoteText(c.text, c.flags), c.quoted) << c.text;
}

// The record is never written: SQLValueText works on the fields held in memory.
TEST_F(SQLExportTest, LiteralsArePrintedFromTypedValues) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Clear();
  record_test::SetText(*name, NameFields::Code, "LIT");
  // 16 bits wide, since SQLValueText reads a boolean field as a 16-bit number.
  const std::uint16_t held = 1;
  name->SetField(NameFields::Hold, &held);
  // Becomes -1205 cents, printed as 1205 / 100 = 12 and 1205 % 100 = 5 padded to "05", with the
  // sign in front.
  SetMoney(*name, NameFields::Discount, -12.05);
  // Infinity has no SQL literal, so the largest round power, 1e308, is expected in its place.
  const double split = std::numeric_limits<double>::infinity();
  name->SetField(NameFields::SplitPercent, &split);
  const Date1904 march = MakeDate(1, 3, 2024);
  name->SetField(NameFields::DateOfLastSale, &march);
  const std::int16_t colour = 2;
  name->SetField(NameFields::Colour, &colour);
  // Checks the sign: the same 16 bits read as unsigned would print 65516.
  const std::int16_t terms = -20;  // day 20 of the following month
  name->SetField(NameFields::DebtorTerms, &terms);
  struct Case {
    std::int16_t field;
    std::uint32_t flags;
    std::string literal;
  };
  const Case cases[] = {
      {NameFields::Code, kSQLExportSQLite, "'LIT'"},
      {NameFields::Hold, kSQLExportSQLite, "1"},
      {NameFields::Hold, 0, "1"},
      {NameFields::Discount, 0, "-12.05"},
      {NameFields::SplitPercent, kSQLExportSQLite, "1e308"},
      {NameFields::DateOfLastSale, kSQLExportSQLite, "'2024-03-01'"},
      {NameFields::Colour, kSQLExportSQLite, "'Red'"},
      {NameFields::CreditCardNum, kSQLExportSQLite, "NULL"},
      {NameFields::DebtorTerms, kSQLExportSQLite, "-20"},
  };
  for (const Case& c : cases) EXPECT_EQ(SQLValueText(*name, c.field, c.flags), c.literal) << c.field;
  // Zero means no date and must give NULL, not the first day of the 1904 calendar.
  const Date1904 none = 0;
  name->SetField(NameFields::DateOfLastSale, &none);
  EXPECT_EQ(SQLValueText(*name, NameFields::DateOfLastSale, 0), "NULL");
}

TEST_F(SQLExportTest, CreateTableNamesColumnTypesPerDialect) {
  const TableDescriptor& names = *All(kNameTable)->Table();
  const std::string sqlite = BuildCreateTableSQL(names, kSQLExportSQLite);
  const std::string mysql = BuildCreateTableSQL(names, 0);
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(sqlite.rfind("CREATE TABLE IF NOT EXISTS \"name\" ( \"sequencenumber\" INTEGER, ", 0), 0u) << sqlite;
  EXPECT_EQ(mysql.rfind("CREATE TABLE IF NOT EXISTS `name` ( `sequencenumber` INTEGER UNSIGNED, ", 0), 0u) << mysql;
  for (const char* column : {"\"discount\" REAL", "\"dateoflastsale\" TEXT", "\"colour\" TEXT", "\"hold\" INTEGER"}) {
    EXPECT_NE(sqlite.find(column), std::string::npos) << column;
  }
  for (const char* column : {"`discount` DECIMAL(20,2)", "`dateoflastsale` DATE", "`hold` BOOLEAN"}) {
    EXPECT_NE(mysql.find(column), std::string::npos) << column;
  }
  // IsColumn leaves out field 3 and numbers below 1. The column and value lists of the INSERT use
  // the same test, which keeps names and values in step.
  EXPECT_EQ(sqlite.find("\"free\""), std::string::npos);
  EXPECT_EQ(sqlite.find("\"slot\""), std::string::npos);
}

// A statement ends after each row whose index divides by 200. Index 0 therefore stands alone, 1 to
// 200 and 201 to 400 fill two statements, and 401 to 449 leave 49 rows.
TEST_F(SQLExportTest, MySQLStatementsHoldTwoHundredRowsAfterTheFirst) {
  for (int i = 0; i < 450; ++i) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    record_test::SetText(*name, NameFields::Code, "N" + std::to_string(i));
    ASSERT_EQ(name->Write(), noErr);
  }
  Owned<CSelection> selection = All(kNameTable);
  Owned<CTextFile> file = FileNamed("names.mysql");
  ASSERT_TRUE(ExportSelectionAsSQL(*selection, file.get(), 0, INT32_MAX, kSQLExportCreate));
  const std::string script = ReadTextFile(PathOf("names.mysql"));
  std::vector<int> rows;
  std::size_t at = 0;
  // Looks at the start of the line after each line feed; the opening START TRANSACTION line is not
  // examined. After the last line feed the position equals the script's size, which compare still
  // accepts.
  while ((at = script.find("\n", at)) != std::string::npos) {
    ++at;
    if (script.compare(at, 12, "INSERT INTO ") == 0) rows.push_back(0);
    if (script.compare(at, 2, "( ") == 0) ++rows.back();
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 200, 200, 49}));
  EXPECT_EQ(script.rfind("START TRANSACTION;\n", 0), 0u);
  // The last row is written after the loop, which is how it gets ';' instead of ','.
  EXPECT_NE(script.find(" );\nCOMMIT;\n"), std::string::npos);
}

TEST_F(SQLExportTest, FailedWriteReturnsNullAndLeavesNoFile) {
  for (const AwkwardName& name : AwkwardNames()) AddAwkwardName(name);
  Owned<CSelection> selection = All(kNameTable);
  Owned<CTextFile> file = FileNamed("full.sql");
  gFileFaults.writeErrno = ENOSPC;
  // Zero successful calls first, so the very first write reports a full disk.
  gFileFaults.writeCallsBeforeError = 0;
  // EXPECT rather than ASSERT, so that a failure here still reaches the reset below and the fault
  // does not leak into later tests.
  EXPECT_EQ(ExportSelectionAsSQL(*selection, file.get(), 0, INT32_MAX, kSQLiteScript), nullptr);
  ResetFileFaults();
  // The file is gone even though the caller supplied it, so no partial script can be mistaken for
  // a whole one.
  EXPECT_FALSE(std::filesystem::exists(PathOf("full.sql")));
}

}  // namespace
