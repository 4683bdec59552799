// The items importer on a real document: the sold, bought and stocked flags each set of
// control accounts gives, the cost price a buy price and its unit conversion make, every
// check with its message (a bad line anywhere writes nothing), and the shared import
// operation reaching it by table name.
#include "import/import_products.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/tax_table.h"
#include "documents/periods_and_tax.h"
#include "import/api_import.h"
#include "import/table_import_test_util.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace table_import;

class ImportProductsTest : public TableImportTest {
 protected:
  void SetUp() override {
    TableImportTest::SetUp();
    if (gTaxTab->EntryCount() == 0) CreateStandardTaxRates(*gTaxTab);
    AddChart("1300\tWidget Stock\tCA\t\tG\t\t\n1500\tPlant\tFA\t\tG\t\t\n4000\tSales\tIN\t\tG\t\t3900\n"
             "5000\tCost of Sales\tCS\t\tG\t\t3900\n");
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    SetTextField(*name, NameFields::Code, "KIWIMET");
    SetField16(*name, NameFields::SupplierType, 2);
    ASSERT_EQ(name->Write(), noErr);
  }
  static CMapList Map() {
    using namespace ProductFields;
    return MapOf(kProductTable, {Code, Type, SalesAcct, StockAcct, COGAcct, Supplier, ConversionFactor, BuyPrice,
                                 SellTaxCodeOverride});
  }
  static std::string Header() { return "Code\tType\tSales\tStock\tCOGS\tSupplier\tFactor\tBuy\tSellTax\n"; }
  static Owned<CRecord> Item(const std::string& code) { return FindOneByCode(kProductTable, ProductFields::Code, code); }
};

TEST_F(ImportProductsTest, AccountsGiveTheItemsFlags) {
  struct Case {
    const char* line;
    const char* code;
    std::uint32_t flags;  // of sold, bought, stocked and counted
    const char* stockAccount;
  };
  const Case cases[] = {
      {"full\tP\t4000\t1300\t5000\t\t1\t0\t", "FULL", kItemSold | kItemBought | kItemStocked, "1300"},
      {"nocogs\tP\t4000\t1300\t\t\t1\t0\t", "NOCOGS", kItemSold | kItemBought | kItemStocked, "1300"},
      {"stockonly\tP\t\t1300\t\t\t1\t0\t", "STOCKONLY", kItemStocked, "1300"},
      {"bought\tP\t\t\t5000\tKIWIMET\t1\t0\t", "BOUGHT", kItemBought, ""},
      {"JOB_MISC\tP\t4000\t1300\t5000\t\t1\t0\t", "JOB_MISC", kItemSold | kItemBought, "1300"},
      // A service item keeps no stock account, so it is not stocked either.
      {"service\tS\t4000\t1300\t\t\t1\t0\t", "SERVICE", kItemSold, ""},
  };
  std::string text = Header();
  for (const Case& c : cases) text += std::string(c.line) + "\n";
  ASSERT_TRUE(Import<CImportProd>(Map(), text)) << (gMessages.empty() ? "" : gMessages.back());
  EXPECT_EQ(result.created, std::int32_t(std::size(cases)));
  for (const Case& c : cases) {
    Owned<CRecord> item = Item(c.code);
    ASSERT_TRUE(item) << c.code;
    EXPECT_EQ(RawField32(*item, ProductFields::Flags) & (kItemSold | kItemBought | kItemStocked | kItemCounted), c.flags)
        << c.code;
    EXPECT_EQ(record_test::FieldText(*item, ProductFields::StockAcct), c.stockAccount) << c.code;
  }
}

TEST_F(ImportProductsTest, BuyPriceTimesConversionIsTheCostPrice) {
  ASSERT_TRUE(Import<CImportProd>(Map(), Header() + "box\tP\t4000\t1300\t5000\tKIWIMET\t12\t10\tg\n"));
  Owned<CRecord> item = Item("BOX");
  ASSERT_TRUE(item);
  EXPECT_DOUBLE_EQ(item->GetNumber(ProductFields::BuyPrice), 10);
  EXPECT_DOUBLE_EQ(item->GetNumber(ProductFields::CostPrice), 120);
  EXPECT_DOUBLE_EQ(item->GetNumber(ProductFields::MinBuildQty), 1);
}

