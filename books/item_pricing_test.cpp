// The price-level modes against their Flags bits, the net price each mode stands for, the
// margin and markup with their divisor at nought, level labels that name a currency and
// the quantity-break cascade.
#include "books/item_pricing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ItemPricingTest, EachLevelsModeLivesInItsOwnBits) {
  struct Case {
    char level;
    PriceMode mode;
    std::uint32_t bits;
  } cases[] = {{'A', PriceMode::kTaxIncl, 1u << 9},   {'B', PriceMode::kTaxIncl, 1u << 0},
               {'C', PriceMode::kTaxIncl, 1u << 7},   {'D', PriceMode::kTaxIncl, 1u << 12},
               {'D', PriceMode::kCostPlus, 1u << 16}, {'D', PriceMode::kDiscount, 1u << 19},
               {'E', PriceMode::kCostPlus, 1u << 17}, {'F', PriceMode::kDiscount, 1u << 21},
               {'F', PriceMode::kTaxExcl, 0}};
  const std::uint32_t others = 1u << 3 | 1u << 15;  // stocked, additional units only
  for (const Case& c : cases) {
    // Every level starts in another mode; the write clears it and leaves foreign bits.
    const std::uint32_t before = others | 1u << 9 | 1u << 14 | 1u << 18 | 1u << 12 | 1u << 16;
    const std::uint32_t after = WithPriceMode(before, c.level, c.mode);
    EXPECT_EQ(PriceModeOf(after, c.level), c.mode) << c.level;
    EXPECT_EQ(after & others, others) << c.level;
    EXPECT_EQ(WithPriceMode(0, c.level, c.mode), c.bits) << c.level;
  }
  // A to C have no percentage modes; D with several bits reads Discount first.
  EXPECT_EQ(WithPriceMode(0, 'A', PriceMode::kCostPlus), 0u);
  EXPECT_EQ(PriceModeOf(1u << 12 | 1u << 16 | 1u << 19, 'D'), PriceMode::kDiscount);
  EXPECT_EQ(PriceModeOf(1u << 12 | 1u << 16, 'D'), PriceMode::kCostPlus);
}

TEST(ItemPricingTest, NetPricesAndMargins) {
  PriceBasis basis;
  basis.standardCost = 8;
  basis.priceA = 40;
  basis.taxRate = 0.15;
  bool discounted = false;
  // Tax Incl 115 at 15 % is 100; Cost Plus 25 on a cost of 8 is 10; Discount 25 off 40 is 30.
  EXPECT_NEAR(NetPrice(115, PriceMode::kTaxIncl, basis, &discounted), 100, 1e-9);
  EXPECT_TRUE(discounted);
  EXPECT_NEAR(NetPrice(25, PriceMode::kCostPlus, basis, &discounted), 10, 1e-9);
  EXPECT_FALSE(discounted);
  EXPECT_NEAR(NetPrice(25, PriceMode::kDiscount, basis, &discounted), 30, 1e-9);
  EXPECT_FALSE(discounted);
  // 12 sell units per buy unit: a price of 10 less 10 % is 108 per buy unit.
  basis.conversion = 1.0 / 12;
  EXPECT_NEAR(SellPerBuyUnit(10, 10, basis), 108, 1e-9);

  EXPECT_NEAR(MarginOrMarkup(100, 75, true), 25, 1e-9);
  EXPECT_NEAR(MarginOrMarkup(100, 80, false), 25, 1e-9);
  EXPECT_EQ(MarginOrMarkup(0, 5, true), -INFINITY);   // a price of 0 with margins
  EXPECT_EQ(MarginOrMarkup(10, 0, false), -INFINITY);  // a cost of 0 with markups
  EXPECT_NEAR(MarginOrMarkup(10, 0, true), 100, 1e-9);
}

TEST(ItemPricingTest, LevelLabelsNamingACurrency) {
  EXPECT_EQ(CurrencyOfLevelLabel("USD:"), "USD");
  EXPECT_EQ(CurrencyOfLevelLabel("AUD"), "AUD");
  EXPECT_EQ(CurrencyOfLevelLabel("Trade:"), "");  // four letters before the colon
  EXPECT_EQ(CurrencyOfLevelLabel("EURO:"), "");
  EXPECT_EQ(CurrencyOfLevelLabel("A:"), "");
  EXPECT_EQ(CurrencyOfLevelLabel(""), "");
}

TEST(ItemPricingTest, TheBreakCascadeShowsFieldsUpToTheFirstEmptyQuantity) {
  const double three[4] = {10, 20, 30, 0};
  BreakFields shown = BreakCascade(true, false, three);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(shown.quantity[k]) << k;
  EXPECT_TRUE(shown.priceA[2]);
  EXPECT_FALSE(shown.priceA[3]);
  EXPECT_FALSE(shown.priceB[2]);  // B needs multiple prices
  EXPECT_TRUE(BreakCascade(true, true, three).priceB[2]);

  const double gap[4] = {10, 0, 30, 40};
  shown = BreakCascade(true, true, gap);
  EXPECT_TRUE(shown.quantity[1]);
  EXPECT_FALSE(shown.quantity[2]);
  EXPECT_TRUE(shown.priceA[0]);
  EXPECT_FALSE(shown.priceA[2]);

  shown = BreakCascade(false, true, three);
  EXPECT_FALSE(shown.quantity[0]);
  EXPECT_FALSE(shown.priceA[0]);
}

TEST(ItemPricingTest, MarginLabels) {
  EXPECT_EQ(MarginLabel(true, 'A', 2, false), "Margin for sell price A, qty break 2:");
  EXPECT_EQ(MarginLabel(false, 'D', 0, true), "Markup for sell price D:");
  EXPECT_EQ(MarginLabel(false, 'A', 0, false), "Markup:");
}

}  // namespace
