/*
 * Checks the prices, costs, field rules and location stock of CProduct on real records, with tax
 * rates, currency and locations supplied by fakes. The fixture writes account 4000 with tax code S
 * at 15 percent, and items made by NewProduct use that account for sales, so tax-exclusive prices
 * can be worked out by hand. A test sets fields on a new item in memory and asks it directly; the
 * item is written only where the test is about writing or needs a stored record.
 */
#include "records/product.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "records/account.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"

namespace {

using namespace record_test;

// A tax table of fixed rates by code.
class RatesTable : public MTaxTable {
 public:
  bool HasCode(ConstStr255Param code) override { return rates.count(PStrToString(code)) != 0; }
  double RateForCode(ConstStr255Param code, Date1904) override {
    auto found = rates.find(PStrToString(code));
    // An unknown code gives a rate of 0, so a missing entry looks the same as an untaxed one.
    return found == rates.end() ? 0 : found->second;
  }
  CTaxRate* FindRate(ConstStr255Param) override { return nullptr; }
  std::map<std::string, double> rates;
};

class FakeProductServices : public MProductServices {
 public:
  bool StockLocationsInUse() override { return locations; }
  std::string LocalCurrency() override { return "NZD"; }
  // Every currency gets the same rate; the cost test relies on it to double a foreign price.
  double CurrencyRateToday(ConstStr255Param) override { return 0.5; }
  bool locations = false;
};

void SetFloat(CRecord& record, std::int16_t field, float value) {
  unsigned char bytes[4];
  std::uint32_t bits = 0;
  // The bits of the float are copied, not converted to an integer value, and then stored in
  // little-endian order.
  std::memcpy(&bits, &value, sizeof bits);
  WriteLittle32(bytes, bits);
  record.SetField(field, bytes);
}
void SetFlags(CRecord& record, std::uint32_t flags) {
  unsigned char bytes[4];
  WriteLittle32(bytes, flags);
  record.SetField(ProductFields::Flags, bytes);
}
void SetMultiple(CRecord& record, bool on) {
  unsigned char bytes[2];
  WriteLittle16(bytes, on ? 1 : 0);
  record.SetField(ProductFields::UseMultiplePrices, bytes);
}

class ProductTest : public RecordDatabaseTest {
 protected:
  ProductTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetDocumentTaxTable(&taxes);
    SetProductServices(&services);
    taxes.rates["S"] = 0.15;
    Owned<CRecord> account = Attached(NewRecordForTable, kAccountTable);
    SetText(*account, AccountFields::Code, "4000");
    SetText(*account, AccountFields::TaxCode, "S");
    ASSERT_EQ(account->Write(), noErr);
  }
  void TearDown() override {
    SetDocumentTaxTable(nullptr);
    SetProductServices(nullptr);
    RecordDatabaseTest::TearDown();
  }
  // The item is filled in but not written, so a test can set more fields first; it owns its
  // selection.
  Owned<CProduct> NewProduct() {
    Owned<CProduct> product(static_cast<CProduct*>(NewRecordForTable(kProductTable)));
    product->AttachSelection(NewSelection(kProductTable));
    product->ownsSelection = 1;
    product->Clear();
    SetText(*product, ProductFields::Code, "WIDGET");
    SetText(*product, ProductFields::SalesAcct, "4000");
    return product;
  }
  // Breaks 10 and 50 at 5.00, 4.50 and 4.00.
  Owned<CProduct> BreaksProduct(std::uint32_t flags = 0) {
    Owned<CProduct> product = NewProduct();
    SetFlags(*product, flags);
    SetDoubleField(*product, ProductFields::SellPrice, 5.00);
    SetFloat(*product, ProductFields::QtyBreak1, 10);
    SetFloat(*product, ProductFields::QtyBreak2, 50);
    SetDoubleField(*product, ProductFields::QtyBrkSellPriceA1, 4.50);
    SetDoubleField(*product, ProductFields::QtyBrkSellPriceA2, 4.00);
    return product;
  }

  RatesTable taxes;
  FakeProductServices services;
};

