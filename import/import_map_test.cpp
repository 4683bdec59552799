// Import maps: the default maps' sizes and the rows the other tables rely on, the map file
// written and read back, the older flat layout and damaged or foreign files, completing a
// saved map, and which fields may be imported or worked out.
#include "import/import_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/object.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "storage/file_test_util.h"
#include "storage/schema.h"
#include "storage/x_data_file.h"

namespace {

std::int16_t Field(std::int16_t table, const char* name) {
  Str255 p;
  CToPStr(name, p);
  return FindFieldIndex(table, p);
}

class ImportMapTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallCurrentSchema();
    folder = MakeScratchFolder();
  }
  std::string Path(const char* name) const { return folder + "/" + name; }
  static void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A names map with every kind of entry and header value a file must carry.
  static CMapList SampleMap() {
    CMapList map = BuildDefaultImportMap(10);
    map.options = kMapUpdateIfExists | kMapSkipBadRecords;
    map.format = kFormatMergeFile;
    map.roundingTolerance = 255;
    map.keyField = -3;
    map.entries[1].kind = kMapCalculatedAfter;
    map.entries[1].text = std::string(255, 'x');
    map.entries[2].force = 1;
    map.entries[3].kind = kMapNotImported;
    map.entries[4].text = "Zürich";
    return map;
  }
  std::string folder;
};

TEST_F(ImportMapTest, DefaultMapsHaveTheirRowsInOrder) {
  const std::vector<std::pair<std::int16_t, std::size_t>> sizes = {
      {5, 127}, {10, 87}, {11, 14}, {13, 62}, {15, 32}, {18, 22}, {20, 25}, {0, 0}, {3, 0}, {6, 0}, {12, 0}};
  for (auto [table, size] : sizes) EXPECT_EQ(DefaultImportMap(table).size(), size) << "table " << table;
  // A file's columns name the map's rows one for one.
  for (auto [table, size] : sizes) EXPECT_EQ(DefaultImportColumns(table).size(), size) << "table " << table;
  const std::vector<std::string> columns = DefaultImportColumns(5);
  EXPECT_EQ(columns.front(), "OurRef");
  const auto& rows = DefaultImportMap(5);
  for (std::size_t n = 0; n < rows.size(); ++n)
    if (rows[n].table == 6 && rows[n].field == Field(6, "Detail.Account")) EXPECT_EQ(columns[n], "Detail.Account");

  const auto& names = DefaultImportMap(10);
  EXPECT_EQ(names.front().field, Field(10, "Code"));
  EXPECT_TRUE(names.front().workItOut);
  const CMapList built = BuildDefaultImportMap(10);
  const CMapEntry* customerType = built.Find(10, Field(10, "CustomerType"));
  ASSERT_NE(customerType, nullptr);
  EXPECT_EQ(customerType->kind, kMapFromColumn);
  EXPECT_EQ(customerType->text, "2");
  EXPECT_EQ(built.format, kFormatTabsWithNames);
  EXPECT_EQ(built.options, 0);
  EXPECT_EQ(built.roundingTolerance, 2);
  EXPECT_EQ(BuildDefaultImportMap(11).options, kMapCheckInvoiceNumbers | kMapCreateNames);

  // The transaction map: the name's constants, worked-out control accounts, detail line 2.
  const auto& transactions = DefaultImportMap(5);
  int line2 = 0;
  for (const DefaultMapRow& row : transactions) {
    if (row.table == 6 && row.line == 2 && row.field == Field(6, "Detail.TaxCode")) {
      EXPECT_EQ(row.text, "G");
    }
    if (row.table == 6 && row.line == 2) ++line2;
    if (row.table == 10 && row.field == Field(10, "RecAccount")) {
      EXPECT_EQ(row.kind, kMapWorkItOut);
    }
    if (row.table == 10 && row.field == Field(10, "Phone")) {
      EXPECT_EQ(row.text, "");
    }
    if (row.table == 10 && row.field == Field(10, "Contact")) {
      EXPECT_FALSE(row.text.has_value());
    }
  }
  EXPECT_EQ(line2, 15);
  EXPECT_EQ(DefaultImportMap(18).back().kind, kMapWorkItOut);
  EXPECT_EQ(BuildDefaultImportMap(15).Find(15, Field(15, "Status"))->text, "OP");
}

