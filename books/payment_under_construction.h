// The payment under construction: CTempChqInfo, one receipt or payment assembled before it is
// written (who pays or is paid, its number, total, date, currency, the payer's details and the
// invoices it settles with the amount of each), and CTempPayInfo, a line of the payments-on-
// invoices importer. The payment run builds one per payee, the allocation window one per
// applied overpayment, deposits one per receipt; the accounting engine's allocation posting
// takes them through ToAllocationRequest. Printed remittance and cheque layouts read them by
// field number ("Cheque.OurRef" 0, "Cheque.Description" 2, "Cheque.Gross" 3, "Cheque.NameCode"
// and "Cheque.DrCrCode" 4). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "books/payment_methods.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "records/sub_record.h"

// One invoice settled: the amount applied, and what happens to the rest of the invoice (write
// it off, or take it as a prompt-payment discount; the write-off wins when both are set).
struct InvoiceAllocation {
  std::uint32_t invoiceSeq = 0;
  Money48 amount;
  std::uint8_t writeOffRest = 0;
  std::uint8_t discountRest = 0;
};

// sourceRecord of a payment whose money arrives or leaves with it (a new cash transaction).
constexpr std::int32_t kNewMoney = -1;

// The record of one payment or receipt being assembled. The invoices keep the order in which
// they were added, which is the order of the references of field text 2.
class CTempChqInfo : public CStructure {
 public:
  // Zero invoices, exchange rate 0, no currency and no details, methodItem 1; reference,
  // amount, sourceRecord, nameCode, date, detailsKind and descriptionOverride are kept.
  void Init();
  CObject* Clone() override;

  // The field as text into a Str255: 0 reference, 1 and 4 the payee's Name (empty when no
  // name has the code), 2 the TheirRefs of the invoices with an amount joined by ", " (or
  // descriptionOverride), -2 the same with OurRef, 3 the amount as money, 5 nameCode, 6 date in
  // the short date form. Any other number leaves text as it is.
  void GetFieldText(std::int16_t field, StringPtr text) override;
  std::string FieldText(std::int16_t field);

  // Appends an entry.
  void AddInvoice(std::uint32_t invoiceSeq, double amount, bool writeOffRest = false, bool discountRest = false);
  std::int16_t InvoiceCount() const { return std::int16_t(invoices.size()); }
  // "<%d invoice%s>" over the entries with an amount ("" for one, else "s").
  std::string InvoiceCountText() const;
  double Amount() const { return MoneyToDouble(amount); }
  void SetAmount(double value);
  // The transaction's PaymentMethod: methodItem - 2, or 0 below 3.
  std::int16_t PaymentMethod() const { return MenuItemToEnumeration(methodItem); }

  // The accounting engine's form of the payment, for CreateInvoicePaymentDetails.
  SAllocationRequest ToAllocationRequest() const;

  std::string reference;  // at most 11 characters: OurRef of the payment or receipt
  Money48 amount;
  std::int32_t sourceRecord = kNewMoney;  // or the slot (SequenceNumber) of an earlier credit
  std::vector<InvoiceAllocation> invoices;
  std::string nameCode;  // at most 11 characters
  Date1904 date = 0;
  std::int16_t methodItem = 1;
  std::string currency;  // empty: the base currency
  double exchangeRate = 0;
  std::int32_t detailsKind = 0;
  std::string bank, branch, accountName, chequeNumber;
  const std::string* descriptionOverride = nullptr;  // not owned
};

// One line of the payments-on-invoices importer: a reference and an amount, readable and
// writable as field texts (0 the reference, 1 the amount).
class CTempPayInfo : public CStructure {
 public:
  CObject* Clone() override { return new CTempPayInfo(*this); }
  void GetFieldText(std::int16_t field, StringPtr text) override;
  // 0: the text cut to 31 characters; 1: the text read as an amount, double quotes and dollar
  // signs ignored, with '.' as the decimal point while numbers are read invariantly (imports)
  // and in the locale's form otherwise.
  void Stash(std::int16_t field, ConstStr255Param text) override;

  std::string reference;
  Money48 amount;
};
