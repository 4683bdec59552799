/*
 * Gives an item its rules for editing, writing, duplicating and deleting, and works out its
 * selling price, cost and tax rate. Values are read from the record's fields at each call, so a
 * price follows the latest edit. GetSellPrice picks the fields for a price code, leaves quantity
 * breaks to BreakPrice and takes tax out with SalesTaxRate; GetUnitCost falls back on
 * GetCostPrice. Privilege, locations and currency come from the installed MProductServices, or
 * from the defaults when none is installed.
 */
#include "records/product.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/account.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"

namespace {

MProductServices sDefaultProductServices;
MProductServices* sProductServices = nullptr;
const ProcessStateReset kResetProductServices([] { sProductServices = nullptr; });

// Flags as they were before a search-and-replace changed a field (one change at a time).
std::uint32_t sFlagsBeforeChange = 0;
const ProcessStateReset kResetFlagsBeforeChange([] { sFlagsBeforeChange = 0; });
// The bits of Flags a search-and-replace may change.
constexpr std::uint32_t kReplaceableFlags = 0xFFF381;

// A quantity reaches a break when it is at least the break less this.
constexpr double kBreakTolerance = 0.00005;
// Stock no larger than this, of either sign, counts as none when a cost is worked out; CanDelete
// uses a wider limit.
constexpr double kNoStock = 0.00001;
constexpr double kLargestPrice = 999999999.99;
// The number format of prices B to F and the break prices in text.
constexpr std::int32_t kPriceFormat = 12;

// The tax-inclusive bit of each price code A to F.
std::uint32_t TaxBitOf(char code) {
  switch (code) {
    case 'B': return 0x1;
    case 'C': return 0x80;
    case 'D': return 0x1000;
    case 'E': return 0x2000;
    case 'F': return 0x4000;
    default: return 0x200;
  }
}


// Both ends are allowed, so a discount of exactly 0 or 100 passes.
bool InRange(ConstStr255Param text, std::int32_t type, double low, double high) {
  const double value = CNumFormatter::ParseNumber(type, text);
  return value >= low && value <= high;
}

}  // namespace

MProductServices& ProductServices() { return sProductServices ? *sProductServices : sDefaultProductServices; }
// Only the pointer is kept, so the installed object must live until it is replaced or reset to
// null.
void SetProductServices(MProductServices* services) { sProductServices = services; }

// ---- CProduct: record ----

std::uint32_t CProduct::Flags() { return RawField32(*this, ProductFields::Flags); }

void CProduct::GetFieldText(std::int16_t field, StringPtr text) {
  // Two ranges, because the quantity breaks are not prices and must keep the base's format. Price
  // A also goes to the base. Both tests rely on these field numbers staying in sequence.
  const bool price = (field >= ProductFields::SellPriceB && field <= ProductFields::SellPriceF) ||
                     (field >= ProductFields::QtyBrkSellPriceA1 && field <= ProductFields::QtyBrkSellPriceB4);
  if (!price) {
    CRecord::GetFieldText(field, text);
    return;
  }
  StartNumFormatter().FormatNumber(kPriceFormat, GetNumber(field), text);
}

void CProduct::BeforeFieldChange(std::int16_t) { sFlagsBeforeChange = Flags(); }

void CProduct::AfterFieldChange(std::int16_t) {
  // Runs after a change to any field, not just Flags. With 0x8 noted before and 0x1 found now, the
  // result is 0x9: 0x8 is outside the mask and comes back, 0x1 is inside it and stays.
  SetField32(*this, ProductFields::Flags, (sFlagsBeforeChange & ~kReplaceableFlags) | (Flags() & kReplaceableFlags));
}

std::uint16_t CProduct::GetColour() { return RawField16(*this, ProductFields::Colour); }

