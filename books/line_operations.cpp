/*
 * Splits, merges, re-signs, reprices and balances the detail lines of one transaction in memory.
 * Split and merge first ask their refusal function, which changes nothing, then move the
 * quantities and only after that recompute the amounts, which derive from them. Journal lines take
 * their amounts from quantity times cost; other types go through the line's own net and tax
 * methods. No state is kept between calls: the caller's vector holds plain pointers, to which a
 * split adds a record and from which a merge disposes of one.
 */
#include "books/line_operations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "accounting/detail_lines.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/transaction.h"

namespace {

constexpr std::uint16_t kLineDiscountable = 0x40, kSystemLineFlag = 0x4000;
constexpr double kQuantityEpsilon = 0.00001;
// Callers pass the kind as a bare number, so these values must not shift. A new kind without a
// name here, such as 3, leaves the lines untouched in AdjustLinesForJournalKind.
enum Kind : std::int16_t { kGeneral = 0, kMake = 1, kBreak = 2, kWriteOff = 4, kCreate = 5, kTransfer = 6, kRevalue = 7 };

double Number(CDetail& line, std::int16_t field) { return line.GetNumber(field); }
void Set(CDetail& line, std::int16_t field, double value) { SetDoubleField(line, field, value); }
void SetMoney(CDetail& line, std::int16_t field, double value) { SetMoneyField(line, field, value); }

// SumItemQuantity tests a narrower set that leaves out kTransPO, so the two are not
// interchangeable.
bool IsOrder(std::uint16_t type) { return type == kTransPO || type == kTransSO || type == kTransQU; }

// A journal line's amounts from its quantity and cost.
void JournalAmounts(CDetail& line) {
  // Both sides are written every time, so a line whose quantity changes sign keeps no amount on
  // its old side. The gross keeps the sign: -2 at 2.50 gives a credit of 5.00 and a gross of
  // -5.00.
  const double quantity = Number(line, DetailFields::StockQty), cost = Number(line, DetailFields::CostPrice);
  if (quantity >= 0) {
    SetMoney(line, DetailFields::Debit, quantity * cost);
    SetMoney(line, DetailFields::Credit, 0);
    SetMoney(line, DetailFields::Gross, quantity * cost);
  } else {
    SetMoney(line, DetailFields::Credit, -quantity * cost);
    SetMoney(line, DetailFields::Debit, 0);
    SetMoney(line, DetailFields::Gross, quantity * cost);
  }
}

void Recompute(CDetail& line, std::uint16_t type, Date1904 date) {
  if (type == kTransJN) {
    JournalAmounts(line);
    return;
  }
  line.ComputeNet(type);
  line.ComputeTax(type, date, nullptr, 0);
}

// Two empty codes count as equal, which is how SumItemQuantity groups the lines without an item.
// The casts matter because toupper is undefined for negative char values.
bool SameCode(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void SwapSides(CDetail& line) {
  const double debit = Number(line, DetailFields::Debit);
  SetMoney(line, DetailFields::Debit, Number(line, DetailFields::Credit));
  SetMoney(line, DetailFields::Credit, debit);
}

}  // namespace

int SplitRefusal(const std::vector<CDetail*>& lines, std::size_t index, double quantity, std::uint16_t type,
                 bool posted) {
  if (index >= lines.size()) return kLineBadIndex;
  if (posted) return kLinePosted;
  CDetail& line = *lines[index];
  if (TextOf(line, DetailFields::StockCode).empty()) return kLineNoProduct;
  // The comparison is signed and refuses equality, which would leave nothing for the second line.
  // A return of -3 split at -1 is refused too, since -1 is not below -3.
  if (quantity >= Number(line, IsOrder(type) ? DetailFields::OrderQty : DetailFields::StockQty))
    return kLineQuantityTooLarge;
  return kLineDone;
}

int MergeRefusal(const std::vector<CDetail*>& lines, std::size_t index, bool posted) {
  // Adding 1 to the index, not subtracting it from size(), keeps an empty list from wrapping round
  // to a huge unsigned limit.
  if (index + 1 >= lines.size()) return kLineBadIndex;
  if (posted) return kLinePosted;
  if (TextOf(*lines[index], DetailFields::StockCode).empty()) return kLineNoProduct;
  return kLineDone;
}

int SplitLine(std::vector<CDetail*>& lines, std::size_t index, double quantity, std::uint16_t type, Date1904 date,
              bool posted) {
  if (const int refusal = SplitRefusal(lines, index, quantity, type, posted); refusal != kLineDone) return refusal;
  CDetail& line = *lines[index];
  const bool order = IsOrder(type);
  const double whole = Number(line, order ? DetailFields::OrderQty : DetailFields::StockQty);
  // Cloned before any quantity is changed, so the copy starts with everything the line had and
  // only the differences are set below.
  auto* rest = static_cast<CDetail*>(line.Clone());
  Set(line, DetailFields::StockQty, quantity);
  if (order) {
    const double shipped = Number(line, DetailFields::PrevShipQty);
    // What was shipped stays with the first line. Ordered 10, shipped 4, split at 2: the copy
    // orders 10 - 2 - 4 = 4, the line orders 4 + 2 = 6, and its backorder is 6 - 2 - 4 = 0. The
    // backorder reads OrderQty back, so that must be set first.
    const double remaining = whole - quantity - shipped;
    Set(*rest, DetailFields::OrderQty, remaining);
    Set(*rest, DetailFields::StockQty, remaining);
    for (std::int16_t field : {DetailFields::PrevShipQty, DetailFields::NonInvRcvdNotInvoicedQty, DetailFields::BackorderQty})
      Set(*rest, field, 0);
    SetField32(*rest, DetailFields::Date, 0);
    Set(line, DetailFields::OrderQty, shipped + quantity);
    Set(line, DetailFields::BackorderQty, Number(line, DetailFields::OrderQty) - quantity - shipped);
  } else {
    Set(*rest, DetailFields::StockQty, whole - quantity);
  }
  SetTextField(*rest, DetailFields::SerialNumber, "");
  Recompute(line, type, date);
  Recompute(*rest, type, date);
  // The insert may move the vector's storage, but line refers to the record and not to its slot.
  // From here the vector owns the copy.
  lines.insert(lines.begin() + std::ptrdiff_t(index) + 1, rest);
  return kLineDone;
}

int MergeLines(std::vector<CDetail*>& lines, std::size_t index, std::uint16_t type, Date1904 date, bool posted) {
  if (const int refusal = MergeRefusal(lines, index, posted); refusal != kLineDone) return refusal;
  CDetail& line = *lines[index];
  CDetail& next = *lines[index + 1];
  const std::string product = TextOf(line, DetailFields::StockCode);
  if (!SameCaseless(product, TextOf(next, DetailFields::StockCode))) return kLineBusyOrMismatch;
  // A date of 0 counts as unset, so the line keeps its own date if it has one.
  if (RawField32(line, DetailFields::Date) == 0) SetField32(line, DetailFields::Date, RawField32(next, DetailFields::Date));
  for (std::int16_t field : {DetailFields::OrderQty, DetailFields::StockQty, DetailFields::BackorderQty, DetailFields::PrevShipQty})
    Set(line, field, Number(line, field) + Number(next, field));
  SetTextField(line, DetailFields::SerialNumber, "");
  Recompute(line, type, date);
  // Erasing a plain pointer frees nothing, so the record is disposed of first; next must not be
  // used afterwards.
  next.Dispose();
  lines.erase(lines.begin() + std::ptrdiff_t(index) + 1);
  return kLineDone;
}

void AdjustLinesForJournalKind(const std::vector<CDetail*>& lines, std::int16_t oldKind, std::int16_t newKind) {
  // Without this, a general journal set to general again would have its quantities cleared below.
  if (oldKind == newKind) return;
  const auto in = [](std::int16_t kind, std::initializer_list<std::int16_t> kinds) {
    for (std::int16_t k : kinds)
      if (k == kind) return true;
    return false;
  };
  for (CDetail* line : lines) {
    // A swap is needed where the sign convention flips: make and write-off lines hold negative
    // quantities, break and create lines positive ones. From general to write-off, 2 with a debit
    // of 10 becomes -2 with a credit of 10.
    if ((in(oldKind, {kGeneral, kBreak, kCreate}) && in(newKind, {kMake, kWriteOff})) ||
        (in(newKind, {kBreak, kCreate}) && in(oldKind, {kMake, kWriteOff}))) {
      SwapSides(*line);
      Set(*line, DetailFields::StockQty, -Number(*line, DetailFields::StockQty));
    } else if (newKind == kRevalue) {
      for (std::int16_t field : {DetailFields::Debit, DetailFields::Credit, DetailFields::Gross}) SetMoney(*line, field, 0);
      Set(*line, DetailFields::StockQty, 0);
      Set(*line, DetailFields::PostedQty, 0);
    } else if (oldKind == kRevalue && in(newKind, {kMake, kWriteOff})) {
      SetMoney(*line, DetailFields::Credit, Number(*line, DetailFields::CostPrice));
      SetMoney(*line, DetailFields::Gross, Number(*line, DetailFields::CostPrice));
      Set(*line, DetailFields::StockQty, -1);
    }
    // Read again after the first step, so a quantity just negated or cleared is judged by its new
    // value. One of zero or the wrong sign becomes a single unit, as from revalue to break, where
    // 0 becomes 1.
    const double quantity = Number(*line, DetailFields::StockQty);
    if (in(newKind, {kGeneral, kRevalue})) {
      Set(*line, DetailFields::StockQty, 0);
    } else if (in(newKind, {kMake, kWriteOff})) {
      if (quantity > -kQuantityEpsilon) Set(*line, DetailFields::StockQty, -1);
      if (oldKind == kTransfer) SwapSides(*line);
    } else if (in(newKind, {kBreak, kCreate})) {
      if (quantity < kQuantityEpsilon) Set(*line, DetailFields::StockQty, 1);
      if (oldKind == kTransfer) SwapSides(*line);
    }
  }
}

double DiscountableAmount(double total, const std::vector<CDetail*>& lines, int promptPaymentMode) {
  if (total == 0) return 0;
  double amount = 0;
  for (CDetail* line : lines) {
    if (!(RawField16(*line, DetailFields::Flags) & kLineDiscountable)) continue;
    const double gross = Number(*line, DetailFields::Gross);
    // For a gross of 115 with tax of 15, modes 1 and 2 add 100 and other modes add 115.
    amount += promptPaymentMode == 1 || promptPaymentMode == 2 ? gross - Number(*line, DetailFields::Tax) : gross;
  }
  return amount;
}

double SumItemQuantity(const std::vector<CDetail*>& lines, std::size_t index, std::uint16_t type) {
  if (index >= lines.size()) return 0;
  const std::string code = TextOf(*lines[index], DetailFields::StockCode);
  const std::int16_t field = type == kTransSO || type == kTransQU ? DetailFields::OrderQty : DetailFields::StockQty;
  double sum = 0;
  for (CDetail* line : lines)
    if (SameCode(TextOf(*line, DetailFields::StockCode), code)) sum += Number(*line, field);
  return sum;
}

bool RepriceLines(const std::vector<CDetail*>& lines, const RepriceTerms& terms, bool keepPrices) {
  std::string priceCode = terms.transaction ? TextOf(*terms.transaction, TransactionFields::ProdPriceCode) : "";
  const char letter = priceCode.empty() ? 'A' : priceCode[0];
  const bool purchase = IsPurchaseType(terms.type);
  bool changed = false;
  // The index is tested before it is decremented, so the unsigned count stops at 0 and an empty
  // list runs no pass.
  for (std::size_t index = lines.size(); index-- > 0;) {
    CDetail& line = *lines[index];
    const std::string code = TextOf(line, DetailFields::StockCode);
    // With keepPrices or no item code nothing is looked up, the cast below yields null, and just
    // the order value is recomputed.
    Owned<CRecord> found = keepPrices || code.empty() ? Owned<CRecord>() : FindRecordByText(kProductTable, ProductFields::Code, code);
    if (auto* item = dynamic_cast<CProduct*>(found.get())) {
      const double price = Number(line, DetailFields::UnitPrice), discount = Number(line, DetailFields::Discount);
      line.SetPriceFromProduct(terms.type, *item, letter, true, SumItemQuantity(lines, index, terms.type));
      if (terms.type != kTransJN) line.SetDiscount(terms.type, *item, purchase ? 0 : terms.nameDiscount, letter);
      line.ComputeNet(terms.type);
      if (RawField16(line, DetailFields::Flags) & kDetailTaxInclusive) {
        line.ComputeNetFromGross(terms.type, terms.date);
      } else {
        line.ComputeTax(terms.type, terms.date, terms.transaction, terms.promptPercent, terms.taxMode);
      }
      // Compared with the values saved before repricing. A change in net or tax alone is not
      // reported.
      if (!IsZeroAmount(Number(line, DetailFields::UnitPrice) - price) ||
          std::fabs(Number(line, DetailFields::Discount) - discount) >= 0.0001)
        changed = true;
    }
    line.ComputeOrderGross(terms.type, terms.date);
  }
  return changed;
}

bool FillJournalBalancingLine(CDetail& line, std::int16_t kind, const LineTotals& totals, const JournalHeader& header) {
  if (kind == kGeneral) return false;
  if (kind == kMake || kind == kBreak) {
    SetTextField(line, DetailFields::StockCode, header.productCode.substr(0, 31));
    Owned<CRecord> found = FindRecordByText(kProductTable, ProductFields::Code, header.productCode);
    auto* item = dynamic_cast<CProduct*>(found.get());
    // Breaking an item down takes it out of stock, so its quantity is negative.
    const double quantity = kind == kBreak ? -header.quantity : header.quantity;
    Set(line, DetailFields::StockQty, quantity);
    const double unitCost = item ? item->GetUnitCost() : 0;
    if (item) {
      Str255 account = {0};
      StringToPStr(TextOf(*item, ProductFields::StockAcct), account);
      line.SetAccountCode(account);
      SetTextField(line, DetailFields::Description, TextOf(*item, ProductFields::Description));
      SetTextField(line, DetailFields::SaleUnit, TextOf(*item, ProductFields::SellUnit));
    }
    const double gross = std::max(totals.debits, totals.credits);
    if (kind == kMake) {
      SetMoney(line, DetailFields::Debit, totals.credits);
      // A quantity near zero gives a unit cost of 0 instead of a division by zero. With credits of
      // 30, no debits and 4 made, the cost is 7.50 each.
      const double perUnit = std::fabs(quantity) > kQuantityEpsilon ? gross / quantity : 0;
      Set(line, DetailFields::CostPrice, perUnit);
      Set(line, DetailFields::UnitPrice, perUnit);
    } else {
      // Uses the header's own quantity, not the negated one, so the credit comes out positive.
      SetMoney(line, DetailFields::Credit, unitCost * header.quantity);
      Set(line, DetailFields::CostPrice, unitCost);
      Set(line, DetailFields::UnitPrice, unitCost);
    }
    SetMoney(line, DetailFields::Gross, gross);
  } else {
    Str255 account = {0};
    StringToPStr(header.contraAccount, account);
    line.SetAccountCode(account);
    if (kind == kTransfer) {
      // The balance goes on the side that falls short: debits 10 and credits 25 give -15, so 15 is
      // debited.
      const double difference = totals.debits - totals.credits;
      SetMoney(line, difference < 0 ? DetailFields::Debit : DetailFields::Credit, std::fabs(difference));
    } else if (IsZeroAmount(totals.credits)) {
      SetMoney(line, DetailFields::Credit, totals.debits);
    } else {
      SetMoney(line, DetailFields::Debit, totals.credits);
    }
    SetMoney(line, DetailFields::Gross, totals.debits);
  }
  SetField16(line, DetailFields::Flags, std::uint16_t(RawField16(line, DetailFields::Flags) | kSystemLineFlag));
  return true;
}