// Each bad line sits between two good ones; the run names it and writes nothing.
TEST_F(ImportProductsTest, OneBadLineWritesNothing) {
  ASSERT_TRUE(Import<CImportProd>(Map(), Header() + "OLD\tP\t4000\t1300\t5000\t\t1\t0\t\n"));
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"OLD\tP\t4000\t\t\t\t1\t0\t", "Line 2: The product code \xE2\x80\x9COLD\xE2\x80\x9D is already in use."},
      {"GOOD1\tP\t4000\t\t\t\t1\t0\t", "Line 2: The product code \xE2\x80\x9CGOOD1\xE2\x80\x9D is already in use."},
      {"\tP\t4000\t\t\t\t1\t0\t", "Line 2: Product code missing."},
      {"BAD\tX\t4000\t\t\t\t1\t0\t", "Line 2: Product type must be P, R, S or T."},
      {"BAD\tP\t4000\t1500\t\t\t1\t0\t",
       "Line 2: Stock account \xE2\x80\x9C" "1500\xE2\x80\x9D not found or is not a Current Asset type."},
      {"BAD\tP\t4999\t\t\t\t1\t0\t",
       "Line 2: Sales account \xE2\x80\x9C" "4999\xE2\x80\x9D not found or is not an Income account."},
      {"BAD\tP\tACCREC\t\t\t\t1\t0\t",
       "Line 2: Sales account \xE2\x80\x9C" "ACCREC\xE2\x80\x9D not found or is not an Income account."},
      {"BAD\tP\t4000\t1300\t5999\t\t1\t0\t",
       "Line 2: Cost-Of-Goods-Sold account \xE2\x80\x9C" "5999\xE2\x80\x9D not found or is not an Expense account."},
      {"BAD\tP\t4000\t\t\tNOBODY\t1\t0\t", "Line 2: The Name \xE2\x80\x9CNOBODY\xE2\x80\x9D is not of the correct type."},
      {"BAD\tP\t4000\t\t\t\t0\t0\t",
       "Line 2: Unit Conversion cannot be zero (should be 1.0 if buy and sell units are the same)"},
      {"BAD\tP\t4000\t\t\t\t1\t0\tQQ", "Line 2: The Tax Code \xE2\x80\x9CQQ\xE2\x80\x9D does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gMessages.clear();
    EXPECT_FALSE(Import<CImportProd>(
        Map(), Header() + "GOOD1\tP\t4000\t\t\t\t1\t0\t\n" + c.line + "\nGOOD2\tP\t4000\t\t\t\t1\t0\t\n"));
    EXPECT_TRUE(Logged(c.message)) << (gMessages.empty() ? "" : gMessages.front());
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(Count(kProductTable), 1);
  }
}

// A whole number is taken to its field's edge; one past it refuses the line by the field's
// name, where the field kept the number's low bits (40000 days read back as -25536).
TEST_F(ImportProductsTest, ANumberBeyondItsFieldsRangeRefusesTheLine) {
  using namespace ProductFields;
  const CMapList map = MapOf(kProductTable, {Code, Type, SalesAcct, LeadTimeDays});
  const std::string header = "Code\tType\tSales\tLead\n";
  ASSERT_TRUE(Import<CImportProd>(map, header + "SOON\tP\t4000\t32767\n"));
  Owned<CRecord> soon = Item("SOON");
  ASSERT_TRUE(soon);
  EXPECT_EQ(RawField16(*soon, LeadTimeDays), 32767);
  gMessages.clear();
  EXPECT_FALSE(Import<CImportProd>(map, header + "LATE\tP\t4000\t40000\n"));
  EXPECT_TRUE(Logged("Line 1: Bad field type (LeadTimeDays).")) << (gMessages.empty() ? "" : gMessages.front());
  EXPECT_FALSE(Item("LATE"));
}

