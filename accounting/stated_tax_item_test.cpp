// The "~TAX" item readied for a stated tax on lines by item: made when missing, and an
// existing one turned into a bought item that keeps no stock, written only when it changes.
#include "accounting/stated_tax_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "accounting/books_test_util.h"
#include "accounting/detail_lines.h"
#include "records/raw_fields.h"

namespace {

class StatedTaxItemTest : public books_test::BooksTest {
 protected:
  static void AddItem(std::uint32_t flags, double onHand, const std::string& salesAccount) {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Clear();
    SetTextField(*item, ProductFields::Code, kStatedTaxItemCode);
    SetField32(*item, ProductFields::Flags, flags);
    SetDoubleField(*item, ProductFields::StockOnHand, onHand);
    SetTextField(*item, ProductFields::SalesAcct, salesAccount);
    ASSERT_EQ(item->Write(), noErr);
  }
  static Owned<CRecord> Item() { return FindRecordByText(kProductTable, ProductFields::Code, kStatedTaxItemCode); }
};

TEST_F(StatedTaxItemTest, AMissingItemIsMadeBoughtOnTheLinesAccount) {
  PrepareStatedTaxItem("5000-");
  Owned<CRecord> item = Item();
  ASSERT_TRUE(item);
  EXPECT_EQ(RawField32(*item, ProductFields::Flags), 0x2u);
  EXPECT_EQ(TextOf(*item, ProductFields::COGAcct), "5000-");
  PrepareStatedTaxItem("6000-");
  EXPECT_EQ(item->Selection()->Count(), 1) << "made once";
}

struct ExistingItemCase {
  std::uint32_t flags;
  std::uint32_t flagsAfter;
  const char* salesAfter;  // the account it takes when it was not bought
};

class StatedTaxExistingItemTest : public StatedTaxItemTest,
                                  public testing::WithParamInterface<ExistingItemCase> {};

TEST_P(StatedTaxExistingItemTest, KeepsNoStockAndIsBought) {
  const ExistingItemCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(AddItem(c.flags, 7, "4200-"));
  PrepareStatedTaxItem("5000-");
  Owned<CRecord> item = Item();
  ASSERT_TRUE(item);
  EXPECT_EQ(RawField32(*item, ProductFields::Flags), c.flagsAfter);
  EXPECT_DOUBLE_EQ(item->GetNumber(ProductFields::StockOnHand), (c.flags & 0x8) ? 0 : 7);
  EXPECT_EQ(TextOf(*item, ProductFields::SalesAcct), c.salesAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatedTaxExistingItemTest,
                         testing::Values(
                             // Stocked and built by its recipe: neither any more.
                             ExistingItemCase{0x8 | 0x400 | 0x2, 0x2, "4200-"},
                             // Stocked and not bought: both changes.
                             ExistingItemCase{0x8, 0x2, "5000-"},
                             // Only the bought flag, with the line's account.
                             ExistingItemCase{0x0, 0x2, "5000-"},
                             // Ready already: left as it was, its other flags kept.
                             ExistingItemCase{0x2 | 0x1000, 0x2 | 0x1000, "4200-"}));

}  // namespace
