/*
 * Checks the current and the legacy schema as built against the fixtures and TSV files of
 * records/data, then uses them: blank records go through real documents, and random records are
 * packed in two ways. Both schemas are single objects shared by the whole process, so a test that
 * alters descriptors does so on copies. The document and installation tests also set the globals
 * gFileSys and gCurrentSchema, which must not stay pointing at a test's own objects.
 */
#include "records/schema_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/file_test_util.h"
#include "storage/key_index.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

namespace {

const TableDescriptor& Table(std::int16_t table) { return CurrentSchema().tables[table]; }

std::string NameOf(ConstStr255Param name) { return PStrToString(name); }

// PStrConstant takes a text with a leading "p" that is not part of the name ("pTransaction" is the
// name Transaction), so the letter is put in front here and callers pass the plain name.
std::int16_t FieldNamed(std::int16_t table, const char* name) {
  return FindFieldIndexIn(CurrentSchema(), table, PStrConstant((std::string("p") + name).c_str()));
}

// Every table as "number name fields keys parent link record-length", the form of the
// table list the fixture holds.
TEST(SchemaTables, TableListMatchesTheStatedList) {
  const SchemaDescriptor& schema = CurrentSchema();
  ASSERT_EQ(schema.tableCount, kCurrentTableCount);
  std::ostringstream dump;
  int fieldTotal = 0;
  for (std::int16_t t = 0; t < schema.tableCount; ++t) {
    const TableDescriptor& table = schema.tables[t];
    dump << t << '\t' << NameOf(table.name) << '\t' << table.fieldCount << '\t' << table.keyCount << '\t'
         << table.parentTable << '\t' << table.linkField << '\t' << table.RecordLength() << '\n';
    fieldTotal += table.fieldCount;
  }
  std::ifstream fixture(BV_SOURCE_DIR "/records/data/table_list_fixture.tsv");
  ASSERT_TRUE(fixture) << "fixture missing";
  // Each line read gets its '\n' back, so a fixture whose last line lacks one still compares equal
  // to the dump.
  std::string line, expected;
  std::getline(fixture, line);  // column names
  while (std::getline(fixture, line)) expected += line + '\n';
  EXPECT_EQ(dump.str(), expected);
  EXPECT_EQ(fieldTotal, 1125);
  EXPECT_EQ(schema.keyCount, 99);
}

TEST(SchemaTables, LayoutAndKeys) {
  const SchemaDescriptor& schema = CurrentSchema();
  // Kept as a pointer: the check in the loop compares addresses, so an equal text stored elsewhere
  // would fail it.
  ConstStr255Param slotName = Table(kAccountTable).fields[0].name;
  for (std::int16_t t = 0; t < schema.tableCount; ++t) {
    SCOPED_TRACE(NameOf(Table(t).name));
    const TableDescriptor& table = Table(t);
    // The header fields lie four bytes apart from offset 0, the same in every table, which lets
    // code read a record's header without knowing its table.
    for (int f = 0; f < kRecordHeaderFields; ++f) EXPECT_EQ(table.fields[f].offset, 4 * f);
    const FieldDescriptor& last = table.fields[table.fieldCount - 1];
    // The record ends where its last field ends, with no padding after it.
    EXPECT_EQ(last.offset + last.length, table.RecordLength());
    EXPECT_EQ(table.fields[0].name, slotName);  // interned once for every table
    EXPECT_EQ(table.fields[0].keyNumber, 0);
    EXPECT_EQ(table.fields[0].flags & (kFieldIndexed | kFieldPrimary), kFieldIndexed | kFieldPrimary);
    int indexed = 0;
    for (int f = 0; f < table.fieldCount; ++f) {
      const FieldDescriptor& field = table.fields[f];
      // Keys are numbered within each table in field order, and fields without an index take no
      // number. In Ledger field 0 has key 0, field 5 key 1 and field 197 key 5, so three more
      // indexed fields lie between the last two. Adding an index to an early field shifts the
      // numbers of the keys after it.
      EXPECT_EQ(field.keyNumber, field.IsIndexed() ? indexed++ : kNoKeyNumber) << f;
      // Texts are Str255 or four-chunk long texts; no field of the current schema is binary.
      if (field.type == kTextField) {
        EXPECT_TRUE(field.length <= kLongTextChunk || field.length == 1024) << f;
      }
      EXPECT_NE(field.type, kBinaryField) << f;
      EXPECT_EQ(field.flags & kFieldLongText, 0) << f;
    }
  }
  EXPECT_EQ(Table(kLedgerTable).fields[5].keyNumber, 1);    // Department
  EXPECT_EQ(Table(kLedgerTable).fields[197].keyNumber, 5);  // Concat
  for (std::int16_t t : {kTransactionTable, kJobSheetTable, kUserTable}) EXPECT_EQ(Table(t).fields[0].flags, 0x3);
  // Stickies has a link field but no owning table, so a link field alone does not show that a
  // table has a parent.
  EXPECT_EQ(Table(kStickiesTable).linkField, 7);
  EXPECT_EQ(Table(kStickiesTable).parentTable, -1);
  EXPECT_EQ(NameOf(Table(kStickiesTable).fields[10].name), "#");
  EXPECT_EQ(NameOf(Table(kDetailTable).fields[1].name), "Detail.SequenceNumber");
  // A field without a name carries an empty text, so it can be reached by its number only.
  EXPECT_EQ(NameOf(Table(kTransactionTable).fields[22].name), "");

  // Laying the schema out again changes nothing.
  std::vector<std::int16_t> offsets;
  for (int f = 0; f < Table(kNameTable).fieldCount; ++f) offsets.push_back(Table(kNameTable).fields[f].offset);
  // This runs on the shared schema itself. InitSchema must therefore set offsets afresh instead of
  // adding to those it finds, or later users in the process would see a shifted layout.
  InitSchema(CurrentSchema());
  for (int f = 0; f < Table(kNameTable).fieldCount; ++f) EXPECT_EQ(Table(kNameTable).fields[f].offset, offsets[f]);
}

TEST(SchemaTables, ExpandedRunsFormatsAndColours) {
  struct Case {
    std::int16_t table;
    const char* name;
    std::int16_t field;
  };
  // The numbers in BalanceLast names fall as the field numbers rise: field 9 is BalanceLast91 and
  // field 99 is BalanceLast01, so the field is 100 minus the number in the name.
  for (const Case& c : std::vector<Case>{{kLedgerTable, "BalanceLast91", 9},
                                         {kLedgerTable, "BalanceLast01", 99},
                                         {kLedgerTable, "BudgetANext18", 148},
                                         {kLedgerTable, "BudgetB", 178},
                                         {kOffLedgerTable, "Balance00", 101},
                                         {kOffLedgerTable, "BudgetNext18", 149},
                                         {kDetailTable, "detail.parentseq", 4},
                                         {kTransactionTable, "Transaction.OurRef", FieldNamed(kTransactionTable, "OurRef")}}) {
    // The lookup ignores case and accepts the table's name and a dot in front:
    // "Transaction.OurRef" must give the same field as "OurRef".
    EXPECT_EQ(FieldNamed(c.table, c.name), c.field) << c.name;
  }
  // Balance00 of OffLedger is the one field with a display format of its own.
  for (std::int16_t t = 0; t < kCurrentTableCount; ++t)
    for (int f = 0; f < Table(t).fieldCount; ++f)
      EXPECT_EQ(Table(t).fields[f].format, (t == kOffLedgerTable && f == 101) ? 13 : kDefaultFieldFormat);
  // Colour fields are the tables' short "Colour" fields.
  std::set<std::int16_t> coloured;
  for (std::int16_t t = 0; t < kCurrentTableCount; ++t) {
    std::int16_t field = Table(t).colourField;
    // 0 can mean "no colour field" because field 0 is the primary key in every table.
    if (field == 0) continue;
    coloured.insert(t);
    EXPECT_EQ(Table(t).fields[field].type, kShortField) << t;
    EXPECT_EQ(NameOf(Table(t).fields[field].name), "Colour") << t;
  }
  // Comparing the whole set catches a table that gained a colour field as well as one that lost
  // it.
  EXPECT_EQ(coloured, (std::set<std::int16_t>{kAccountTable, kTransactionTable, kNameTable, kProductTable, kJobTable,
                                              kJobSheetTable, kAssetTable, kUser2Table}));
}

// The signature follows the indexed fields' lengths and types only.
TEST(SchemaTables, SignatureIsStableAndFollowsIndexedFields) {
  const std::uint32_t signature = SchemaSignature(CurrentSchema());
  InitSchema(CurrentSchema());
  EXPECT_EQ(SchemaSignature(CurrentSchema()), signature);

  // The descriptors refer to each other by pointer, so a private copy needs its own table array
  // and its own field array for Account, each hooked in by hand. Fields of the other tables are
  // still those of the shared schema and must not be written through the copy.
  std::vector<TableDescriptor> tables(CurrentSchema().tables, CurrentSchema().tables + kCurrentTableCount);
  std::vector<FieldDescriptor> account(Table(kAccountTable).fields,
                                       Table(kAccountTable).fields + Table(kAccountTable).fieldCount);
  tables[kAccountTable].fields = account.data();
  SchemaDescriptor copy = CurrentSchema();
  copy.tables = tables.data();
  account[8].length = 65;  // Description, not indexed
  EXPECT_EQ(SchemaSignature(copy), signature);
  account[4].length = 9;   // Code, indexed
  EXPECT_NE(SchemaSignature(copy), signature);
  account[4].length = 8;
  // Description still has the length 65 set above, which did not count while the field had no
  // index. With the flag set it joins the fields the signature covers.
  account[8].flags |= kFieldIndexed;
  EXPECT_NE(SchemaSignature(copy), signature);
}

// A document made with the schema (packed records, or the fixed slots of older documents)
// takes blank records in tables of every shape and gives them back when it is opened again
// (through its working copy, as for editing).
void ExpectBlankRecordsRoundTrip(const SchemaDescriptor& schema, bool packed, const std::string& name,
                                 const std::vector<std::int16_t>& tables) {
  const std::string path = MakeScratchFolder() + "/" + name;
  WriteTextFile(path, "");
  // Pass 0 fills the empty file and closes it; pass 1 opens the same path with a new CFileSys, so
  // what it reads must come from the file and not from objects left in memory.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    CFileSys* fs = new CFileSys(&schema, packed, 0);
    // The constructor reports failure through lastError, so it is checked before the object is
    // used.
    ASSERT_EQ(fs->lastError, noErr);
    CFileSpec spec;
    spec.SetPath(path.c_str());
    fs->SetFilePath(spec);
    gFileSys = fs;
    CXDataFile* held = nullptr;
    // The working copy hands back a data file in held, which DiscardWorkingCopy takes again at the
    // end of the pass.
    ASSERT_EQ(pass == 0 ? fs->Open(true) : fs->OpenWorkingCopy(false, &held), noErr);
    for (std::int16_t t : tables) {
      CLFile* file = fs->Table(t);
      ASSERT_NE(file, nullptr) << t;
      EXPECT_EQ(file->RecordLength(), schema.tables[t].RecordLength());
      // The buffer holds a record without its header, hence the subtraction. It starts as 0xEE so
      // that it does not look blank before BlankRecord has run.
      std::vector<unsigned char> blank(std::size_t(file->RecordLength() - kRecordHeaderBytes), 0xEE);
      file->BlankRecord(blank.data());
      if (pass == 0) {
        ASSERT_EQ(file->Write(blank.data(), kWriteAllocate, false, 0, 0), noErr);
        // Nothing is read back in this pass; the record is looked for only after the document has
        // been opened again.
        continue;
      }
      std::uint32_t address = 0;
      // Key 0 is the primary key, and one record was written to each table, so its first entry
      // leads to that record. Address 0 means that none was found.
      ASSERT_EQ(file->Key(0)->First(&address), noErr);
      ASSERT_NE(address, 0u) << t;
      // ReadRecord takes no address: it reads the current slot, which must be set first.
      file->SetCurrentSlot(address);
      // A byte that ReadRecord leaves alone keeps 0xEE and shows up in the comparison with the
      // blank record.
      std::vector<unsigned char> read(blank.size(), 0xEE);
      ASSERT_EQ(file->ReadRecord(read.data()), noErr);
      EXPECT_EQ(read, blank) << t;
      // The sequence number belongs to the header, which the buffers leave out, so it is checked
      // apart from them.
      EXPECT_NE(file->CurrentSequenceNumber(), 0u) << t;
    }
    if (pass == 0) {
      EXPECT_EQ(fs->Close(true), noErr);
    } else {
      fs->DiscardWorkingCopy(held);
    }
    fs->Dispose();
    // Cleared after Dispose, so that later code does not reach the disposed object through the
    // global.
    gFileSys = nullptr;
  }
}

