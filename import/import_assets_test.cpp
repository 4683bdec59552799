// The fixed assets importer on a real document: every check with its message (a bad line
// anywhere writes nothing), the rate a category gives, and an update that changes only the
// descriptive fields; the shared import operation reaching it by table name.
#include "import/import_assets.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/detail_lines.h"
#include "foundation/associative_list.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "import/api_import.h"
#include "import/table_import_test_util.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

using namespace table_import;

// The category PLANT, at 12.5 per cent, and the department NTH are stored before each test. NONE
// and STH are not, which is what makes those two cases fail.
class ImportAssetsTest : public TableImportTest {
 protected:
  void SetUp() override {
    TableImportTest::SetUp();
    OwnedRecord category = NewRecordOnSelection(kAssetCatTable);
    category->Clear();
    SetTextField(*category, AssetCatFields::Code, "PLANT");
    SetDoubleField(*category, AssetCatFields::Rate, 12.5);
    ASSERT_EQ(category->Write(), noErr);
    OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
    department->Clear();
    SetTextField(*department, DepartmentFields::Code, "NTH");
    ASSERT_EQ(department->Write(), noErr);
    // The date goes through the number formatter, so the text in each line has the format the
    // formatter itself writes.
    Str255 date = {0};
    StartNumFormatter().FormatDate(0, MakeDate(1, 7, 2024), date);
    acquired = PStrToString(date);
  }
  // The columns must keep the order of Header and Line. Counting from 0, entry 7 is Rate; turning
  // it into kMapWorkItOut takes the stored rate from the category. A column put in before Rate
  // would have to move that index too.
  static CMapList Map(std::uint16_t options = 0, bool rateWorkedOut = false) {
    using namespace AssetFields;
    CMapList map = MapOf(kAssetTable, {Code, Description, Category, Qty, Cost, AcquisitionDate, Type, Rate,
                                       PrivateUsePercent, Dept},
                         options);
    if (rateWorkedOut) map.entries[7].kind = kMapWorkItOut;
    return map;
  }
  // A line of the map's columns; the good values unless given.
  std::string Line(const std::string& code, const std::string& type = "SL", const std::string& rate = "20",
                   const std::string& privateUse = "0", const std::string& qty = "1", const std::string& cost = "500",
                   const std::string& category = "PLANT", const std::string& department = "") const {
    // Reads acquired, so it can be called only once SetUp has filled it.
    return code + "\tA machine\t" + category + "\t" + qty + "\t" + cost + "\t" + acquired + "\t" + type + "\t" + rate +
           "\t" + privateUse + "\t" + department + "\n";
  }
  static const char* Header() { return "Code\tDescription\tCategory\tQty\tCost\tDate\tType\tRate\tPrivate\tDept\n"; }
  static Owned<CRecord> Asset(const std::string& code) { return FindOneByCode(kAssetTable, AssetFields::Code, code); }

  std::string acquired;
};

TEST_F(ImportAssetsTest, EveryCheckNamesItsLineAndABadLineWritesNothing) {
  struct Case {
    std::string line;
    const char* message;
  };
  const Case cases[] = {
      {Line("M2", "XX"), "Line 2: Asset Type must be SL (straight line) or DV (diminishing value)"},
      {Line("M2", "SL", "100"), "Line 2: Depreciation rate must be 0 < rate < 100"},
      {Line("M2", "SL", "0"), "Line 2: Depreciation rate must be 0 < rate < 100"},
      {Line("M2", "SL", "20", "100.5"), "Line 2: Percentage out of range"},
      {Line("M2", "SL", "20", "0", "0"), "Line 2: Quantity must be greater than 0"},
      {Line("M2", "SL", "20", "0", "1", "-5"), "Line 2: Cost must be greater than 0"},
      {Line("M2", "SL", "20", "0", "1", "500", "NONE"), "Line 2: An asset category is required"},
      {Line("M2", "SL", "20", "0", "1", "500", "PLANT", "STH"), "Line 2: Department “STH” does not exist."},
      {Line("M1"), "Line 2: Asset Code already in use"},
      {Line(""), "Line 2: An asset code is required"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Import<CImportAsset>(Map(), Header() + Line("M1") + c.line)) << c.line;
    EXPECT_TRUE(Logged(c.message)) << c.line;
    // The good first line must be absent too. That also leaves the table empty for the next case,
    // which sends M1 again.
    EXPECT_EQ(Count(kAssetTable), 0) << c.line;
  }
  // The edges that pass: a lower-case type, a rate just under 100, all of it for private use.
  ASSERT_TRUE(Import<CImportAsset>(Map(), Header() + Line("m1", "sl", "99.9", "100", "1", "500", "plant", "nth")));
  // The line held m1, sl and nth in small letters, so finding M1, SL and NTH shows that they were
  // stored in capitals.
  Owned<CRecord> asset = Asset("M1");
  ASSERT_TRUE(asset);
  EXPECT_EQ(TextOf(*asset, AssetFields::Type), "SL");
  EXPECT_EQ(TextOf(*asset, AssetFields::Status), "NEW");
  EXPECT_EQ(TextOf(*asset, AssetFields::Dept), "NTH");
}

TEST_F(ImportAssetsTest, AWorkedOutRateComesFromTheCategory) {
  // The line still carries 20 in its Rate column, so 12.5 can only have come from PLANT.
  ASSERT_TRUE(Import<CImportAsset>(Map(0, true), Header() + Line("M1")));
  EXPECT_DOUBLE_EQ(Asset("M1")->GetNumber(AssetFields::Rate), 12.5);
}

TEST_F(ImportAssetsTest, AnUpdateChangesOnlyTheDescriptiveFields) {
  ASSERT_TRUE(Import<CImportAsset>(Map(), Header() + Line("M1")));
  // Type, quantity and cost differ from the stored SL, 1 and 500, so copying one of them would
  // fail an expectation below. The 9 in the next line is the length of "A machine".
  std::string changed = Line("M1", "DV", "30", "0", "2", "999");
  changed.replace(changed.find("A machine"), 9, "Renamed");
  ASSERT_TRUE(Import<CImportAsset>(Map(kMapUpdateIfExists), Header() + changed));
  EXPECT_EQ(result.updated, 1);
  Owned<CRecord> asset = Asset("M1");
  EXPECT_EQ(TextOf(*asset, AssetFields::Description), "Renamed");
  EXPECT_DOUBLE_EQ(asset->GetNumber(AssetFields::Cost), 500);
  EXPECT_DOUBLE_EQ(asset->GetNumber(AssetFields::Qty), 1);
  EXPECT_EQ(TextOf(*asset, AssetFields::Type), "SL");
  EXPECT_EQ(Count(kAssetTable), 1);
}

TEST_F(ImportAssetsTest, TheSharedImportReachesItByTableName) {
  // The Assets map's own columns, after a line of column names.
  std::string line = "M9\tLathe\tPLANT\t\t1\t\t700\t\t" + acquired + "\t\t\t\t0\t\t\t\tDV\t25";
  AssociativeList parameters;
  // The table name given as filename is what leads the shared import to the assets importer.
  parameters.Add("filename", "Asset");
  std::string output;
  EXPECT_EQ(APIImport("Code\n" + line + "\n", {}, {}, output, parameters), "");
  EXPECT_EQ(output, "created: 1; updated: 0");
  EXPECT_EQ(APIImport("Code\n" + line + "\n", {}, {}, output, parameters), "Line 1: Asset Code already in use\n");
}

}  // namespace
