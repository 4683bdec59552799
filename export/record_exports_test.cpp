// The per-table record exports on a real document: their headers and column encodings with
// the cases that are worked out (price code, stock, unit value, default markup, job sheet
// status), secrets masked, lines cleaned, recipe lines, and names exported, imported into a
// new document through the shared import operation and exported again byte for byte.
#include "export/record_exports.h"

#include <gtest/gtest.h>

#include "export/record_export_test_util.h"
#include "export/selection_text_export.h"
#include "foundation/pstring.h"
#include "import/api_import.h"
#include "import/import_map.h"
#include "records/product.h"
#include "storage/schema.h"

namespace {

using namespace record_export_test;

// Fixture that runs an export operation over a whole table. Export returns the cells for checks by
// column and leaves the raw bytes in text, so a test can look at either after one call.
class RecordExportsTest : public ExportTest {
 protected:
  // The export of the whole table through the operation, split into lines of cells.
  std::vector<std::vector<std::string>> Export(OSErr (*operation)(CSelection&, CTextFile*), std::int16_t table) {
    Owned<CSelection> selection = All(table);
    Owned<CTextFile> file = NewFile("export.txt");
    // A failed export is recorded but does not end the helper, so the lines are still returned.
    // Callers assert the line count before they index into the result.
    EXPECT_EQ(operation(*selection, file.get()), noErr);
    text = ReadFile(lastPath);
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : Lines(text)) lines.push_back(Split(line, "\t"));
    return lines;
  }
  // The cell of a column (numbered from 1) of a line.
  static const std::string& Cell(const std::vector<std::string>& line, std::size_t column) {
    // Static because the method returns a reference: a local string would be gone by the time the
    // caller compares it.
    static const std::string missing = "(missing)";
    // A column past the end gives "(missing)", so the comparison fails with a readable value
    // instead of reading outside the vector. Column 0 does too, since 0 - 1 wraps to the largest
    // size_t.
    return column - 1 < line.size() ? line[column - 1] : missing;
  }

  // Replaced by each Export call, so a test that compares two exports must copy it in between.
  std::string text;
};

// Two names are enough here: ACME leaves its price code unset and CARD sets both a price code and
// a card number.
TEST_F(RecordExportsTest, NamesHaveTheirHeaderAndMaskTheCardNumber) {
  AddName("ACME", "Acme Ltd", 500);
  Add(kNameTable, [](CRecord& name) {
    Text(name, NameFields::Code, "CARD");
    Text(name, NameFields::ProductPricing, "C");
    // 19 characters with the blanks. The last four stay, so 15 stars are expected: the blanks are
    // masked like the digits.
    Text(name, NameFields::CreditCardNum, "4111 1111 1111 1234");
  });
  const auto lines = Export(&ExportNames, kNameTable);
  ASSERT_EQ(lines.size(), 3u) << text;
  ASSERT_EQ(lines[0].size(), 94u);
  EXPECT_EQ(Cell(lines[0], 1), "Code");
  EXPECT_EQ(Cell(lines[0], 50), "ProductPricing");
  EXPECT_EQ(Cell(lines[0], 94), "DateOfLastSale");
  // Sorted by code: ACME, then CARD.
  EXPECT_EQ(Cell(lines[1], 1), "ACME");
  EXPECT_EQ(Cell(lines[1], 27), "500");
  EXPECT_EQ(Cell(lines[1], 28), "2.50");
  EXPECT_EQ(Cell(lines[1], 50), "A") << "no price code";
  EXPECT_EQ(Cell(lines[2], 50), "C");
  EXPECT_EQ(Cell(lines[2], 62), "***************1234");
  // 94 cells mean 93 TABs. A TAB after the last value would show up as an empty 95th cell.
  EXPECT_EQ(lines[1].size(), 94u) << "a TAB between values, none after the last";
}