TEST(SchemaTables, DocumentRoundTrip) {
  ExpectBlankRecordsRoundTrip(CurrentSchema(), true, "books.brantovale",
                              {kAccountTable, kLedgerTable, kDetailTable, kNameTable, kStickiesTable, kUser2Table});
}

// The schema of older documents against the table list its heads state, and the places
// where it differs from the current one in ways conversion depends on.
TEST(LegacySchema, TableListMatchesTheStatedList) {
  const SchemaDescriptor& schema = LegacySchema();
  ASSERT_EQ(schema.tableCount, kLegacyTableCount);
  std::ostringstream dump;
  for (std::int16_t t = 0; t < schema.tableCount; ++t) {
    const TableDescriptor& table = schema.tables[t];
    // This list has no link field column, unlike that of the current schema; the next test checks
    // the links of the string tables.
    dump << t << '\t' << NameOf(table.name) << '\t' << table.fieldCount << '\t' << table.keyCount << '\t'
         << table.parentTable << '\t' << table.RecordLength() << '\n';
  }
  std::ifstream fixture(BV_SOURCE_DIR "/records/data/legacy_table_list_fixture.tsv");
  ASSERT_TRUE(fixture) << "fixture missing";
  std::string line, expected;
  std::getline(fixture, line);  // column names
  while (std::getline(fixture, line)) expected += line + '\n';
  EXPECT_EQ(dump.str(), expected);
  EXPECT_EQ(schema.keyCount, 98);
}