// A map read at its table's first ask holds the rows, in order, that reading every table's
// rows at once gives it; asked again, the same rows.
TEST_F(ImportMapTest, AMapReadAsAskedHoldsWhatEveryMapReadAtOnceDoes) {
  const auto rowsOf = [](std::int16_t table, bool asAsked) {
    StPathSwitch<&SFastPaths::importMapsAsAsked> pinned(asAsked);
    std::vector<std::tuple<std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool, std::optional<std::string>>>
        rows;
    for (const DefaultMapRow& row : DefaultImportMap(table))
      rows.emplace_back(row.table, row.field, row.line, row.kind, row.workItOut, row.text);
    return rows;
  };
  for (std::int16_t table = -1; table <= 31; ++table) {
    const auto atOnce = rowsOf(table, false);
    EXPECT_EQ(rowsOf(table, true), atOnce) << "table " << table;
    EXPECT_EQ(rowsOf(table, true), atOnce) << "table " << table << ", asked again";
  }
}

TEST_F(ImportMapTest, WrittenMapReadsBackEqual) {
  const CMapList map = SampleMap();
  ASSERT_EQ(WriteImportMap(map, Path("m.impo")), noErr);
  CMapList read;
  ASSERT_EQ(LoadImportMap(read, Path("m.impo"), 10), noErr);
  EXPECT_EQ(read, map);
  // Written again over the first file, a changed map replaces it whole.
  CMapList shorter = map;
  shorter.entries.resize(2);
  ASSERT_EQ(WriteImportMap(shorter, Path("m.impo")), noErr);
  ASSERT_EQ(LoadImportMap(read, Path("m.impo"), -1), noErr);
  EXPECT_EQ(read, shorter);
}

TEST_F(ImportMapTest, ForeignDamagedAndNewerFilesLeaveTheMapAsItWas) {
  ASSERT_EQ(WriteImportMap(SampleMap(), Path("names.impo")), noErr);
  const CMapList before = BuildDefaultImportMap(13);
  CMapList map = before;
  EXPECT_EQ(LoadImportMap(map, Path("names.impo"), 13), kMapOtherTable);
  EXPECT_EQ(map, before);

  // A missing entry resource.
  {
    Owned<CXDataFile> file(new CXDataFile(Path("names.impo").c_str()));
    ASSERT_EQ(file->ReadResourceMap(kImportMapFileType), noErr);
    ASSERT_TRUE(file->RemoveResource(MakeFourCharCode("MENT"), 3));
    ASSERT_EQ(file->WriteResourceMap(kImportMapFileType), noErr);
  }
  EXPECT_EQ(LoadImportMap(map, Path("names.impo"), 10), kMapOtherTable);
  EXPECT_EQ(map, before);

  // A version this program does not know.
  ASSERT_EQ(WriteImportMap(SampleMap(), Path("v2.impo")), noErr);
  {
    Owned<CXDataFile> file(new CXDataFile(Path("v2.impo").c_str()));
    ASSERT_EQ(file->ReadResourceMap(kImportMapFileType), noErr);
    file->PutShortResource(MakeFourCharCode("VERS"), 0, 2);
    ASSERT_EQ(file->WriteResourceMap(kImportMapFileType), noErr);
  }
  EXPECT_EQ(LoadImportMap(map, Path("v2.impo"), 10), kMapNewerVersion);
  EXPECT_EQ(map, before);

  // A length byte running past the entry's data.
  ASSERT_EQ(WriteImportMap(SampleMap(), Path("short.impo")), noErr);
  {
    Owned<CXDataFile> file(new CXDataFile(Path("short.impo").c_str()));
    ASSERT_EQ(file->ReadResourceMap(kImportMapFileType), noErr);
    file->PutStringResource(MakeFourCharCode("MENT"), 1, std::string("\0\12\0\4\0\0\0\1\377ab", 11));
    ASSERT_EQ(file->WriteResourceMap(kImportMapFileType), noErr);
  }
  EXPECT_EQ(LoadImportMap(map, Path("short.impo"), 10), kMapDamaged);
  EXPECT_EQ(map, before);
  EXPECT_NE(LoadImportMap(map, Path("missing.impo"), 10), noErr);
}

