/*
 * Converts between an item's stored price settings and what its selling fields mean, using plain
 * functions that keep no state. A level's mode is packed into bits of the flags word through one
 * table, which both the reading and the writing side use. The mode read there tells NetPrice how
 * to interpret a field's value; the net price can then go through SellPerBuyUnit and on to
 * MarginOrMarkup. The remaining functions settle which break fields show, the currency in a
 * level's label and the wording of the margin label.
 */
#include "books/item_pricing.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The Flags bits of a level's Tax Incl, Cost Plus and Discount modes (-1: no such mode).
struct LevelBits {
  char level;
  int taxIncl, costPlus, discount;
};
// The bits follow no regular pattern, so they cannot be computed from the letter. Changing one
// would misread flags already stored.
constexpr LevelBits kLevels[] = {{'A', 9, -1, -1},  {'B', 0, -1, -1},  {'C', 7, -1, -1},
                                 {'D', 12, 16, 19}, {'E', 13, 17, 20}, {'F', 14, 18, 21}};

const LevelBits* Find(char level) {
  for (const LevelBits& bits : kLevels)
    if (bits.level == level) return &bits;
  return nullptr;
}

// The test for -1 must come before the shift, since shifting by a negative count is undefined.
bool Has(std::uint32_t flags, int bit) { return bit >= 0 && (flags >> bit) & 1u; }
std::uint32_t Bit(int bit) { return bit >= 0 ? (1u << bit) : 0u; }

}  // namespace

PriceMode PriceModeOf(std::uint32_t flags, char level) {
  const LevelBits* bits = Find(level);
  if (!bits) return PriceMode::kTaxExcl;
  if (Has(flags, bits->discount)) return PriceMode::kDiscount;
  if (Has(flags, bits->costPlus)) return PriceMode::kCostPlus;
  if (Has(flags, bits->taxIncl)) return PriceMode::kTaxIncl;
  return PriceMode::kTaxExcl;
}

// Clearing all the level's bits first leaves at most one set. Level D going from Discount to Cost
// Plus loses bit 19 and gains bit 16; other levels' bits are untouched.
std::uint32_t WithPriceMode(std::uint32_t flags, char level, PriceMode mode) {
  const LevelBits* bits = Find(level);
  if (!bits) return flags;
  flags &= ~(Bit(bits->taxIncl) | Bit(bits->costPlus) | Bit(bits->discount));
  switch (mode) {
    case PriceMode::kTaxIncl: return flags | Bit(bits->taxIncl);
    case PriceMode::kCostPlus: return flags | Bit(bits->costPlus);
    case PriceMode::kDiscount: return flags | Bit(bits->discount);
    default: return flags;
  }
}

// With a tax rate of 0.15, 115 Tax Incl gives 100. Cost Plus 25 on a standard cost of 80 gives
// 100, and Discount 10 on a price A of 200 gives 180. discountApplies may be null.
double NetPrice(double value, PriceMode mode, const PriceBasis& basis, bool* discountApplies) {
  if (discountApplies) *discountApplies = true;
  switch (mode) {
    case PriceMode::kTaxIncl: return value / (1 + basis.taxRate);
    case PriceMode::kCostPlus:
      if (discountApplies) *discountApplies = false;
      return basis.standardCost * (1 + value / 100);
    case PriceMode::kDiscount:
      if (discountApplies) *discountApplies = false;
      return basis.priceA * (1 - value / 100);
    default: return value;
  }
}

double SellPerBuyUnit(double netPrice, double discountPercent, const PriceBasis& basis) {
  // A factor of 0 is read as 1 to avoid dividing by zero. A net price of 100 less 10 percent, at 4
  // buy units per sell unit, gives 22.5.
  const double conversion = basis.conversion != 0 ? basis.conversion : 1;
  return (1 - discountPercent / 100) * netPrice / conversion;
}

// Selling at 125 what cost 100 is a margin of 20 but a markup of 25.
double MarginOrMarkup(double sell, double cost, bool margin) {
  const double divisor = margin ? sell : cost;
  if (std::fabs(divisor) < 0.0001) return -std::numeric_limits<double>::infinity();
  return (sell - cost) * 100 / divisor;
}

// "USD:" and "USD" both give "USD", while "Retail" is cut to "Reta", still 4 characters, and gives
// "".
std::string CurrencyOfLevelLabel(const std::string& label) {
  std::string code = label.substr(0, 4);
  if (!code.empty() && code.back() == ':') code.pop_back();
  return code.size() == 3 ? code : std::string();
}

// Quantities 10, 50, 0, 100 show the first three quantity fields and the first two A prices. The
// 100 stays hidden because the gap before it ends the run.
BreakFields BreakCascade(bool breaksOn, bool multiplePrices, const double quantities[4]) {
  BreakFields shown;
  if (!breaksOn) return shown;
  bool positiveSoFar = true;  // quantities 1 to k all positive
  for (int k = 0; k < 4; ++k) {
    shown.quantity[k] = positiveSoFar;
    positiveSoFar = positiveSoFar && quantities[k] > 0;
    shown.priceA[k] = positiveSoFar;
    shown.priceB[k] = positiveSoFar && multiplePrices;
  }
  return shown;
}

std::string MarginLabel(bool margin, char level, int breakNumber, bool multiplePrices) {
  const char* word = margin ? "Margin" : "Markup";
  char text[80];
  if (breakNumber >= 1)
    std::snprintf(text, sizeof text, "%s for sell price %c, qty break %d:", word, level, breakNumber);
  else if (multiplePrices)
    std::snprintf(text, sizeof text, "%s for sell price %c:", word, level);
  else
    std::snprintf(text, sizeof text, "%s:", word);
  return text;
}
