// CDetail: the record object of table 6 Detail, one line of a transaction. It carries the
// arithmetic every line shares: its account-and-department code, its net amount by
// transaction type, negation, discounts and prices from the item, net, tax and gross with
// the system's rounding, and the amount and tax of the ordered quantity.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/types.h"
#include "records/record.h"

class CList;
class CProduct;
class CTransaction;

// Bits of Detail.Flags.
constexpr std::uint16_t kDetailFreshLine = 0x800;
constexpr std::uint16_t kDetailTaxInclusive = 0x4;
constexpr std::uint16_t kDetailServiceItem = 0x2;  // the item's type letter is S
constexpr std::uint16_t kDetailTimeItem = 0x20;    // the item's type letter is T

// The largest net a line may hold; ComputeNet refuses a larger one.
constexpr double kLargestLineNet = 999999999.99;

// A record of Detail. Amounts are doubles in currency units; types are the two letters of
// the transaction's Type (first letter in the high byte). Main thread.
class CDetail : public CRecordOf<CDetail> {
 public:
  CDetail() = default;
  // A copy of the record and its working amounts; its full description is not copied.
  CDetail(const CDetail& other);
  CDetail& operator=(const CDetail&) = delete;

  // Whether the line holds nothing but its fields, as a new line bound to selection does:
  // new, no lock, long texts, code summary, loaded description or working amounts. Of two
  // such lines of one class, either taking the other's fields (TakeFieldsOf) is its copy.
  bool HoldsOnlyItsFields(const CSelection* bound) const;
  // The fields of line, of the same length, copied over this line's.
  void TakeFieldsOf(const CDetail& line) { data = line.data; }
  // Exchanges the line's field buffer with bytes when both have the same length (a line
  // lent a row's bytes without a copy); whether it did.
  bool SwapFieldsWith(std::vector<unsigned char>& bytes) {
    if (bytes.size() != data.size()) return false;
    data.swap(bytes);
    return true;
  }

  // ---- CRecord ----
  // Detail.Account through SetAccountCode; others as the base.
  void Stash(std::int16_t field, ConstStr255Param text) override;
  // Not Detail.Account.
  bool StashesAsScanned(std::int16_t field) override;
  // A fresh line: Flags 0x800 and Account "-".
  CRecord* AttachSelection(CSelection* bound) override;
  bool CanDelete() override { return false; }

  // ---- Account and department ----
  // The text before the first "-" when it lies in positions 2 to 8; else empty.
  StringPtr GetAccountCode(StringPtr out);
  // The text after the first "-"; without one "[ERROR] bad detail.acc: ..." and empty.
  StringPtr GetDepartment(StringPtr out);
  // Detail.Account without its trailing "-".
  StringPtr GetAccountText(StringPtr out);
  StringPtr GetStockCode(StringPtr out);
  // Account = the code (a code without "-" gets one; 13 bytes without a "-" are cut to 12
  // first), Dept = its department part (at most 5 characters).
  void SetAccountCode(ConstStr255Param code);
  // Keeps Account up to its first "-" and puts the department after it.
  void SetDepartment(ConstStr255Param department);

  // ---- Amounts ----
  // The line's net for the type (see the .cpp's table); another type is a broken invariant
  // ("bad net type"), and WNet of a journal too.
  double RNet(std::uint16_t type);
  void WNet(double amount, std::uint16_t type);
  // Negates net, tax and gross (a journal exchanges debit and credit) and the quantity.
  void NegateAmounts(std::uint16_t type);
  // The customer and price-code discount into Discount; the item kind bits of Flags.
  void SetDiscount(std::uint16_t type, CRecord& product, double customerDiscount, char priceCode);
  // Price, cost and unit of sale from the item for the type.
  void SetPriceFromProduct(std::uint16_t type, CProduct& product, char priceCode, bool taxExclusive, double quantity);
  // The net (or for a tax-inclusive price the gross) of quantity, price and discount. A
  // result past kLargestLineNet zeroes net and gross, is logged and answers false.
  bool ComputeNet(std::uint16_t type);
  // Net and tax from the gross at the rate of TaxCode on the date.
  void ComputeNetFromGross(std::uint16_t type, Date1904 date);
  // Tax = rate x net and gross = net + tax; under the prompt-payment rule of a sales or
  // purchase invoice (flag 0x40 and taxMode 2) the tax counts the discount when the
  // invoice has a prompt-payment date.
  void ComputeTax(std::uint16_t type, Date1904 date, CRecord* transaction, float promptDiscount,
                  std::int16_t taxMode = 0);
  // orderGross: the ordered quantity's amount with its tax, rounded to cents.
  void ComputeOrderGross(std::uint16_t type, Date1904 date);
  // The tax of the ordered quantity, rounded to cents.
  double OrderTax(std::uint16_t type, Date1904 date);
  // The part of the line's tax a tax return counts: the whole tax, except under the
  // legacy combined-tax flag, where a combined code counts only its first part's share
  // (see the .cpp for the order of the rules). wholeTax counts purchases' whole tax only
  // where the code's rules say so.
  double ReportableTax(std::uint16_t type, Date1904 date, bool wholeTax);

  // ---- Description ----
  // fullDescription = the line's whole description (at most 1,019 bytes) as the
  // transaction gives it for line n (from 1) of its lines.
  void LoadFullDescription(CTransaction& transaction, CList& lines, std::int16_t n);

  Money48 orderGross{};
  double receivedQtyAdjust = 0;
  std::unique_ptr<std::string> fullDescription;  // null until LoadFullDescription

 private:
  double Number(std::int16_t field) { return GetNumber(field); }
  // The ordered quantity at the line's price (cost for a purchase order) less discount.
  double OrderBase(std::uint16_t type);
  std::uint16_t Flags();
  void SetFlags(std::uint16_t flags);
};

// A detail line of the bank reconciliation list, which notes the line's row in it.
class CReconciledDetail : public CDetail {
 public:
  CObject* Clone() override { return new CReconciledDetail(*this); }
  std::int32_t reconRow = 0;
};

// The text that shows a line of the transaction (within 255 bytes, no split UTF-8
// sequence): its description (the first line and "…", or with allLines every line joined
// by blanks, as a report prints it), after the transaction's first ToFrom line and " — "
// when withName; a line without a description shows the transaction's ToFrom (withName) or
// its description.
StringPtr GetDetailDescription(CTransaction& transaction, CDetail& detail, StringPtr out, bool withName,
                               bool allLines);

// The customer and price-code discount of a sale (0 for purchases); with priceCodeFlag a
// price code that carries a discount answers 0.
double ComputeSaleDiscount(std::uint16_t type, CRecord& product, double customerDiscount, char priceCode,
                           bool priceCodeFlag);
// Whether the type is a purchase (CI, CP, PO) in the price, discount and net rules.
bool IsPurchaseType(std::uint16_t type);
// The amount rounded to cents by the document's rounding mode.
double RoundToCents(double amount);
