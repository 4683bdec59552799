/*
 * Holds a payment while it is being entered: its amount, payer and the invoices it pays, shown as
 * numbered text fields and finally turned into an allocation request. AddInvoice collects the
 * entries that InvoiceCountText, the joined references and ToAllocationRequest later walk in the
 * order they were added. CTempPayInfo is the smaller counterpart with a reference and an amount,
 * where Stash reads back what GetFieldText shows. Amounts are kept in the money form and become
 * doubles only for comparing, formatting and the request.
 */
#include "books/payment_under_construction.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "storage/field_codec.h"

namespace {

constexpr std::size_t kTextMax = 255;
constexpr std::size_t kPayReferenceMax = 31;
constexpr std::int32_t kMoneyFormat = 1;
constexpr std::int32_t kShortDateStyle = 0;

// The cut to 255 comes first because the length byte of a Pascal string can count no further.
void Put(const std::string& value, StringPtr text) { StringToPStr(CutUTF8(value, kTextMax), text); }

std::string Money(double value) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(kMoneyFormat, value, text);
  return PStrToString(text);
}

}  // namespace

// Clears the invoices, currency and payer's bank details, and sets the method popup to item 1,
// None. Reference, name code, date, amount, source record and description override keep their
// values.
void CTempChqInfo::Init() {
  invoices.clear();
  exchangeRate = 0;
  currency.clear();
  bank.clear();
  branch.clear();
  accountName.clear();
  chequeNumber.clear();
  methodItem = 1;
}

// The caller owns the copy.
CObject* CTempChqInfo::Clone() { return new CTempChqInfo(*this); }

// Entries are appended without looking for the invoice among those present, so adding one twice
// gives two entries.
void CTempChqInfo::AddInvoice(std::uint32_t invoiceSeq, double value, bool writeOffRest, bool discountRest) {
  InvoiceAllocation entry;
  entry.invoiceSeq = invoiceSeq;
  DoubleToMoney(value, entry.amount);
  entry.writeOffRest = writeOffRest ? 1 : 0;
  entry.discountRest = discountRest ? 1 : 0;
  invoices.push_back(entry);
}

void CTempChqInfo::SetAmount(double value) { DoubleToMoney(value, amount); }

// Entries within the money tolerance of zero do not count: amounts 50 and 0 give "<1 invoice>",
// and no entries give "<0 invoices>".
std::string CTempChqInfo::InvoiceCountText() const {
  int count = 0;
  for (const InvoiceAllocation& entry : invoices) {
    if (std::fabs(MoneyToDouble(entry.amount)) > kMoneyTolerance) ++count;
  }
  char text[64];
  std::snprintf(text, sizeof text, "<%d invoice%s>", count, count == 1 ? "" : "s");
  return text;
}

std::string CTempChqInfo::FieldText(std::int16_t field) {
  Str255 text = {0};
  GetFieldText(field, text);
  return PStrToString(text);
}

// An unknown field leaves text untouched, so the caller must set it beforehand, as FieldText does
// with an empty string.
void CTempChqInfo::GetFieldText(std::int16_t field, StringPtr text) {
  switch (field) {
    case 0:
      return Put(reference, text);
    case 1:
    case 4: {
      Owned<CRecord> name = nameCode.empty() ? nullptr : FindRecordByText(kNameTable, NameFields::Code, nameCode);
      return Put(name ? name->GetFieldString(NameFields::Name) : std::string(), text);
    }
    // Field 2 joins the invoices' TheirRef, -2 their OurRef. A description override replaces the
    // list before any invoice is looked up; entries of no amount and invoices not found are
    // skipped.
    case 2:
    case -2: {
      if (descriptionOverride) return Put(*descriptionOverride, text);
      const std::int16_t refField = field == 2 ? TransactionFields::TheirRef : TransactionFields::OurRef;
      std::string joined;
      for (const InvoiceAllocation& entry : invoices) {
        if (std::fabs(MoneyToDouble(entry.amount)) <= kMoneyTolerance) continue;
        OwnedRecord invoice = FindBySequence(kTransactionTable, std::int32_t(entry.invoiceSeq));
        if (!invoice) continue;
        joined += TextOf(*invoice, refField);
        joined = CutUTF8(joined, kTextMax);
        // Each separator character is added only while there is room: at 254 bytes the comma fits
        // and the space does not.
        for (const char separator : {',', ' '}) {
          if (joined.size() < kTextMax) joined += separator;
        }
      }
      // The last separator goes (and whatever of it fitted).
      if (!joined.empty()) joined = CutUTF8(joined, joined.size() >= 2 ? joined.size() - 2 : 0);
      return Put(joined, text);
    }
    case 3:
      return Put(Money(Amount()), text);
    case 5:
      return Put(nameCode, text);
    case 6: {
      Str255 shown = {0};
      StartNumFormatter().FormatDate(kShortDateStyle, date, shown);
      return Put(PStrToString(shown), text);
    }
    default:
      return;
  }
}

SAllocationRequest CTempChqInfo::ToAllocationRequest() const {
  SAllocationRequest request;
  request.amount = Amount();
  // Statement matching leaves 0: new money as much as -1 is.
  request.existingCredit = sourceRecord > 0 ? sourceRecord : -1;
  request.nameCode = nameCode;
  request.date = date;
  request.currency = currency;
  request.exchangeRate = exchangeRate;
  for (const InvoiceAllocation& entry : invoices) {
    SAllocationEntry allocation;
    allocation.invoice = std::int32_t(entry.invoiceSeq);
    allocation.amount = MoneyToDouble(entry.amount);
    allocation.writeOff = entry.writeOffRest != 0;
    // Write-off wins when both flags are set, so a request entry never asks for both.
    allocation.discount = entry.writeOffRest == 0 && entry.discountRest != 0;
    request.entries.push_back(allocation);
  }
  return request;
}

void CTempPayInfo::GetFieldText(std::int16_t field, StringPtr text) {
  if (field == 0) return Put(reference, text);
  if (field == 1) return Put(Money(MoneyToDouble(amount)), text);
}

void CTempPayInfo::Stash(std::int16_t field, ConstStr255Param text) {
  if (field == 0) {
    Str255 cut = {0};
    PStrCopyMax(text, cut, int(kPayReferenceMax) + 1);
    reference = PStrToString(cut);
    return;
  }
  if (field != 1) return;
  std::string typed = PStrToString(text);
  // Quotes and dollar signs become spaces rather than being removed: "$12.50" is read as " 12.50",
  // and the scan below skips the leading space.
  for (char& c : typed) {
    if (c == '"' || c == '$') c = ' ';
  }
  double value = 0;
  if (InvariantNumbers) {
    // Text that does not start with a number leaves value at 0, which then replaces the amount.
    std::sscanf(typed.c_str(), "%lf", &value);
  } else {
    Str255 cleaned = {0};
    StringToPStr(typed, cleaned);
    StartNumFormatter();  // the locale's separators are read once the formatter exists
    value = CNumFormatter::ParseNumber(kMoneyFormat, cleaned);
  }
  DoubleToMoney(value, amount);
}
