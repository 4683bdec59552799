// The shared import operation on a real document: choosing the table and map (a path, a
// name in the Import Maps folder, the filename parameter, a parameter document), the
// answers with and without return_seq, and the error texts of its failures.
#include "import/api_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "documents/document_test_util.h"
#include "foundation/associative_list.h"
#include "import/import_map.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser_test_util.h"

namespace {

class APIImportTest : public document_test::DocumentTest {
 protected:
  // The importers make the parser when there is none; it goes with the test.
  StTestParser parser;
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    CMapList map;
    map.table = kNameTable;
    map.format = kFormatTabsWithNames;
    for (std::int16_t field : {NameFields::Code, NameFields::Name})
      map.entries.push_back({kNameTable, field, 0, kMapFromColumn, 0, std::nullopt});
    mapPath = folder + "/names.impo";
    ASSERT_EQ(WriteImportMap(map, mapPath), noErr);
  }
  static std::int32_t NameCount() {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Selection()->SelectAll();
    return name->Selection()->Count();
  }
  static std::uint32_t NextNameSequence() {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    return name->Selection()->NextSequenceNumber();
  }
  std::string Import(const std::string& data, const std::string& map, AssociativeList parameters = {},
                     const std::string& path = {}) {
    output.clear();
    return APIImport(data, path, map, output, parameters);
  }

  const std::string names = "Code\tName\nACME\tAcme\nBETA\tBeta\nGAMMA\tGamma\n";
  std::string mapPath;
  std::string output;
};

TEST_F(APIImportTest, ImportsThroughAMapFileAndAnswersTheCounts) {
  EXPECT_EQ(Import(names, mapPath), "");
  EXPECT_EQ(output, "created: 3; updated: 0");
  EXPECT_EQ(NameCount(), 3);
}

// Text converted from Windows-1252 is logged as an error line, yet the import succeeded.
TEST_F(APIImportTest, LoggedNotesOfASuccessfulImportAreNoError) {
  EXPECT_EQ(Import("Code\tName\nSMI\tJ\xE9r\xF4me\n", mapPath), "");
  EXPECT_EQ(output, "created: 1; updated: 0");
}

TEST_F(APIImportTest, ReturnSequenceIsTheTablesNextNumberAfterTheImport) {
  const std::uint32_t next = NextNameSequence();
  AssociativeList parameters;
  parameters.Add("return_seq", "true");
  EXPECT_EQ(Import("Code\tName\nONE\tOne\n", mapPath, parameters), "");
  EXPECT_EQ(output, std::to_string(next + 1));
}

TEST_F(APIImportTest, ParameterDocumentNamesTheMapAndOptions) {
  const std::string document = "<?xml version=\"1.0\"?><args map=\"" + mapPath + "\" return_seq=\"true\"/>";
  const std::uint32_t next = NextNameSequence();
  EXPECT_EQ(Import(names, document), "");
  EXPECT_EQ(output, std::to_string(next + 3));
  // A parameter document that does not parse, without a table: nothing is imported.
  EXPECT_EQ(Import(names, "<?xml broken"), "");
  EXPECT_EQ(output, "created: 0; updated: 0");
  EXPECT_EQ(NameCount(), 3);
}

TEST_F(APIImportTest, FilenameParameterChoosesTheTableWithoutReadingTheMap) {
  // The map file must exist but is not read: the names map of the document is used.
  const std::string other = folder + "/jobs.impo";
  ASSERT_EQ(WriteImportMap(BuildDefaultImportMap(15), other), noErr);
  AssociativeList parameters;
  parameters.Add("filename", "Name");
  EXPECT_EQ(Import("Code\tName\nACME\tAcme\n", other, parameters), "");  // the default map has column names
  EXPECT_EQ(output, "created: 1; updated: 0");
  EXPECT_EQ(Import("ACME\tAcme\n", folder + "/missing", parameters), "the named import map could not be found");
}

TEST_F(APIImportTest, ACheckWritesNothingAndStillNamesTheRefusedLine) {
  const auto count = [](std::int16_t table) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Selection()->SelectAll();
    return record->Selection()->Count();
  };
  const struct {
    const char* table;
    std::int16_t tableNumber;
    std::string good, bad, refusal;
  } cases[] = {
      {"Name", kNameTable, names, "Code\tName\nONE\tOne\n\tNo code\n", "Line 2: "},
      {"Account", kAccountTable, "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n1310\tSpare\tCA\t\tG\t\t\n",
       "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n1310\tSpare\tCA\t\tG\t\t\n1320\tNever\tXX\t\tG\t\t\n",
       "Line 2: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const std::int32_t before = count(c.tableNumber);
    AssociativeList checking;
    checking.Add("filename", c.table);
    checking.Add("check", "true");
    EXPECT_EQ(Import(c.good, "", checking), "");
    EXPECT_EQ(count(c.tableNumber), before) << "a check wrote";
    EXPECT_NE(Import(c.bad, "", checking).find(c.refusal), std::string::npos);
    EXPECT_EQ(count(c.tableNumber), before);
    AssociativeList importing;
    importing.Add("filename", c.table);
    EXPECT_EQ(Import(c.good, "", importing), "");
    EXPECT_GT(count(c.tableNumber), before);
  }
}

TEST_F(APIImportTest, FailuresAnswerTheirTexts) {
  EXPECT_EQ(Import(names, "xml"), "no map or data not xml");
  EXPECT_EQ(Import(names, "No Such Map"), "the named import map could not be found");
  const std::string missing = folder + "/none.txt";
  EXPECT_EQ(Import("", mapPath, {}, missing), "error -43 attempting to open file " + missing + "\n");
  // A bad line in the middle: named, and nothing written.
  EXPECT_EQ(Import("Code\tName\nONE\tOne\nONE\tAgain\nTWO\tTwo\n", mapPath),
            "Line 2: The code “ONE” is already in use.\n");
  EXPECT_EQ(NameCount(), 0);
}

}  // namespace
