// The net amount of a line by transaction type:
//   CI, CP, PO (purchases)   Debit
//   DI, CR, SO, QU (sales)   Credit
//   JN                       |Debit - Credit| (read only)
// Rounding to cents is the document's: DoubleToMoney's two stages under RoundingMode.
#include "records/detail.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/dialog_utils.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/tax_rate.h"
#include "storage/field_codec.h"

namespace {

constexpr std::uint16_t kCI = TwoCharCode('C', 'I'), kCP = TwoCharCode('C', 'P'), kPO = TwoCharCode('P', 'O');
constexpr std::uint16_t kDI = TwoCharCode('D', 'I'), kCR = TwoCharCode('C', 'R'), kSO = TwoCharCode('S', 'O');
constexpr std::uint16_t kQU = TwoCharCode('Q', 'U'), kJN = TwoCharCode('J', 'N');
constexpr std::uint16_t kPromptPaymentTax = 0x40;
constexpr std::int16_t kPromptPaymentTaxMode = 2;
// The most bytes Account holds, hyphen included; the two setters below cut to it.
constexpr std::uint8_t kAccountFieldBytes = 13;
constexpr std::uint8_t kDeptBytes = 5;
constexpr std::uint8_t kUnitBytes = 5;
// A tax code of a secondary sales tax, which returns do not count.
constexpr std::int16_t kSecondaryTaxType = 2;

// The field holding the line's net for the type; -1 for a journal; -2 for another type.
std::int16_t NetField(std::uint16_t type) {
  if (type == kCI || type == kCP || type == kPO) return DetailFields::Debit;
  if (type == kDI || type == kCR || type == kSO || type == kQU) return DetailFields::Credit;
  return type == kJN ? -1 : -2;
}

// A type that is neither one of these nor a purchase, such as JN, is priced at cost by
// SetPriceFromProduct.
bool IsSaleWithProductPrice(std::uint16_t type) { return type == kCR || type == kDI || type == kQU || type == kSO; }

// The Flags bit that says price code D, E or F holds a discount percentage; 0 for others.
std::uint32_t DiscountCodeBit(char priceCode) {
  switch (priceCode) {
    case 'D': return 0x80000;
    case 'E': return 0x100000;
    case 'F': return 0x200000;
    default: return 0;
  }
}

// Relies on the price fields D, E and F having consecutive numbers: 'E' gives SellPriceD + 1.
// Valid only for those letters, which the caller ensures by testing DiscountCodeBit first.
std::int16_t PriceFieldOf(char priceCode) {
  return std::int16_t(ProductFields::SellPriceD + (priceCode - 'D'));
}


// An item with an empty type counts as 'P', so SetDiscount gives it neither the service nor the
// time bit.
char ProductTypeLetter(CRecord& product) {
  Str255 type = {0};
  product.ShortFieldText(ProductFields::Type, type);
  return type[0] ? char(type[1]) : 'P';
}

// The rate is a fraction, as the callers' 1 + rate requires: ten percent is 0.1.
double TaxRateOf(CRecord& line, Date1904 date) {
  Str255 code = {0};
  line.ShortFieldText(DetailFields::TaxCode, code);
  return DocumentTaxTable().RateForCode(code, date);
}

// Rounds to cents; a negative amount as the negative of the rounding of its magnitude.
double RoundSymmetric(double amount) { return amount < 0 ? -RoundToCents(-amount) : RoundToCents(amount); }

}  // namespace

bool IsPurchaseType(std::uint16_t type) { return type == kCI || type == kCP || type == kPO; }

// An amount that DoubleToMoney refuses comes back as 0, not unrounded.
double RoundToCents(double amount) {
  Money48 money{};
  return DoubleToMoney(amount, money) ? MoneyToDouble(money) : 0;
}