OSErr CProduct::Write() {
  Str255 code = {0};
  ShortFieldText(ProductFields::Code, code);
  if (code[0] == 0) BV_FAIL("Failsafe exit: Attempting to write product with blank code. This 'cannot happen'");
  std::uint32_t flags = Flags();
  SetField16(*this, ProductFields::Hash, std::uint16_t(flags & 0xE));
  // kProductTracked covers two bits, and either one is enough to drop 0x800.
  if ((flags & kProductTracked) != 0) flags &= ~std::uint32_t(0x800);
  if ((flags & kProductCountedStock) != 0 && (flags & kProductStocked) != 0) flags &= ~kProductCountedStock;
  SetField32(*this, ProductFields::Flags, flags);
  return CRecord::Write();
}

void CProduct::Clear() {
  // The base goes first, so that the defaults set below survive it.
  CRecord::Clear();
  SetTextField(*this, ProductFields::SellUnit, "ea");
  SetTextField(*this, ProductFields::BuyUnit, "ea");
  SetField16(*this, ProductFields::SellDiscountMode, 1);
  SetDoubleField(*this, ProductFields::ConversionFactor, 1.0);
  SetField32(*this, ProductFields::Flags, 0);
  SetTextField(*this, ProductFields::Type, "P");
  SetField16(*this, ProductFields::JobPricingMode, 1);
  SetDoubleField(*this, ProductFields::MinBuildQty, 1.0);
  SetDoubleField(*this, ProductFields::NormalBuildQty, 1.0);
}

void CProduct::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  for (std::int16_t field : {ProductFields::StockOnHand, ProductFields::StockValue, ProductFields::StockTakeStartQty,
                             ProductFields::StockTakeNewQty}) {
    SetDoubleField(*this, field, 0);
  }
  // Must follow the zeroing above: GetCostPrice then sees no stock, so a copy of an item bought in
  // a foreign currency is valued at its buy price and today's rate, not at the original's average
  // cost.
  SetDoubleField(*this, ProductFields::StockTakeValue, GetCostPrice());
}

bool CProduct::AcceptsFieldText(std::int16_t field, ConstStr255Param text) {
  if (SupportDebugMode()) return true;
  switch (field) {
    case ProductFields::SellPrice:
    case ProductFields::Plussage:
    case ProductFields::BuyWeight:
    case ProductFields::CostPrice:
    case ProductFields::BuyPrice:
    case ProductFields::SellWeight:
      return InRange(text, 11, 0, kLargestPrice);
    case ProductFields::ConversionFactor:
      // Zero is refused, since GetCostPrice multiplies the buy price by this factor.
      return CNumFormatter::ParseNumber(9, text) > 0.00005;
    case ProductFields::SellDiscount:
      return InRange(text, 11, 0, 100);
    case ProductFields::SellDiscountMode:
      return InRange(text, 0, 1, 4);
    case ProductFields::ReorderLevel:
    case ProductFields::Count:
      return true;
    case ProductFields::JobPricingMode: {
      const std::int32_t mode = ParseInteger(text);
      return mode >= 1 && mode <= 3;
    }
    case ProductFields::Colour:
      return IsValidCategoryLabel(text, kProductTable);
    case ProductFields::Type:
      // Exactly one capital letter. A stocked item can only be P; R, S and T need the stocked flag
      // to be off.
      if (text[0] != 1) return false;
      return text[1] == 'P' ||
             ((text[1] == 'R' || text[1] == 'S' || text[1] == 'T') && (Flags() & kProductStocked) == 0);
    default:
      // Prices B to F, breaks and break prices.
      if (field >= ProductFields::SellPriceB && field <= ProductFields::QtyBrkSellPriceB4)
        return InRange(text, 11, 0, kLargestPrice);
      return false;
  }
}

bool CProduct::CanDelete() {
  if (!ProductServices().MayDeleteProducts()) return false;
  if ((Flags() & kProductStocked) == 0) return true;
  const double stock = GetNumber(ProductFields::StockOnHand);
  // Written as a negated range so that a stock that is not a number also refuses the deletion.
  if (!(stock > -0.00005 && stock < 0.00005)) return false;
  // A zero total does not prove that a tracked item, or one kept by location, has no Inventory
  // records, so those go on to the search.
  if ((Flags() & kProductTracked) == 0 && !ProductServices().StockLocationsInUse()) return true;
  // A refused search leaves the item's records unknown: not deleted.
  Owned<CSelection> inventory(NewSelection(kInventoryTable));
  if (inventory->Search(kSearchNew, InventoryFields::ProductSeq, kRelationEqual, std::intptr_t(InventoryLink())) !=
      noErr)
    return false;
  return inventory->Count() == 0;
}