TEST(LegacySchema, ShorterFieldsStringTablesAndRenamedFields) {
  const SchemaDescriptor& legacy = LegacySchema();
  const auto field = [&](std::int16_t table, const char* name) -> const FieldDescriptor& {
    const std::int16_t index = FindFieldIndexIn(legacy, table, PStrConstant((std::string("p") + name).c_str()));
    EXPECT_GE(index, 0) << name;
    // A lambda that returns a value cannot use ASSERT, so a missing name is reported by EXPECT and
    // field 0 stands in, which keeps the index of -1 from being used.
    return legacy.tables[table].fields[index < 0 ? 0 : index];
  };
  EXPECT_EQ(field(kNameTable, "DebtorTerms").type, kByteField);
  EXPECT_EQ(field(kNameTable, "CreditorTerms").length, 1);
  // The lookup ignores case but the stored spelling is kept: "eMail" finds "Email" in Name, and
  // "Email" finds "email" in Login.
  EXPECT_EQ(NameOf(field(kNameTable, "eMail").name), "Email");
  EXPECT_EQ(NameOf(field(kLoginTable, "Email").name), "email");
  const FieldDescriptor& unnamed = legacy.tables[kLoginTable].fields[7];
  EXPECT_EQ(NameOf(unnamed.name), "");
  EXPECT_EQ(unnamed.length, 158);
  EXPECT_EQ(unnamed.flags, kFieldHidden);
  for (const char* name : {"MailingAddress", "DeliveryAddress", "FreightDetails", "SpecialBank", "SpecialBranch",
                           "SpecialAccount"}) {
    // The record itself has only 2 bytes for each of these texts; the flag tells them from
    // ordinary two-byte fields.
    EXPECT_EQ(field(kTransactionTable, name).length, 2) << name;
    EXPECT_NE(field(kTransactionTable, name).flags & kFieldLongText, 0) << name;
  }
  // Each owner's long texts continue in its string table: PAR links the owner, 38 bytes a chunk.
  for (auto [strings, owner] : std::vector<std::pair<std::int16_t, std::int16_t>>{
           {kLegacyTransactionStrings, kTransactionTable},
           {kLegacyProductStrings, kProductTable},
           {kLegacyNameStrings, kNameTable},
           {kLegacyJobSheetStrings, kJobSheetTable},
           {kLegacyJobStrings, kJobTable}}) {
    const TableDescriptor& table = legacy.tables[strings];
    EXPECT_EQ(table.parentTable, owner);
    EXPECT_EQ(table.linkField, 4);
    EXPECT_EQ(table.fields[6].type, kBinaryField);
    EXPECT_EQ(table.fields[6].length, 38);
    for (std::int16_t t = 0; t < legacy.tableCount; ++t) {
      const TableDescriptor& other = legacy.tables[t];
      for (int f = 0; f < other.fieldCount; ++f) {
        if ((other.fields[f].flags & kFieldLongText) == 0) continue;
        // Detail may hold long texts too, although none of the five string tables has it as
        // parent.
        const bool ownsStrings = t == kTransactionTable || t == kDetailTable || t == kProductTable ||
                                 t == kNameTable || t == kJobSheetTable || t == kJobTable;
        EXPECT_TRUE(ownsStrings) << NameOf(other.name) << "." << NameOf(other.fields[f].name);
      }
    }
  }
  // Keys the current schema added: none on SecurityLevel; Department's Classification has one.
  EXPECT_FALSE(field(kAccountTable, "SecurityLevel").IsIndexed());
  EXPECT_FALSE(field(kTransactionTable, "SecurityLevel").IsIndexed());
  EXPECT_FALSE(field(kDetailTable, "Detail.SecurityLevel").IsIndexed());
  EXPECT_TRUE(field(kDepartmentTable, "Classification").IsIndexed());
  EXPECT_NE(SchemaSignature(legacy), SchemaSignature(CurrentSchema()));
}