double ComputeSaleDiscount(std::uint16_t type, CRecord& product, double customerDiscount, char priceCode,
                           bool priceCodeFlag) {
  if (IsPurchaseType(type)) return 0;
  double discount = 0;
  const double own = product.GetNumber(ProductFields::SellDiscount);
  // With a customer discount of 5 and an item discount of 10, mode 2 gives 5, mode 3 gives 10,
  // mode 4 gives 15 and any other mode 0.
  switch (std::int16_t(RawField16(product, ProductFields::SellDiscountMode))) {
    case 2: discount = customerDiscount; break;
    case 3: discount = own; break;
    case 4: discount = customerDiscount + own; break;
    default: break;
  }
  const std::uint32_t bit = DiscountCodeBit(priceCode);
  // A price code marked as a discount replaces the figure worked out above instead of adding to
  // it. The item's field for that code then holds a percentage, not a price.
  if (bit != 0 && (RawField32(product, ProductFields::Flags) & bit) != 0)
    return priceCodeFlag ? 0 : product.GetNumber(PriceFieldOf(priceCode));
  return discount;
}

// ---- CDetail: record ----

CDetail::CDetail(const CDetail& other)
    : CRecordOf<CDetail>(other), orderGross(other.orderGross), receivedQtyAdjust(other.receivedQtyAdjust) {}

// Lets a caller copy a line by its field buffer alone. State added to the line outside that buffer
// has to be tested here as well, or TakeFieldsOf would silently lose it.
bool CDetail::HoldsOnlyItsFields(const CSelection* bound) const {
  return selection == bound && isNew == 1 && ownsSelection == 0 && wireText == 0 && codeSummary[0] == 0 &&
         lockToken == 0 && !lockOpen && !stringSpace && !stringSelection && stringRecordNumber == 0 &&
         !fullDescription && receivedQtyAdjust == 0 && orderGross.high == 0 && orderGross.low == 0;
}

// Account takes its own path because SetAccountCode also derives Dept; a plain stash would leave
// the two fields disagreeing.
void CDetail::Stash(std::int16_t field, ConstStr255Param text) {
  if (field == DetailFields::Account) {
    SetAccountCode(text);
    return;
  }
  CRecord::Stash(field, text);
}

// Account is excluded because Stash rewrites its text and sets a second field, so the text as read
// is not what ends up stored.
bool CDetail::StashesAsScanned(std::int16_t field) {
  return field != DetailFields::Account && CRecord::StashesAsScanned(field);
}

CRecord* CDetail::AttachSelection(CSelection* bound) {
  CRecord::AttachSelection(bound);
  SetFlags(kDetailFreshLine);
  // The lone hyphen keeps the separator present on a line without an account, so GetDepartment
  // finds it and logs no error, and SetDepartment has a place to append to.
  Str255 hyphen = {1, '-'};
  SetField(DetailFields::Account, hyphen);
  return this;
}

// ---- Account and department ----

StringPtr CDetail::GetAccountCode(StringPtr out) {
  Str255 account = {0};
  ShortFieldText(DetailFields::Account, account);
  const void* hyphen = std::memchr(account + 1, '-', account[0]);
  // Because the length byte sits at index 0, this difference is the hyphen's 1-based position: 5
  // in "4000-SALES". Zero means there is no hyphen.
  const std::size_t position = hyphen ? std::size_t(static_cast<const unsigned char*>(hyphen) - account) : 0;
  out[0] = 0;
  // These positions allow an account code of 1 to 7 bytes; a leading hyphen or one beyond position
  // 8 leaves the result empty.
  if (position >= 2 && position <= 8) {
    std::memcpy(out + 1, account + 1, position - 1);
    out[0] = static_cast<unsigned char>(position - 1);
  }
  return out;
}

StringPtr CDetail::GetDepartment(StringPtr out) {
  Str255 account = {0};
  ShortFieldText(DetailFields::Account, account);
  out[0] = 0;
  const void* hyphen = std::memchr(account + 1, '-', account[0]);
  if (!hyphen) {
    LogMessage("[ERROR] bad detail.acc: %s", PStrToString(account).c_str());
    return out;
  }
  // In "4000-SALES" the hyphen at 5 makes this 6, and the length is 10 + 1 - 6 = 5. A hyphen in
  // last place gives length 0, an empty department.
  const std::size_t from = std::size_t(static_cast<const unsigned char*>(hyphen) - account) + 1;
  out[0] = static_cast<unsigned char>(account[0] + 1 - from);
  std::memcpy(out + 1, account + from, out[0]);
  return out;
}