// The shared import operation takes items by table name through the default Products map
// (its columns in order: code, supplier, supplier's code, description ... conversion
// factor 34th, type 38th).
TEST_F(ImportProductsTest, TheImportOperationTakesItemsByTableName) {
  std::vector<std::string> cells(38);
  cells[0] = "W100";
  cells[1] = "KIWIMET";
  cells[3] = "Widget, 100 mm";
  cells[33] = "1";
  cells[37] = "P";
  std::string line = cells[0];
  for (std::size_t i = 1; i < cells.size(); ++i) line += "\t" + cells[i];
  AssociativeList parameters;
  parameters.Add("filename", "Product");
  std::string output;
  EXPECT_EQ(APIImport("Code\n" + line + "\n", "", "", output, parameters), "");
  EXPECT_EQ(output, "created: 1; updated: 0");
  Owned<CRecord> item = Item("W100");
  ASSERT_TRUE(item);
  EXPECT_EQ(record_test::FieldText(*item, ProductFields::Description), "Widget, 100 mm");
}

// "Update if Exists": a code the table has updates its item with what the map applies (its
// columns, and forced entries): its sell price, its buy price and, through the priority
// update, the cost that price makes with the item's unit conversion; what the map does not
// apply (the description, the accounts, the type given as a plain fixed value) stays the
// item's. A new code in the same file is added. An applied control account left empty is
// refused; without the option a code in use is refused.
TEST_F(ImportProductsTest, UpdateIfExistsChangesTheItemsTheFileNames) {
  ASSERT_TRUE(Import<CImportProd>(Map(), Header() + "box\tP\t4000\t1300\t5000\tKIWIMET\t12\t10\t\n"
                                                    "tin\tP\t4000\t1300\t5000\t\t1\t3\t\n"));
  using namespace ProductFields;
  CMapList prices = MapOf(kProductTable, {Code, SellPrice, BuyPrice}, kMapUpdateIfExists);
  prices.entries.push_back({kProductTable, Type, 0, kMapFixedValue, 0, std::string("P")});
  prices.entries.push_back({kProductTable, Description, 0, kMapFixedValue, 0, std::string("Imported item")});
  ASSERT_TRUE(Import<CImportProd>(prices, "Code\tSell\tBuy\nbox\t24.50\t11\ntin\t9\t3\nnew\t5\t2\n"))
      << (gMessages.empty() ? "" : gMessages.back());
  EXPECT_EQ(result.updated, 2);
  EXPECT_EQ(result.created, 1);
  struct Case {
    const char* code;
    double sell, buy, cost;
    const char* description;
    const char* sales;
  };
  const Case cases[] = {
      {"BOX", 24.50, 11, 132, "", "4000"},
      {"TIN", 9, 3, 3, "", "4000"},
      {"NEW", 5, 2, 2, "Imported item", ""},
  };
  for (const Case& c : cases) {
    Owned<CRecord> item = Item(c.code);
    ASSERT_TRUE(item) << c.code;
    EXPECT_DOUBLE_EQ(item->GetNumber(SellPrice), c.sell) << c.code;
    EXPECT_DOUBLE_EQ(item->GetNumber(BuyPrice), c.buy) << c.code;
    EXPECT_DOUBLE_EQ(item->GetNumber(CostPrice), c.cost) << c.code;
    EXPECT_EQ(record_test::FieldText(*item, Description), c.description) << c.code;
    EXPECT_EQ(record_test::FieldText(*item, SalesAcct), c.sales) << c.code;
    EXPECT_EQ(record_test::FieldText(*item, Type), "P") << c.code;
  }
  EXPECT_EQ(Count(kProductTable), 3);

  // An applied sales account the file leaves empty: refused, nothing changed.
  gMessages.clear();
  EXPECT_FALSE(Import<CImportProd>(MapOf(kProductTable, {Code, SalesAcct, SellPrice}, kMapUpdateIfExists),
                                   "Code\tSales\tSell\nbox\t\t30\n"));
  EXPECT_TRUE(Logged("Line 1: Control accounts may not be cleared in items being updated"))
      << (gMessages.empty() ? "" : gMessages.back());
  EXPECT_DOUBLE_EQ(Item("BOX")->GetNumber(SellPrice), 24.50);
  // Without the option the code is in use.
  gMessages.clear();
  EXPECT_FALSE(Import<CImportProd>(MapOf(kProductTable, {Code, SellPrice}), "Code\tSell\nbox\t30\n"));
  EXPECT_TRUE(Logged("Line 1: The product code \xE2\x80\x9C" "BOX\xE2\x80\x9D is already in use."));
}

}  // namespace