// A document of the older schema, in fixed slots, holds records of its own shapes: the
// string tables' binary pieces, the shorter texts, Login's unnamed text.
TEST(LegacySchema, AnOlderDocumentHoldsItsRecords) {
  ExpectBlankRecordsRoundTrip(LegacySchema(), false, "books.bvd7",
                              {kAccountTable, kTransactionTable, kDetailTable, kLegacyTransactionStrings,
                               kLegacyProductStrings, kNameTable, kLoginTable});
}

}  // namespace

namespace {

// The schemas' names are the interned copies of their texts, whichever schema or literal
// asked first.
TEST(SchemaTables, NamesAreTheInternedCopies) {
  for (SchemaDescriptor* schema : {&CurrentSchema(), &LegacySchema()}) {
    for (std::int16_t t = 0; t < schema->tableCount; ++t) {
      const TableDescriptor& table = schema->tables[t];
      // Names are compared by address. Interning an interned name must give back the same pointer;
      // a private copy of the text would give another one and break code that compares names as
      // pointers.
      EXPECT_EQ(table.name, PStrIntern(table.name)) << PStrToString(table.name);
      for (std::int16_t f = 0; f < table.fieldCount; ++f)
        ASSERT_EQ(table.fields[f].name, PStrIntern(table.fields[f].name)) << PStrToString(table.fields[f].name);
    }
  }
  EXPECT_EQ(CurrentSchema().tables[kTransactionTable].name, PStrConstant("pTransaction"));
  // The two schemas come from separate name arrays, so equal addresses show that they share one
  // interned set.
  EXPECT_EQ(LegacySchema().tables[kTransactionTable].name, CurrentSchema().tables[kTransactionTable].name);
}

// The rows of a TSV file of records/data by their header's column names.
std::vector<std::map<std::string, std::string>> TsvRows(const std::string& file) {
  // A file that cannot be opened gives no rows, which the count check in the test below turns into
  // a failure.
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/records/data/" + file);
  std::vector<std::map<std::string, std::string>> rows;
  std::vector<std::string> columns;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    // Empty cells between tabs are kept, but an empty cell after the last tab is lost: "7", tab,
    // tab gives two cells, not three. The column is then absent from the row's map, and at()
    // throws for it.
    for (std::string cell; std::getline(cellsIn, cell, '\t');) cells.push_back(cell);
    if (columns.empty()) {
      columns = cells;
      continue;
    }
    std::map<std::string, std::string>& row = rows.emplace_back();
    for (std::size_t c = 0; c < columns.size() && c < cells.size(); ++c) row[columns[c]] = cells[c];
  }
  return rows;
}