StringPtr CDetail::GetAccountText(StringPtr out) {
  ShortFieldText(DetailFields::Account, out);
  // Only a hyphen in last place is dropped: "4000-" shows as "4000" and "-" as empty, while
  // "4000-SALES" is unchanged.
  if (out[0] > 0 && out[out[0]] == '-') --out[0];
  return out;
}

StringPtr CDetail::GetStockCode(StringPtr out) { return ShortFieldText(DetailFields::StockCode, out); }

void CDetail::SetAccountCode(ConstStr255Param code) {
  Str255 text = {0};
  // Works on a copy, since the text may have to be shortened before it is split.
  std::memcpy(text, code, std::size_t(code[0]) + 1);
  const bool hasHyphen = std::memchr(text + 1, '-', text[0]) != nullptr;
  // A code filling the field without a hyphen keeps 12 bytes so that the hyphen fits.
  if (!hasHyphen && text[0] >= kAccountFieldBytes) text[0] = std::uint8_t(UTF8CutLength(text + 1, kAccountFieldBytes - 1));
  std::size_t start = 0;  // 1-based start of the department; 0 for none
  // Looks for the separator in the first seven positions: "4000-SALES" stops at 5, so the
  // department starts at 6.
  for (std::size_t i = 1; i <= text[0] && i <= 7; ++i) {
    if (text[i] == '-') {
      start = i + 1;
      break;
    }
  }
  // Longer text without an early hyphen has its department from position 9, position 8 being the
  // separator's place: "1234567-AB" gives "AB".
  if (start == 0 && text[0] > 7) start = 9;
  Str255 department = {0};
  // The start can lie past the end, as with "4000-" (start 6, length 5); the department then stays
  // empty and Dept is cleared.
  if (start != 0 && start <= text[0]) {
    const std::size_t n = std::min<std::size_t>(text[0] + 1 - start, kDeptBytes);
    std::memcpy(department + 1, text + start, n);
    department[0] = static_cast<unsigned char>(n);
  }
  Str255 account = {0};
  PStrCopyMax(text, account, kAccountFieldBytes + 1);
  // The length is raised before it is used as the index, so the hyphen lands right after the last
  // byte: "4000" becomes "4000-". Text without a hyphen was cut to at most 12 bytes above, so
  // there is room.
  if (!hasHyphen && account[0] < kAccountFieldBytes) account[++account[0]] = '-';
  SetField(DetailFields::Account, account);
  SetField(DetailFields::Dept, department);
}

void CDetail::SetDepartment(ConstStr255Param department) {
  Str255 account = {0};
  ShortFieldText(DetailFields::Account, account);
  const void* hyphen = std::memchr(account + 1, '-', account[0]);
  // The new length includes the hyphen, so "4000-OLD" is reduced to "4000-" before the department
  // is appended.
  account[0] = hyphen ? static_cast<unsigned char>(static_cast<const unsigned char*>(hyphen) - account) : 0;
  // The minimum keeps the unsigned subtraction from wrapping. After "4000-" there is room for 8
  // bytes, so "SALES1" goes whole into Account while Dept below keeps "SALES".
  const std::size_t room = kAccountFieldBytes - std::min<std::size_t>(account[0], kAccountFieldBytes);
  const std::size_t n = std::min<std::size_t>(department[0], room);
  std::memcpy(account + 1 + account[0], department + 1, n);
  account[0] = static_cast<unsigned char>(account[0] + n);
  SetField(DetailFields::Account, account);
  Str255 dept = {0};
  PStrCopyMax(department, dept, kDeptBytes + 1);
  SetField(DetailFields::Dept, dept);
}

// ---- Amounts ----


std::uint16_t CDetail::Flags() { return RawField16(*this, DetailFields::Flags); }