// The three products differ only in code and flags, so a differing column can only come from the
// flags.
TEST_F(RecordExportsTest, ProductsWorkOutStockUnitValueAndPrices) {
  struct Case {
    const char* code;
    std::uint32_t flags;
    double stock;
    const char* stockColumn;   // column 56
    const char* unitValue;     // column 63
    const char* conversion;    // column 34
  };
  // With a stock of 0 the unit value expected is the cost price, 7.5. The stored conversion factor
  // is 2 for each product, yet the serial-tracked one must export 1.
  const Case cases[] = {
      {"PLAIN", 0, 0, "0.0000", "7.5000", "2.000000000000"},
      {"STOCKED", kProductStocked, 0, "0.0000", "7.5000", "2.000000000000"},
      {"SERIAL", kProductSerialTracked, 0, "0.0000", "7.5000", "1.000000000000"},
  };
  for (const Case& c : cases) {
    Add(kProductTable, [&](CRecord& product) {
      Text(product, ProductFields::Code, c.code);
      SetField32(product, ProductFields::Flags, c.flags);
      SetDoubleField(product, ProductFields::StockOnHand, c.stock);
      SetDoubleField(product, ProductFields::CostPrice, 7.5);
      SetDoubleField(product, ProductFields::ConversionFactor, 2);
      SetDoubleField(product, ProductFields::SellPrice, 12.25);
    });
  }
  const auto lines = Export(&ExportProducts, kProductTable);
  ASSERT_EQ(lines.size(), 4u) << text;
  // The header names 67 columns while the product lines below hold 65 cells, so the last two
  // headings have no value under them.
  ASSERT_EQ(lines[0].size(), 67u);
  EXPECT_EQ(Cell(lines[0], 56), "SOH/Count");
  EXPECT_EQ(Cell(lines[0], 67), "StockTakeValue");
  // Sorted by code: PLAIN, SERIAL, STOCKED.
  const Case* byLine[] = {&cases[0], &cases[2], &cases[1]};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& line = lines[i + 1];
    // Names the product in a failure message, as the same checks run for three lines.
    SCOPED_TRACE(byLine[i]->code);
    EXPECT_EQ(line.size(), 65u) << "product lines end after the cost price";
    EXPECT_EQ(Cell(line, 1), byLine[i]->code);
    EXPECT_EQ(Cell(line, 14), "12.2500");
    EXPECT_EQ(Cell(line, 34), byLine[i]->conversion);
    EXPECT_EQ(Cell(line, 56), byLine[i]->stockColumn);
    EXPECT_EQ(Cell(line, 63), byLine[i]->unitValue);
    EXPECT_EQ(Cell(line, 65), "7.5000");
  }
}

TEST_F(RecordExportsTest, JobsWithTheDefaultMarkupFlagExportTheDocumentsMarkup) {
  // Set before the export runs, and different from the 10 stored in both jobs, so the output shows
  // which of the two markups was used.
  gGlobal->SetDouble(kDoubleDefaultMarkup, 25);
  // Only flag 0x2 differs: OWN must export its stored 10.00, SHARED the document's 25.00 in place
  // of its own 10.
  const std::pair<const char*, std::uint16_t> jobs[] = {{"OWN", 0}, {"SHARED", 0x2}};
  for (const auto& [code, flags] : jobs) {
    Add(kJobTable, [&](CRecord& job) {
      Text(job, JobFields::Code, code);
      SetDoubleField(job, JobFields::Markup, 10);
      SetField16(job, JobFields::Flags, flags);
      SetMoney(job, JobFields::Quote, 99.5);
    });
  }
  const auto lines = Export(&ExportJobs, kJobTable);
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_EQ(lines[0].size(), 28u);
  EXPECT_EQ(Cell(lines[1], 6), "10.00");
  EXPECT_EQ(Cell(lines[2], 6), "25.00");
  EXPECT_EQ(Cell(lines[2], 7), "99.50");
}

// The items are added as PE, BU, PR. Sorting by status or by its wording would put the budget item
// first, so the check fails if the export reorders them.
TEST_F(RecordExportsTest, JobSheetStatusesAreSpelledOutInSelectionOrder) {
  const std::pair<const char*, const char*> items[] = {
      {"PE", "Actual Pending"}, {"BU", "Budget"}, {"PR", "Actual Processed"}};
  for (const auto& [status, spelled] : items) {
    Add(kJobSheetTable, [&](CRecord& item) {
      Text(item, JobSheetFields::Job, "J1");
      // The memo holds the wording expected for the status, so columns 11 and 12 can be compared
      // with the same text and must come from the same record.
      Text(item, JobSheetFields::Memo, spelled);
      SetCode(item, JobSheetFields::Status, status);
    });
  }
  const auto lines = Export(&ExportJobSheet, kJobSheetTable);
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_EQ(lines[0].size(), 23u);
  // A second selection of the table is walked in step with the lines. Its sequence numbers match
  // column 23 only if the export kept the selection's order.
  Owned<CSelection> selection = All(kJobSheetTable);
  selection->GoToFirst();
  for (std::size_t i = 0; i < 3; ++i, selection->NextRecord()) {
    EXPECT_EQ(Cell(lines[i + 1], 11), items[i].second);
    EXPECT_EQ(Cell(lines[i + 1], 12), items[i].second);
    EXPECT_EQ(Cell(lines[i + 1], 23), std::to_string(selection->CurrentSequenceNumber()));
  }
}

// A line break in an asset's comment would split its record: it is cleaned like the others.
TEST_F(RecordExportsTest, AssetAndCategoryLinesAreCleanedToo) {
  Add(kAssetTable, [](CRecord& asset) {
    Text(asset, AssetFields::Code, "VAN");
    Text(asset, AssetFields::Comment, "first\r\nsecond");
  });
  Add(kAssetCatTable, [](CRecord& category) { Text(category, AssetCatFields::Code, "VEH"); });
  const auto assets = Export(&ExportAssets, kAssetTable);
  // The header and one asset. A line break left in the comment would add a line.
  ASSERT_EQ(assets.size(), 2u) << text;
  EXPECT_EQ(assets[0].size(), 27u);
  // CR became VT and LF was dropped, so the two characters leave one.
  EXPECT_EQ(Cell(assets[1], 16), "first\x0Bsecond");
  const auto categories = Export(&ExportAssetCategories, kAssetCatTable);
  ASSERT_EQ(categories.size(), 2u) << text;
  EXPECT_EQ(categories[0].size(), 15u);
  EXPECT_EQ(Cell(categories[1], 1), "VEH");
}