// Every table and field of both schemas as built gives the name, parent, colour field,
// type, length, flags, group and format of the generator's input, in its order.
TEST(SchemaTables, EveryTableAndFieldReadsAsTheDataFiles) {
  // A type word that is not listed here makes at() throw, so a new field type in the data files
  // needs an entry.
  static const std::map<std::string, FieldType> kTypes = {
      {"long", kLongField},     {"date", kDateField},           {"date-time", kDateTimeField},
      {"four-char code", kFourCharField}, {"short", kShortField}, {"two-char code", kTwoCharField},
      {"money", kMoneyField},   {"double", kDoubleField},       {"boolean", kBooleanField},
      {"float", kFloatField},   {"character", kCharField},      {"text", kTextField},
      {"byte", kByteField},     {"binary", kBinaryField}};
  struct Source {
    const SchemaDescriptor& schema;
    const char* tables;
    const char* fields;
  };
  for (const Source& source : {Source{CurrentSchema(), "tables.tsv", "fields.tsv"},
                               Source{LegacySchema(), "legacy_tables.tsv", "legacy_fields.tsv"}}) {
    SCOPED_TRACE(source.tables);
    const auto tables = TsvRows(source.tables);
    const auto fields = TsvRows(source.fields);
    ASSERT_EQ(std::size_t(source.schema.tableCount), tables.size());
    std::size_t fieldCount = 0;
    for (const auto& row : tables) {
      const TableDescriptor& table = source.schema.tables[std::stoi(row.at("number"))];
      EXPECT_EQ(NameOf(table.name), row.at("name"));
      EXPECT_EQ(table.parentTable, std::stoi(row.at("parent"))) << row.at("name");
      EXPECT_EQ(table.colourField, std::stoi(row.at("colour_field"))) << row.at("name");
      fieldCount += std::size_t(table.fieldCount);
    }
    // With the totals equal and every row checked against its own field, a field of the schema can
    // go unchecked only if the data repeats a row.
    ASSERT_EQ(fieldCount, fields.size());
    for (const auto& row : fields) {
      const TableDescriptor& table = source.schema.tables[std::stoi(row.at("table"))];
      const int number = std::stoi(row.at("field"));
      // The fields of all tables lie in one array, so a number past this table's count could
      // quietly read a field of the next table. The test stops here instead.
      ASSERT_LT(number, table.fieldCount) << row.at("name");
      const FieldDescriptor& field = table.fields[number];
      EXPECT_EQ(NameOf(field.name), row.at("name"));
      EXPECT_EQ(field.type, kTypes.at(row.at("type"))) << row.at("name");
      EXPECT_EQ(field.length, std::stoi(row.at("length"))) << row.at("name");
      // The data files write flags in hexadecimal: "10" means 16.
      EXPECT_EQ(field.flags, std::stoi(row.at("flags"), nullptr, 16)) << row.at("name");
      EXPECT_EQ(field.group, std::stoi(row.at("group"))) << row.at("name");
      EXPECT_EQ(field.format, std::stoi(row.at("format"))) << row.at("name");
    }
  }
}

