// The selling side of an item: how the six price levels' modes sit in Product.Flags, which
// quantity-break fields a Selling Info tab shows, which price levels are kept in a currency
// of their own (a level labelled with a three-letter code), and the margin or markup that a
// price earns over the item's cost. The item window reads and writes its fields with these.
#pragma once

#include <cstdint>
#include <string>

// A price level's mode, numbered as its popup entries. Levels A to C offer the first two.
enum class PriceMode : std::int16_t { kTaxExcl = 1, kTaxIncl = 2, kCostPlus = 3, kDiscount = 4 };

// The mode of level 'A'..'F' that the flags hold (Discount before Cost Plus before Tax Incl
// when a level has more than one bit); Tax Excl for no bit or another letter.
PriceMode PriceModeOf(std::uint32_t flags, char level);
// The flags with the level's bits cleared and the bit of the mode set (none for Tax Excl;
// A to C keep only Tax Incl).
std::uint32_t WithPriceMode(std::uint32_t flags, char level, PriceMode mode);

// What a price is read against: the standard cost, price A (of the Discount mode), the
// sales account's tax rate (a fraction), the discount percent and the conversion factor
// (buy units per sell unit).
struct PriceBasis {
  double standardCost = 0, priceA = 0, taxRate = 0, discount = 0, conversion = 1;
};

// The net price a field's value stands for in its mode: without tax for Tax Incl, the
// markup over the standard cost for Cost Plus, the discount off price A for Discount.
// discountApplies is cleared for the two percentage modes (their value is the price).
double NetPrice(double value, PriceMode mode, const PriceBasis& basis, bool* discountApplies);
// The sell value per buy unit of a net price after the discount percent.
double SellPerBuyUnit(double netPrice, double discountPercent, const PriceBasis& basis);
// (sell - cost) as a percentage of the sell value (margin) or of the cost (markup); minus
// infinity when the divisor's magnitude is below 0.0001.
double MarginOrMarkup(double sell, double cost, bool margin);

// The currency a price level's label names: the label cut to 4 characters, a trailing ":"
// dropped, taken when exactly 3 characters remain; "" otherwise.
std::string CurrencyOfLevelLabel(const std::string& label);

// Which quantity-break fields show: break quantity k (0-based) when breaks are on and the
// quantities before it are all positive; break price A k when the quantities up to and
// including k are; break price B k in addition only with multiple prices.
struct BreakFields {
  bool quantity[4] = {}, priceA[4] = {}, priceB[4] = {};
};
BreakFields BreakCascade(bool breaksOn, bool multiplePrices, const double quantities[4]);

// The margin label: "%s for sell price %c, qty break %d:" for a break price (break 1-4),
// "%s for sell price %c:" for a level price with multiple prices, else "%s:".
std::string MarginLabel(bool margin, char level, int breakNumber, bool multiplePrices);