TEST_F(ProductTest, QuantityBreaksPriceEachUnitFromTheBreakItReaches) {
  struct Case {
    double quantity;
    bool progressive;
    double price;
  };
  // A quantity exactly on a break gets that break's price. The progressive 60 is split into 10 at
  // 5.00, 40 at 4.50 and 10 at 4.00, which is 270 in all or 4.50 each.
  for (const Case& c : std::vector<Case>{{9.9999, false, 5.00},
                                         {10, false, 4.50},
                                         {49.99, false, 4.50},
                                         {100, false, 4.00},
                                         {60, true, (10 * 5.00 + 40 * 4.50 + 10 * 4.00) / 60},
                                         {5, true, 5.00}}) {
    Owned<CProduct> product = BreaksProduct(c.progressive ? kProductProgressiveBreaks : 0);
    EXPECT_DOUBLE_EQ(product->GetSellPrice('A', 0, c.quantity, nullptr, true), c.price) << c.quantity;
  }
  Owned<CProduct> product = BreaksProduct(kProductProgressiveBreaks);
  EXPECT_DOUBLE_EQ(product->GetSellPrice('A', 0, 60, nullptr, false), 4.00);  // progressive not allowed
  // A break number of 5 must stop with FatalExit instead of giving a price.
  EXPECT_THROW(product->RPriceBreak(5), FatalExit);
}

TEST_F(ProductTest, PriceCodesGiveMarkupsDiscountsAndTaxExclusivePrices) {
  Owned<CProduct> product = NewProduct();
  SetMultiple(*product, true);
  SetDoubleField(*product, ProductFields::SellPrice, 115.00);
  SetDoubleField(*product, ProductFields::SellPriceC, 80.00);
  SetDoubleField(*product, ProductFields::CostPrice, 40.00);
  SetDoubleField(*product, ProductFields::SellPriceD, 25);
  SetDoubleField(*product, ProductFields::SellPriceE, 25);
  SetFlags(*product, 0x200 | 0x10000 | 0x100000);  // A includes tax; D markup; E discount
  struct Case {
    char code;
    std::int16_t kind;
    double price;
    bool inclusive;
  };
  // Markup D puts 25 percent on the cost of 40, discount E takes 25 percent off 115, and kind 2
  // answers the bare 25. A includes 15 percent tax, so kind 1 gives 115 / 1.15 = 100.
  for (const Case& c : std::vector<Case>{{'D', 0, 50.00, false},
                                         {'D', 1, 50.00, false},
                                         {'D', 2, 25, false},
                                         {'E', 0, 115.00, false},
                                         {'E', 1, 0.75 * 115.00, false},
                                         {'E', 2, 25, false},
                                         {'A', 0, 115.00, true},
                                         {'A', 1, 100.00, false},
                                         {'C', 1, 80.00, false}}) {
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
    // check for A and C.
    bool inclusive = !c.inclusive;
    EXPECT_NEAR(product->GetSellPrice(c.code, c.kind, 1, &inclusive, false), c.price, 1e-9) << c.code << c.kind;
    if (c.code == 'A' || c.code == 'C') {
      EXPECT_EQ(inclusive, c.inclusive) << c.code << c.kind;
    }
  }
  SetMultiple(*product, false);
  // With multiple prices off, code C falls back to SellPrice and the 80.00 in SellPriceC is
  // ignored.
  EXPECT_DOUBLE_EQ(product->GetSellPrice('C', 0, 1, nullptr, false), 115.00);
}