TEST(InstallCurrentSchema, StorageFindsTheTablesByNumberAndName) {
  // Starts with no current schema, so that the lookups below succeed only through
  // InstallCurrentSchema, and puts the former one back at the end of the test.
  StCurrentSchema saved(nullptr);
  InstallCurrentSchema();
  ASSERT_EQ(gCurrentSchema, &CurrentSchema());
  ASSERT_NE(SchemaTable(kLoginTable), nullptr);
  EXPECT_EQ(PStrToString(SchemaTable(kLoginTable)->name), "Login");
  // The number just past the last table gives null, not a descriptor.
  EXPECT_EQ(SchemaTable(kCurrentTableCount), nullptr);
  EXPECT_EQ(FindFieldIndex(kTransactionTable, PStrConstant("ptransaction.ourref")), 4);
  // The prefix alone is no name: never the unnamed filler fields.
  EXPECT_EQ(FindFieldIndex(kTransactionTable, PStrConstant("pTransaction.")), -1);
}

// Every table of the current schema packs by the plan of its fields what packing every
// field packs: records empty, full and sparse, each field set to random bytes (a text's
// length byte past its capacity at times, its characters multi-byte), doubles and floats
// whatever their bits, numbers at their limits.
TEST(SchemaTables, EveryTablePacksTheSameBytesByItsPlanAndFieldByField) {
  // The fixed seed gives the same records on every run, so a failure can be repeated.
  std::mt19937 rng(3);
  const auto fill = [&rng](const FieldDescriptor& field, std::uint8_t* place) {
    switch (rng() % 4) {
      case 0:
        std::memset(place, 0xFF, std::size_t(field.length));
        return;
      case 1:
        std::memset(place, 0, std::size_t(field.length));
        place[rng() % std::size_t(field.length)] = std::uint8_t(rng());
        return;
      default:
        // About half the bytes are 0xC3 or 0xC4, which begin two-byte characters in UTF-8, so that
        // texts often hold whole and broken characters.
        for (int b = 0; b < field.length; ++b) place[b] = std::uint8_t(rng() % 2 ? 0xC3 + rng() % 2 : rng());
        // A text of length 65 holds a length byte and 64 characters, and gets a length byte from 0
        // to 66, so 65 and 66 exceed its capacity. The limit of 256 keeps the value within one
        // byte.
        if (field.type == kTextField) place[0] = std::uint8_t(rng() % std::min<int>(field.length + 2, 256));
    }
  };
  // Indexed by the fast flag: 1 holds the bytes packed by plan, 0 those packed field by field.
  std::vector<std::uint8_t> packed[2];
  for (auto& bytes : packed) bytes.resize(8192);
  for (std::int16_t t = 0; t < kCurrentTableCount; ++t) {
    const TableDescriptor& table = Table(t);
    for (int i = 0; i < 300; ++i) {
      std::vector<std::uint8_t> data(std::size_t(table.RecordLength() - kRecordHeaderBytes), 0);
      // Record 0 stays empty. After it the value runs 6, 11, 16, 1 and repeats: 1 sets every
      // field, 16 about one in sixteen.
      const unsigned oneIn = i == 0 ? 0 : 1 + unsigned(i) % 4 * 5;  // the first empty, then full to sparse
      for (int f = kRecordHeaderFields; f < table.fieldCount; ++f) {
        const FieldDescriptor& field = table.fields[f];
        // The order of the tests matters: oneIn must be known not to be 0 before it divides. A
        // field inside the header has no place in data, and fill divides by the field's length,
        // which therefore must not be 0.
        if (oneIn != 0 && field.offset >= kRecordHeaderBytes && field.length > 0 && rng() % oneIn == 0)
          fill(field, data.data() + field.offset - kRecordHeaderBytes);
      }
      std::uint16_t lengths[2];
      for (const bool fast : {true, false}) {
        StStorageFastPaths fastPaths(fast);
        lengths[fast] = PackRecord(table, data.data(), packed[fast].data(), packed[fast].size());
      }
      // Lengths are compared first because memcmp then looks at that many bytes only; what longer
      // records left behind in the reused buffers does not count.
      ASSERT_EQ(lengths[true], lengths[false]) << NameOf(table.name) << " record " << i;
      ASSERT_EQ(0, std::memcmp(packed[true].data(), packed[false].data(), lengths[true]))
          << NameOf(table.name) << " record " << i;
    }
  }
}

}  // namespace