TEST_F(ImportMapTest, EntryTextsInMacRomanAreReadAsUTF8) {
  ASSERT_EQ(WriteImportMap(SampleMap(), Path("roman.impo")), noErr);
  {
    Owned<CXDataFile> file(new CXDataFile(Path("roman.impo").c_str()));
    ASSERT_EQ(file->ReadResourceMap(kImportMapFileType), noErr);
    // table 10, field 5, line 0, kind 0, text "Caf" + Mac Roman e-acute (0x8E), force 0
    file->PutStringResource(MakeFourCharCode("MENT"), 1, std::string("\0\12\0\5\0\0\0\0\4Caf\216\0\0", 15));
    ASSERT_EQ(file->WriteResourceMap(kImportMapFileType), noErr);
  }
  CMapList map;
  ASSERT_EQ(LoadImportMap(map, Path("roman.impo"), 10), noErr);
  EXPECT_EQ(map.entries[0].text, "Caf\xC3\xA9");
  EXPECT_EQ(map.entries[0].kind, kMapFixedValue);
}

TEST_F(ImportMapTest, FlatLittleEndianLayoutLoads) {
  // Header: 2 entries, options 0x10, format 3, table 10, tolerance 7, key field -1.
  std::vector<unsigned char> bytes = {2, 0, 0x10, 0, 3, 0, 10, 0, 7, 0xFF, 0, 0, 0, 0, 0, 0};
  const std::vector<unsigned char> entries = {10, 0, 4, 0, 0, 0, 1,    0, 0,          // Code from column
                                              10, 0, 5, 0, 0, 0, 0xFE, 0xFF, 3, 'a', 'b', 'c'};  // Name worked out
  bytes.insert(bytes.end(), entries.begin(), entries.end());
  WriteBytes(Path("flat.impo"), bytes);
  CMapList map;
  ASSERT_EQ(LoadImportMap(map, Path("flat.impo"), 10), noErr);
  EXPECT_EQ(map.options, kMapUpdateIfExists);
  EXPECT_EQ(map.format, kFormatCommas);
  EXPECT_EQ(map.roundingTolerance, 7);
  EXPECT_EQ(map.keyField, -1);
  ASSERT_EQ(map.entries.size(), 2u);
  EXPECT_EQ(map.entries[0], (CMapEntry{10, 4, 0, 1, 0, std::nullopt}));
  EXPECT_EQ(map.entries[1], (CMapEntry{10, 5, 0, -2, 0, std::string("abc")}));

  // Cut inside the second entry: the entries read so far.
  bytes.resize(bytes.size() - 2);
  WriteBytes(Path("cut.impo"), bytes);
  ASSERT_EQ(LoadImportMap(map, Path("cut.impo"), -1), noErr);
  EXPECT_EQ(map.entries.size(), 1u);
  WriteBytes(Path("tiny.impo"), {1, 0, 0});
  EXPECT_EQ(LoadImportMap(map, Path("tiny.impo"), -1), kMapDamaged);
}

TEST_F(ImportMapTest, MissingDefaultsAreAppendedAfterTheSavedEntries) {
  CMapList map;
  map.table = 10;
  map.entries.push_back({10, Field(10, "Name"), 0, kMapFromColumn, 0, std::nullopt});
  map.entries.push_back({10, Field(10, "Phone"), 0, kMapNotImported, 0, std::nullopt});
  AddMissingDefaults(map);
  ASSERT_EQ(map.entries.size(), 2u + 86u);
  EXPECT_EQ(map.entries[2].field, Field(10, "Code"));
  // A field whose only entry is not imported gets a second entry from the defaults.
  int phones = 0;
  for (const CMapEntry& entry : map.entries) phones += entry.field == Field(10, "Phone");
  EXPECT_EQ(phones, 2);
}

TEST_F(ImportMapTest, ImportableAndWorkableFields) {
  struct Case {
    std::int16_t table;
    const char* field;
    bool importable;
  };
  const Case cases[] = {
      {10, "Code", true},          {10, "DBalance", false},  // not in the names map
      {6, "Detail.Credit", true},  {6, "Detail.Account", true},
      {6, "Detail.PostedQty", false},
      {3, "Slot", false},  // a header field of a table without a map
  };
  for (const Case& c : cases) EXPECT_EQ(IsFieldImportable(c.table, Field(c.table, c.field)), c.importable) << c.field;
  // Department (no map): every field after the header unless hidden.
  const TableDescriptor* department = SchemaTable(3);
  for (std::int16_t f = 4; f < department->fieldCount; ++f)
    EXPECT_EQ(IsFieldImportable(3, f), (department->fields[f].flags & kFieldHidden) == 0);
  EXPECT_FALSE(IsFieldImportable(31, 4));

  EXPECT_TRUE(CanWorkItOut(10, 10, Field(10, "RecAccount")));
  EXPECT_FALSE(CanWorkItOut(10, 10, Field(10, "Name")));
  EXPECT_TRUE(CanWorkItOut(5, 10, Field(10, "PayAccount")));
  EXPECT_FALSE(CanWorkItOut(3, 3, 4));
}