TEST_F(ProductTest, CostComesFromTheForeignBuyPriceOnlyWithoutStock) {
  Owned<CProduct> product = NewProduct();
  SetDoubleField(*product, ProductFields::BuyPrice, 10);
  SetDoubleField(*product, ProductFields::ConversionFactor, 2);
  SetDoubleField(*product, ProductFields::CostPrice, 7);
  SetText(*product, ProductFields::BuyPriceCurrency, "USD");
  // The buy price of 10 times the factor 2, divided by the rate of 0.5.
  EXPECT_DOUBLE_EQ(product->GetCostPrice(), 40);
  SetText(*product, ProductFields::BuyPriceCurrency, "nzd");
  // Lower-case nzd must still be recognised as the local currency, which brings back the stored
  // cost price.
  EXPECT_DOUBLE_EQ(product->GetCostPrice(), 7);
  SetText(*product, ProductFields::BuyPriceCurrency, "USD");
  SetDoubleField(*product, ProductFields::StockOnHand, 3);
  SetDoubleField(*product, ProductFields::StockValue, 24);
  // With 3 in stock the foreign buy price no longer counts, so the stored 7 answers again.
  EXPECT_DOUBLE_EQ(product->GetCostPrice(), 7);
  EXPECT_DOUBLE_EQ(product->GetUnitCost(), 7);
  SetFlags(*product, kProductStocked);
  // A stocked item is costed at its stock value per unit, 24 / 3 = 8.
  EXPECT_DOUBLE_EQ(product->GetUnitCost(), 8);
}

TEST_F(ProductTest, WriteKeepsTheHashAndRefusesABlankCode) {
  Owned<CProduct> product = NewProduct();
  SetFlags(*product, kProductStocked | kProductCountedStock | 0x4 | kProductTracked | 0x800);
  ASSERT_EQ(product->Write(), noErr);
  unsigned char bytes[256] = {0};
  product->GetRawField(ProductFields::Hash, bytes);
  EXPECT_EQ(ReadLittle16(bytes), 0xC);
  product->GetRawField(ProductFields::Flags, bytes);
  // The flags as written no longer hold kProductCountedStock or 0x800, although both were set
  // before the write.
  EXPECT_EQ(ReadLittle32(bytes), kProductStocked | 0x4 | kProductTracked);
  SetText(*product, ProductFields::Code, "");
  EXPECT_THROW(product->Write(), FatalExit);
}

TEST_F(ProductTest, TypeLettersOtherThanPAreOnlyForUnstockedItems) {
  Owned<CProduct> product = NewProduct();
  Str255 text = {1, 'R'};
  EXPECT_TRUE(product->AcceptsFieldText(ProductFields::Type, text));
  SetFlags(*product, kProductStocked);
  EXPECT_FALSE(product->AcceptsFieldText(ProductFields::Type, text));
  text[1] = 'P';
  // P stays acceptable for a stocked item, so the refusal above depends on the letter and not on
  // the field.
  EXPECT_TRUE(product->AcceptsFieldText(ProductFields::Type, text));
  CToPStr("1000000000", text);
  EXPECT_FALSE(product->AcceptsFieldText(ProductFields::SellPrice, text));
  CToPStr("12.5", text);
  EXPECT_TRUE(product->AcceptsFieldText(ProductFields::QtyBrkSellPriceB2, text));
}

TEST_F(ProductTest, StockOfTheUnnamedLocationIsTheTotalLessTheNamedOnes) {
  services.locations = true;
  Owned<CProduct> product = NewProduct();
  SetDoubleField(*product, ProductFields::StockOnHand, 20);
  ASSERT_EQ(product->Write(), noErr);
  // The link is the item's sequence number, which is why the item is written first.
  const std::uint32_t link = product->InventoryLink();
  // Location B has two records, which must be added together: 3 + 1 = 4.
  for (const auto& [location, qty] : std::vector<std::pair<std::string, double>>{{"B", 3}, {"C", 5}, {"B", 1}}) {
    Owned<CRecord> row = Attached(NewRecordForTable, kInventoryTable);
    unsigned char bytes[4];
    WriteLittle32(bytes, link);
    row->SetField(InventoryFields::ProductSeq, bytes);
    SetText(*row, InventoryFields::Location, location);
    SetDoubleField(*row, InventoryFields::Qty, qty);
    ASSERT_EQ(row->Write(), noErr);
  }
  Str255 location = {1, 'B'};
  EXPECT_DOUBLE_EQ(product->StockForLocation(location), 4);
  // A length byte of 0 makes the name empty even though the B is still in the buffer; the unnamed
  // location gets 20 - 3 - 5 - 1 = 11.
  location[0] = 0;
  EXPECT_DOUBLE_EQ(product->StockForLocation(location), 11);
  EXPECT_DOUBLE_EQ(product->StockForLocation(nullptr), 20);
}

}  // namespace