// Covers four kinds of build row: two of a flagged product, added out of order, one of a product
// without the flag, and one whose product does not exist.
TEST_F(RecordExportsTest, RecipeLinesComeOnlyFromProductsWithARecipe) {
  auto addProduct = [&](const char* code, std::uint32_t flags) {
    Add(kProductTable, [&](CRecord& product) {
      Text(product, ProductFields::Code, code);
      SetField32(product, ProductFields::Flags, flags);
    });
    Owned<CSelection> products = All(kProductTable);
    // The product just added took the number before the next free one, so this must be read before
    // another product is added.
    return std::uint32_t(products->NextSequenceNumber() - 1);
  };
  auto addRow = [&](std::uint32_t product, std::int16_t order, const char* part, double quantity) {
    Add(kBuildTable, [&](CRecord& row) {
      SetField32(row, BuildFields::ProductSeq, product);
      SetField16(row, BuildFields::Order, std::uint16_t(order));
      Text(row, BuildFields::PartCode, part);
      SetDoubleField(row, BuildFields::Qty, quantity);
    });
  };
  const std::uint32_t kit = addProduct("KIT", 0x400);
  const std::uint32_t loose = addProduct("LOOSE", 0);
  addRow(kit, 2, "SCREW", 4);
  // Added after SCREW but with order 1, so ExportRecipes must write BOARD first.
  addRow(kit, 1, "BOARD", 1.5);
  // LOOSE has a build row but lacks flag 0x400, so ExportRecipes leaves it out while
  // ExportBuildRecipes still writes it.
  addRow(loose, 1, "NAIL", 9);
  addRow(99999, 1, "ORPHAN", 1);
  Export(&ExportRecipes, kProductTable);
  // Both lines belong to KIT, in recipe order, and there is no header line.
  EXPECT_EQ(text, "KIT\tBOARD\t1.5000\r\nKIT\tSCREW\t4.0000\r\n");
  Export(&ExportBuildRecipes, kBuildTable);
  // Here the rows keep the order they were added in, SCREW before BOARD, and the quantity comes
  // before the part code. The orphan's line starts with a TAB, which keeps its quantity in the
  // second column.
  EXPECT_EQ(text, "KIT\t4.0000\tSCREW\r\nKIT\t1.5000\tBOARD\r\nLOOSE\t9.0000\tNAIL\r\n\t1.0000\tORPHAN\r\n")
      << "a row whose product is gone has no code";
}

// Names exported from one document and imported into a new one through a map of the
// export's columns export again to the same bytes.
TEST_F(RecordExportsTest, NamesRoundTripThroughTheImport) {
  // Called once per document, so the new one holds the same two accounts before the names are
  // imported.
  auto accounts = [] {
    AddAccount("1200", "AR");
    AddAccount("2200", "AP");
  };
  accounts();
  AddName("ACME", "Acme Ltd", 500);
  AddName("BETA", "Beta & Sons", 250);
  AddName("ZULU", "Zulu \"Z\" Co", 0);
  Export(&ExportNames, kNameTable);
  // A copy, because the second export overwrites text.
  const std::string exported = text;
  const std::string exportPath = folder + "/names.txt";
  // Binary mode keeps the CR LF line ends as they are. The temporary stream closes at the end of
  // the statement, so the file is complete before the import reads it.
  std::ofstream(exportPath, std::ios::binary) << exported;

  CMapList map;
  map.table = kNameTable;
  map.format = kFormatTabsWithNames;
  // One entry per heading, in column order. Columns that are not imported get an entry too, so
  // that entry n still stands for column n.
  for (const std::string& heading : RecordExportHeadings(kNameTable)) {
    Str255 name;
    StringToPStr(heading, name);
    const std::int16_t field = FindFieldIndex(kNameTable, name);
    const bool importable = IsFieldImportable(kNameTable, field) && field != NameFields::Colour;
    map.entries.push_back({kNameTable, field, 0, importable ? kMapFromColumn : kMapNotImported, 0, std::nullopt});
  }
  const std::string mapPath = folder + "/names.impo";
  ASSERT_EQ(WriteImportMap(map, mapPath), noErr);

  ASSERT_TRUE(CloseDocument(true));
  // Set after the first document is closed and before New, so that the copy gets its own path.
  path = folder + "/Copy.brantovale";
  New();
  accounts();
  std::string output;
  EXPECT_EQ(APIImport("", exportPath, mapPath, output, {}), "");
  // Three created and none updated shows that the import started from a document without these
  // names.
  EXPECT_EQ(output, "created: 3; updated: 0");
  Export(&ExportNames, kNameTable);
  // The comparison covers the header, a credit limit of 0, and the "&" and quote characters, which
  // the format writes without quoting.
  EXPECT_EQ(text, exported);
}

}  // namespace