void CDetail::SetFlags(std::uint16_t flags) { SetField16(*this, DetailFields::Flags, flags); }

double CDetail::RNet(std::uint16_t type) {
  const std::int16_t field = NetField(type);
  // The sign is lost: debit 30 with credit 100 and debit 100 with credit 30 both give 70.
  if (field == -1) return std::fabs(Number(DetailFields::Debit) - Number(DetailFields::Credit));
  if (field < 0) BV_FAIL("bad net type");
  return Number(field);
}

void CDetail::WNet(double amount, std::uint16_t type) {
  const std::int16_t field = NetField(type);
  // A journal is refused too, because a single net does not tell which of its two sides to write.
  if (field < 0) BV_FAIL("bad net type");
  SetMoneyField(*this, field, amount);
}

void CDetail::NegateAmounts(std::uint16_t type) {
  if (type == kJN) {
    // Saved first, since the next line overwrites Debit. Swapping the sides reverses the entry
    // while RNet still gives the same figure.
    const double debit = Number(DetailFields::Debit);
    SetMoneyField(*this, DetailFields::Debit, Number(DetailFields::Credit));
    SetMoneyField(*this, DetailFields::Credit, debit);
  } else if (NetField(type) >= 0) {
    WNet(-RNet(type), type);
    SetMoneyField(*this, DetailFields::Tax, -Number(DetailFields::Tax));
    SetMoneyField(*this, DetailFields::Gross, -Number(DetailFields::Gross));
  } else {
    // An unknown type leaves the line wholly unchanged, quantity included, instead of failing as
    // RNet would.
    return;
  }
  SetDoubleField(*this, DetailFields::StockQty, -Number(DetailFields::StockQty));
}

void CDetail::SetDiscount(std::uint16_t type, CRecord& product, double customerDiscount, char priceCode) {
  SetDoubleField(*this, DetailFields::Discount, ComputeSaleDiscount(type, product, customerDiscount, priceCode, false));
  // Both kind bits are cleared first, so that changing a line from a time item to a service item
  // does not leave it marked as both.
  std::uint16_t flags = Flags() & std::uint16_t(~(kDetailServiceItem | kDetailTimeItem));
  const char letter = ProductTypeLetter(product);
  if (letter == 'T') flags |= kDetailTimeItem;
  if (letter == 'S') flags |= kDetailServiceItem;
  SetFlags(flags);
}

void CDetail::SetPriceFromProduct(std::uint16_t type, CProduct& product, char priceCode, bool taxExclusive,
                                  double quantity) {
  Str255 unit = {0}, cut = {0};
  if (IsPurchaseType(type)) {
    const double buy = product.GetNumber(ProductFields::BuyPrice);
    SetDoubleField(*this, DetailFields::UnitPrice, buy);
    // Purchases store the buying price in both fields; ComputeNet multiplies the cost price for
    // these types.
    SetDoubleField(*this, DetailFields::CostPrice, buy);
    product.ShortFieldText(ProductFields::BuyUnit, unit);
    SetFlags(Flags() & std::uint16_t(~kDetailTaxInclusive));
  } else if (IsSaleWithProductPrice(type)) {
    bool inclusive = false;
    // The quantity goes in without its sign, so a return of 10 is priced like a sale of 10.
    SetDoubleField(*this, DetailFields::UnitPrice,
              product.GetSellPrice(priceCode, taxExclusive ? 1 : 0, std::fabs(quantity), &inclusive, true));
    SetDoubleField(*this, DetailFields::CostPrice, product.GetUnitCost());
    product.ShortFieldText(ProductFields::SellUnit, unit);
    // The old bit is dropped before the price's own answer is applied. It later decides whether
    // ComputeNet stores its result as gross or as net.
    std::uint16_t flags = Flags() & std::uint16_t(~kDetailTaxInclusive);
    if (inclusive) flags |= kDetailTaxInclusive;
    SetFlags(flags);
  } else {
    const double cost = product.GetUnitCost();
    SetDoubleField(*this, DetailFields::UnitPrice, cost);
    SetDoubleField(*this, DetailFields::CostPrice, cost);
    product.ShortFieldText(ProductFields::SellUnit, unit);
  }
  PStrCopyMax(unit, cut, kUnitBytes + 1);
  SetField(DetailFields::SaleUnit, cut);
}

