// The import configuration over the sample: a text source read in each file format beside the
// names map (column names from the first line, records counted from 1, the map lengthened to
// the source's columns), moving between records, differing numbers of columns, and the map's
// choices kept in the table's saved map for the import that follows.
#include "dialogs/import_configuration.h"

#include <gtest/gtest.h>

#include "dialogs/import_window_test_fixture.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

class ImportConfigurationTest : public import_test::ImportWindowTest {};

const std::string kText = "Code\tName\tCustomerType\nONE\tOne Ltd\t2\nTWO\tTwo Ltd\n";

TEST_F(ImportConfigurationTest, FormatsNamesAndRecords) {
  ImportConfiguration config(kNameTable, {{}, kText});
  config.SetFormat(kFormatTabs);
  EXPECT_EQ(config.RecordNumber(), 1);
  EXPECT_TRUE(config.AtFirst());
  std::vector<ImportSourceRow> rows = config.SourceRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "?") << "a column without a name";
  EXPECT_EQ(rows[0].text, "Code") << "without names the first line is a record";
  EXPECT_EQ(rows.size(), config.MapRows().size()) << "both panes as long as the longer";

  config.SetFormat(kFormatTabsWithNames);
  rows = config.SourceRows();
  EXPECT_EQ(rows[1].name, "Name");
  EXPECT_EQ(rows[1].text, "One Ltd");
  EXPECT_EQ(config.RecordNumber(), 1);
  EXPECT_EQ(config.MapRows()[0].field, "Code");
  EXPECT_TRUE(config.MapRows()[0].takesColumn);
  EXPECT_FALSE(config.ColumnsDiffer());

  EXPECT_TRUE(config.Next());
  EXPECT_EQ(config.RecordNumber(), 2);
  EXPECT_EQ(config.SourceRows()[0].text, "TWO");
  EXPECT_EQ(config.SourceRows()[2].text, "") << "a column the record lacks";
  EXPECT_TRUE(config.ColumnsDiffer());
  EXPECT_TRUE(config.AtLast());
  EXPECT_FALSE(config.Next());
  EXPECT_TRUE(config.Previous());
  EXPECT_EQ(config.SourceRows()[0].text, "ONE");
  EXPECT_FALSE(config.Previous());
}

TEST_F(ImportConfigurationTest, AWideSourceLengthensTheMapAndTheChoicesAreSavedAsTheTablesMap) {
  // The jobs map reads a line of names first.
  ImportConfiguration config(kJobTable, {{}, std::string(40, '\t') + "Last\n" + std::string(40, '\t') + "last\n"});
  ASSERT_EQ(config.Format(), kFormatTabsWithNames);
  ASSERT_EQ(config.Map().entries.size(), 41u);
  EXPECT_EQ(config.Map().entries.back().kind, kMapNotImported);
  EXPECT_EQ(config.MapRows().back().field, "");
  EXPECT_EQ(config.SourceRows().back().name, "Last");
  EXPECT_EQ(config.SourceRows().back().text, "last");

  config.SetFormat(kFormatCommas);
  config.SetSkipBadRecords(true);
  config.Map().options |= kMapUpdateIfExists;
  ASSERT_FALSE(config.SaveAsTableMap().empty());
  const CMapList saved = OpenImportMapList(kJobTable, false);
  EXPECT_EQ(saved.format, kFormatCommas);
  EXPECT_EQ(saved.options & (kMapSkipBadRecords | kMapUpdateIfExists), kMapSkipBadRecords | kMapUpdateIfExists);
  ImportConfiguration again(kJobTable, {{}, "a,b\n"});
  EXPECT_EQ(again.Format(), kFormatCommas) << "the next opening reads the saved map";
  EXPECT_TRUE(again.SkipBadRecords());
  SaveImportMap(BuildDefaultImportMap(kJobTable), kJobTable);
}

// The printed map: every row's column, name and field, the format, a transactions map's
// tolerance and the options (none for payments); the pane's names of detail and name fields.
TEST_F(ImportConfigurationTest, ThePrintedMapAndTheFieldNames) {
  ImportConfiguration names(kNameTable, {{}, kText});
  names.Map().options = kMapUpdateIfExists | kMapSkipBadRecords;
  names.SwapRows(1, 2);
  const std::string printed = names.PrintedMap();
  EXPECT_EQ(printed.find("Import map for Name\n1\tCode\t->Code\n2\tName\t->Contact\n3\tCustomerType\t->Name\n4\t\t->"), 0u)
      << printed;
  EXPECT_NE(printed.find("\nFile Format: Tabs with names\nOptions: update existing\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Rounding Tolerance"), std::string::npos);

  ImportConfiguration transactions(kTransactionTable, {{}, "OurRef\n1\n"});
  transactions.SetFormat(kFormatCommas);
  const std::string trans = transactions.PrintedMap();
  EXPECT_NE(trans.find("File Format: Comma delimited\nRounding Tolerance: 2 cents\nOptions: \n"), std::string::npos) << trans;
  ImportConfiguration payments(kPaymentsTable, {{}, "Name\n"});
  EXPECT_EQ(payments.PrintedMap().find("Options:"), std::string::npos);

  const struct {
    CMapEntry entry;
    std::int16_t mapTable;
    const char* name;
  } cases[] = {
      {{kDetailTable, DetailFields::Debit, 1, kMapFromColumn, 0, {}}, kTransactionTable, "Detail.Net"},
      {{kDetailTable, DetailFields::Account, 2, kMapFromColumn, 0, {}}, kTransactionTable, "2.Detail.Account"},
      {{kNameTable, NameFields::Phone, 0, kMapFixedValue, 0, {}}, kTransactionTable, "Name.Phone"},
      {{kNameTable, NameFields::Phone, 0, kMapFromColumn, 0, {}}, kNameTable, "Phone"},
  };
  for (const auto& c : cases) EXPECT_EQ(MapEntryFieldName(c.entry, c.mapTable), c.name);
}

}  // namespace