TEST_F(ImportMapTest, HandedOverMapIsUsedOnce) {
  CMapList map = SampleMap();
  HandOverImportMap(map);
  EXPECT_EQ(OpenImportMapList(10, true), map);
  EXPECT_EQ(OpenImportMapList(10, true), BuildDefaultImportMap(10));
}

}  // namespace

namespace {

// The map panes' edits: a detail line added when a field of the last one is switched on (at
// most 16 lines), a row switched off to its work-it-out or fixed value with the key field
// cleared, and rows swapped with the key field following its entry.
TEST_F(ImportMapTest, SwitchingAndSwappingEntries) {
  CMapList map = BuildDefaultImportMap(kTransactionTable);
  const std::size_t before = map.entries.size();
  const auto firstOf = [&](std::int16_t table, const char* name, std::int16_t line) {
    for (std::size_t n = 0; n < map.entries.size(); ++n)
      if (map.entries[n].table == table && map.entries[n].field == Field(table, name) && map.entries[n].line == line) return n;
    return map.entries.size();
  };
  // Line 1 is not the highest line of the default map: nothing more.
  const std::size_t account1 = firstOf(kDetailTable, "Detail.Account", 1);
  EXPECT_FALSE(SwitchMapEntry(map, account1, true));
  EXPECT_EQ(map.entries.size(), before);
  // Line 2's account switched on adds line 3.
  const std::size_t account2 = firstOf(kDetailTable, "Detail.Account", 2);
  EXPECT_FALSE(SwitchMapEntry(map, account2, true));
  EXPECT_EQ(map.entries[account2].kind, kMapFromColumn);
  ASSERT_EQ(map.entries.size(), before + ExtraDetailLineFields().size());
  EXPECT_EQ(ExtraDetailLineFields().size(), 13u);
  const CMapEntry& tax3 = map.entries[firstOf(kDetailTable, "Detail.TaxCode", 3)];
  EXPECT_EQ(tax3.kind, kMapFixedValue);
  EXPECT_EQ(tax3.text, std::optional<std::string>("G"));
  EXPECT_FALSE(map.entries[firstOf(kDetailTable, "Detail.Debit", 3)].text.has_value());
  // Up to line 16.
  for (std::int16_t line = 3; line < kMapDetailLinesMost; ++line)
    EXPECT_TRUE(AddDetailLineEntries(map, firstOf(kDetailTable, "Detail.Account", line))) << line;
  EXPECT_FALSE(AddDetailLineEntries(map, firstOf(kDetailTable, "Detail.Account", kMapDetailLinesMost)));
  EXPECT_EQ(firstOf(kDetailTable, "Detail.Account", kMapDetailLinesMost + 1), map.entries.size());

  // Off: a field the map can work out is worked out, any other a fixed value.
  const std::size_t ourRef = firstOf(kTransactionTable, "OurRef", 0);
  const std::size_t theirRef = firstOf(kTransactionTable, "TheirRef", 0);
  map.keyField = std::int8_t(-(theirRef + 1));
  EXPECT_FALSE(SwitchMapEntry(map, ourRef, false));
  EXPECT_EQ(map.entries[ourRef].kind, kMapWorkItOut);
  EXPECT_TRUE(SwitchMapEntry(map, theirRef, false)) << "the key field's row";
  EXPECT_EQ(map.entries[theirRef].kind, kMapFixedValue);
  EXPECT_EQ(map.keyField, 0);
  map.entries[0].kind = kMapNotImported;
  EXPECT_FALSE(SwitchMapEntry(map, 0, true));
  EXPECT_EQ(map.entries[0].kind, kMapNotImported) << "a row that imports nothing";

  // Swapping rows 2 and 5 keeps the key field on the moved entry.
  map.keyField = 2;
  const CMapEntry second = map.entries[1], fifth = map.entries[4];
  SwapMapEntries(map, 1, 4);
  EXPECT_EQ(map.entries[4], second);
  EXPECT_EQ(map.entries[1], fifth);
  EXPECT_EQ(map.keyField, 5);
  SwapMapEntries(map, 4, 1);
  EXPECT_EQ(map.keyField, 2);
  map.keyField = -2;
  SwapMapEntries(map, 1, 4);
  EXPECT_EQ(map.keyField, -2) << "a column stays where it is";
}

}  // namespace