bool CDetail::ComputeNet(std::uint16_t type) {
  const double quantity = Number(DetailFields::StockQty);
  // Discount is a percentage: 10 gives a factor of 0.9, so 3 units at 20 come to 54.
  const double factor = 1 - Number(DetailFields::Discount) / 100;
  const bool purchase = IsPurchaseType(type);
  const double amount =
      quantity * Number(purchase ? DetailFields::CostPrice : DetailFields::UnitPrice) * factor;
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // refused along with amounts that are too large.
  if (!(amount <= kLargestLineNet && amount >= -kLargestLineNet)) {
    // Not stored: the line would carry an amount the ledgers cannot hold.
    SysBeep();
    SysBeep();
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    LogMessage("[ERROR] line amount %s is out of range", text);
    WNet(0, type);
    SetMoneyField(*this, DetailFields::Gross, 0);
    return false;
  }
  // For a tax-inclusive sale only Gross is written and the net keeps its earlier value;
  // ComputeNetFromGross has to follow to derive net and tax.
  if (!purchase && (Flags() & kDetailTaxInclusive) != 0)
    SetMoneyField(*this, DetailFields::Gross, amount);
  else
    WNet(amount, type);
  return true;
}

void CDetail::ComputeNetFromGross(std::uint16_t type, Date1904 date) {
  const double rate = TaxRateOf(*this, date);
  const double gross = Number(DetailFields::Gross);
  WNet(gross / (1 + rate), type);
  // Tax is the remainder after the net as stored, so the two add up to the gross despite rounding.
  // A gross of 110 at rate 0.1 gives net 100 and tax 10.
  SetMoneyField(*this, DetailFields::Tax, gross - RNet(type));
}

void CDetail::ComputeTax(std::uint16_t type, Date1904 date, CRecord* transaction, float promptDiscount,
                         std::int16_t taxMode) {
  const double net = RNet(type);
  const double rate = TaxRateOf(*this, date);
  double factor = 1;
  // The null test comes first because callers may pass no transaction; the tax is then computed
  // without the prompt-payment reduction.
  if (transaction && (Flags() & kPromptPaymentTax) != 0 && (type == kCI || type == kDI) &&
      taxMode == kPromptPaymentTaxMode) {
    if (RawField32(*transaction, TransactionFields::PromptPaymentDate) != 0) factor = 1 - double(promptDiscount) / 100;
  }
  // The discount lowers the tax but not the net: net 100 at rate 0.1 with a prompt discount of 2
  // gives tax 9.80 and gross 109.80.
  SetMoneyField(*this, DetailFields::Tax, rate * net * factor);
  // Tax is read back from its field, so the gross is built on the stored, rounded tax.
  SetMoneyField(*this, DetailFields::Gross, Number(DetailFields::Tax) + net);
}

double CDetail::OrderBase(std::uint16_t type) {
  const double factor = 1 - Number(DetailFields::Discount) / 100;
  return factor * Number(type == kPO ? DetailFields::CostPrice : DetailFields::UnitPrice) *
         Number(DetailFields::OrderQty);
}

void CDetail::ComputeOrderGross(std::uint16_t type, Date1904 date) {
  const double rate = TaxRateOf(*this, date);
  const double base = OrderBase(type);
  double gross = 0;
  if (type == kPO) {
    // A purchase order rounds the tax alone and adds it to the unrounded base, whereas the
    // tax-exclusive sale below rounds the base first and takes the tax from that. Reordering the
    // roundings can shift the result by a cent.
    gross = base + RoundSymmetric(rate * base);
  } else if ((Flags() & kDetailTaxInclusive) != 0) {
    gross = base;
  } else {
    const double cents = RoundToCents(base);
    gross = cents + RoundToCents(rate * cents);
  }
  Money48 money{};
  // An amount that does not fit leaves orderGross at its previous value.
  if (DoubleToMoney(gross, money)) orderGross = money;
}