bool CProduct::IsOpenInWindow() {
  Str255 code = {0};
  ShortFieldText(ProductFields::Code, code);
  return AnyRecordWindowOpen(kProductTable, code, nullptr);
}

void CProduct::GetDescription(unsigned char* bytes, std::uint16_t* length) {
  Str255 text = {0};
  ShortFieldText(ProductFields::Description, text);
  // Copies the text without its length byte and adds no terminator; the caller's buffer needs room
  // for 255 bytes.
  std::memcpy(bytes, text + 1, text[0]);
  *length = text[0];
}

void CProduct::SetCategory(ConstStr255Param text, std::int16_t n) {
  if (n < 1 || n > 4) return;
  Str255 cut = {0};
  // The limit of 16 includes the length byte, which leaves 15 characters.
  PStrCopyMax(text, cut, 16);
  Stash(std::int16_t(ProductFields::Category1 + n - 1), cut);
}

// ---- Pricing ----

double CProduct::RPriceBreak(std::int16_t n) {
  if (n < 1 || n > 4) BV_FAIL("bad selector");
  const double value = GetNumber(std::int16_t(ProductFields::QtyBreak1 + n - 1));
  // Infinity lets the comparisons in BreakPrice treat an unset break as one that no quantity
  // reaches.
  return value == 0 ? std::numeric_limits<double>::infinity() : value;
}

// Gives the price per unit. Without progressive, the whole quantity takes the price of the highest
// break reached; with it, each band of the quantity takes its own price and the average is
// returned.
double CProduct::BreakPrice(std::int16_t base, std::int16_t firstBreakPrice, double q, bool progressive) {
  const double p0 = GetNumber(base);
  const double break1 = RPriceBreak(1);
  // An unset first break turns off breaks 2 to 4 as well, whatever they hold. With a positive
  // first break, a quantity of 0 also returns here, before the divisions by q.
  if (std::fabs(GetNumber(ProductFields::QtyBreak1)) < 0.0001 || q < break1 - kBreakTolerance) return p0;
  auto price = [&](int k) { return GetNumber(std::int16_t(firstBreakPrice + k - 1)); };
  if (!progressive) {
    // Stops at the first break not reached and takes the price before it: with breaks at 10 and
    // 50, a quantity of 20 gets price 1.
    for (int k = 2; k <= 4; ++k)
      if (q < RPriceBreak(std::int16_t(k)) - kBreakTolerance) return price(k - 1);
    return price(4);
  }
  // Units up to the first break cost the base price. With breaks at 10 and 50, a base price of 5
  // and price 1 of 4, a quantity of 20 totals 10 * 5 + 10 * 4 = 90, or 4.5 each.
  double total = break1 * p0;
  for (int k = 1; k <= 3; ++k) {
    const double from = RPriceBreak(std::int16_t(k));
    if (q - from < kBreakTolerance) return total / q;
    const double to = RPriceBreak(std::int16_t(k + 1));
    // An unset next break is infinite, so the band ends at q and infinity never enters the total.
    total += price(k) * (q < to - kBreakTolerance ? q - from : to - from);
  }
  const double last = RPriceBreak(4);
  if (q - last > kBreakTolerance) total += price(4) * (q - last);
  return total / q;
}