double CDetail::OrderTax(std::uint16_t type, Date1904 date) {
  const double rate = TaxRateOf(*this, date);
  const double base = OrderBase(type);
  double tax = 0;
  if (type == kPO) {
    tax = rate * base;
  } else {
    // An inclusive base already contains the tax, so it is taken out: 110 - 110 / 1.1 = 10.
    // Otherwise the tax is charged on the rounded base, as in ComputeOrderGross.
    tax = (Flags() & kDetailTaxInclusive) != 0 ? base - base / (rate + 1) : rate * RoundToCents(base);
  }
  return RoundToCents(tax);
}

// ---- Tax returns ----
//
// Under the legacy combined-tax flag a return counts, in this order:
//   a combined code whose second part is a simple code: (net - expensed tax) x the first
//     part's rate, or the whole tax when the other parts rate nothing; in Australia a
//     "WET" code of exactly two parts counts the tax less that share;
//   in Canada a simple code that is the second part of a combined one: nothing;
//   purchases without wholeTax: the whole tax;
//   a secondary (type 2) code nothing, a simple (type 1) code the whole tax;
//   any other code as the first rule, without the "WET" case.
double CDetail::ReportableTax(std::uint16_t type, Date1904 date, bool wholeTax) {
  MTaxTable& taxes = DocumentTaxTable();
  const double tax = Number(DetailFields::Tax);
  if (!taxes.LegacyCombinedTax()) return tax;
  Str255 code = {0};
  ShortFieldText(DetailFields::TaxCode, code);
  CTaxRate* rate = taxes.FindRate(code);
  // An unknown code has no rate and no parts, so the tests below must allow for null; such a code
  // ends in the whole tax unless the Canadian rule applies.
  const std::vector<std::string> parts = rate ? rate->ComponentCodes() : std::vector<std::string>();
  const auto partRate = [&](std::size_t index) -> CTaxRate* {
    // Index counts from 0, so partRate(1) is the second part; a code with fewer parts gives null.
    if (index >= parts.size()) return nullptr;
    Str255 part = {0};
    StringToPStr(parts[index], part);
    return taxes.FindRate(part);
  };
  // The first part's share of the tax.
  const auto firstPartShare = [&] {
    const double first = rate ? rate->FirstRate(date, taxes) : 0;
    // What the remaining parts charge together: a combined 0.15 with a first part of 0.05 leaves
    // 0.10. On a net of 100 with no expensed tax the share is then 100 x 0.05 = 5. A code that is
    // not combined leaves 0 and so counts its whole tax.
    const double others = rate && rate->Type() == CTaxRate::kCombinedType ? taxes.RateForCode(code, date) - first : 0;
    return IsZeroAmount(others) ? tax : (RNet(type) - Number(DetailFields::ExpensedTax)) * first;
  };
  CTaxRate* second = partRate(1);
  if (second && second->Type() == CTaxRate::kSimpleType) {
    const double share = firstPartShare();
    const bool wet = parts.size() == 2 && CompareBytesCaseless(parts[0].data(), std::int32_t(parts[0].size()), "WET", 3) == 0;
    // With a tax of 15 and a share of 5, the "WET" case counts 10 and the others 5.
    return taxes.CountryLetter() == 'A' && wet ? tax - share : share;
  }
  if (taxes.CountryLetter() == 'C' && taxes.IsSecondPartOfCombined(code)) return 0;
  // Stands before the type tests, so a purchase with a secondary code still counts its whole tax
  // unless wholeTax is set; with it set, the code's type decides.
  if (!wholeTax && IsPurchaseType(type)) return tax;
  if (rate && rate->Type() == kSecondaryTaxType) return 0;
  if (rate && rate->Type() == CTaxRate::kSimpleType) return tax;
  return firstPartShare();
}