double CProduct::GetSellPrice(char code, std::int16_t kind, double quantity, bool* inclusive,
                              bool progressiveAllowed) {
  const std::uint32_t flags = Flags();
  const bool multiple = RawField16(*this, ProductFields::UseMultiplePrices) != 0;
  if (!multiple) code = 'A';
  const bool progressive = (flags & kProductProgressiveBreaks) != 0 && progressiveAllowed && (code == 'A' || code == 'B');
  // Set early because codes D to F can return from the markup and discount cases before the later
  // assignment.
  if (multiple && inclusive) *inclusive = false;
  double price = 0;
  switch (code) {
    case 'B':
      price = BreakPrice(ProductFields::SellPriceB, ProductFields::QtyBrkSellPriceB1, quantity, progressive);
      break;
    case 'C':
      price = GetNumber(ProductFields::SellPriceC);
      break;
    case 'D':
    case 'E':
    case 'F': {
      const int i = code - 'D';
      const double p = GetNumber(std::int16_t(ProductFields::SellPriceD + i));
      // Bits 0x10000, 0x20000 and 0x40000 mark D, E and F as a markup on cost: 25 on a cost of 80
      // gives 100. Markup wins if the discount bit is set too.
      if ((flags & (0x10000u << i)) != 0) return kind == 2 ? p : (p / 100 + 1) * GetNumber(ProductFields::CostPrice);
      if ((flags & (0x80000u << i)) != 0) {
        // The field is a percentage off price A: with 10 and a SellPrice of 50, kind 1 gives 45,
        // kind 0 the full 50 and kind 2 the 10 itself.
        if (kind == 1) return (1 - p / 100) * GetNumber(ProductFields::SellPrice);
        return kind == 2 ? p : GetNumber(ProductFields::SellPrice);
      }
      price = p;
      break;
    }
    default:
      code = 'A';
      price = BreakPrice(ProductFields::SellPrice, ProductFields::QtyBrkSellPriceA1, quantity, progressive);
      break;
  }
  const bool taxIncluded = (flags & TaxBitOf(code)) != 0;
  if (inclusive) *inclusive = taxIncluded && kind == 0;
  // The rate is a fraction: at 0.1, a stored 110 gives 100. Kind 2 keeps the stored figure.
  if (kind != 0 && taxIncluded) return kind == 2 ? price : price / (1 + SalesTaxRate());
  return price;
}

double CProduct::GetCostPrice() {
  Str255 currency = {0};
  ShortFieldText(ProductFields::BuyPriceCurrency, currency);
  const std::string local = ProductServices().LocalCurrency();
  if (std::fabs(GetNumber(ProductFields::StockOnHand)) <= kNoStock && currency[0] != 0 &&
      CompareBytesCaseless(currency + 1, currency[0], local.data(), std::int32_t(local.size())) != 0) {
    // The factor brings the buy price to the selling unit, except for serial-tracked items, which
    // use 1. The rate is foreign units per home unit, hence the division: 20 * 0.5 / 2 = 5.
    const double factor = (Flags() & kProductSerialTracked) != 0 ? 1 : GetNumber(ProductFields::ConversionFactor);
    const double rate = ProductServices().CurrencyRateToday(currency);
    // A rate of 0 cannot be divided by, so the cost falls back to CostPrice.
    if (rate != 0) return GetNumber(ProductFields::BuyPrice) * factor / rate;
  }
  return GetNumber(ProductFields::CostPrice);
}

double CProduct::GetUnitCost() {
  Str255 type = {0};
  ShortFieldText(ProductFields::Type, type);
  const double stock = GetNumber(ProductFields::StockOnHand);
  // An empty type counts as P. The stock test keeps the division away from zero, but negative
  // stock still passes.
  if ((Flags() & kProductStocked) != 0 && (type[0] == 0 || type[1] == 'P') && std::fabs(stock) > kNoStock)
    return GetNumber(ProductFields::StockValue) / stock;
  return GetCostPrice();
}

double CProduct::SalesTaxRate() {
  Str255 account = {0}, taxCode = {0};
  ShortFieldText(ProductFields::SalesAcct, account);
  DefaultTaxCodeForAccount(account, taxCode);
  // Looked up for today at each call, so a price without tax can change from one day to the next
  // while the record stays the same.
  return DocumentTaxTable().RateForCode(taxCode, DateToday());
}
