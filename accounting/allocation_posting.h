// Allocation posting: a receipt from a debtor or a payment to a creditor applied to invoices
// becomes stored facts - one Payments record per invoice paid (InvoiceID the invoice,
// CashTrans the receipt), the invoices' AmtPaid, flags and Type, a posted and paid credit
// note for each prompt-payment discount and write-off, the receipt's own lines (bank,
// control accounts, overpayment), an unallocated-credit record for an overpayment (InvoiceID
// the name's SequenceNumber | 0x80000000), and finally the posting of the receipt.
//
// Every check that can refuse a run (the invoices exist, are posted invoices of the side,
// no invoice is paid beyond what it owes, the allocations do not exceed the cash, the
// accounts named exist) runs before the first record changes; a refusal is returned as its
// message. A credit note or receipt that then fails to post is a broken invariant: the
// caller's database transaction holds the whole run, so nothing of it survives the failure.
//
// The posting command reaches this unit for an unposted receipt or payment ("CRX", "CRD",
// "CPx", "CPC") that has no detail lines yet and whose pending allocations are Payments
// records with its SequenceNumber as CashTrans (InvoiceID the invoice, Amount the amount
// applied): PostPendingAllocations turns them into a request and runs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CTransaction;

// InvoiceID of an unallocated credit: the name's SequenceNumber with this bit.
constexpr std::uint32_t kNameCreditBit = 0x80000000u;

// One invoice of an allocation: the amount applied in the receipt's currency, and whether
// the rest of the invoice is written off or taken as a prompt-payment discount.
struct SAllocationEntry {
  std::int32_t invoice = 0;  // the invoice's SequenceNumber
  double amount = 0;
  bool writeOff = false;
  bool discount = false;
};

// The receipt or payment being applied.
struct SAllocationRequest {
  double amount = 0;  // total of the receipt in its own currency
  // SequenceNumber of the unallocated-credit Payments record being applied, or -1 when the
  // cash comes from the receipt itself.
  std::int32_t existingCredit = -1;
  std::vector<SAllocationEntry> entries;
  std::string nameCode;
  Date1904 date = 0;     // every Payments Date, credit note TransDate and invoice DatePaid
  std::string currency;  // empty for the home currency
  double exchangeRate = 0;
};

// What the confirmation of the caller chose.
struct SAllocationOptions {
  std::string bankAccount;  // the bank line of a new receipt
  std::int16_t period = 0;  // every line and credit note
  std::string analysis;     // Analysis of each credit note (at most 9 characters)
  std::string writeOffAccount;
  std::string discountAccount;
  double exchangeRate = 0;  // of a foreign receipt
};

// Applies a home-currency receipt (debtor true) or payment (false) whose transaction
// receiptSequence the caller has written. Returns "" when done, else the refusal (nothing
// changed). A foreign request is a broken invariant ("wrong codepath for foreign currency").
std::string CreateInvoicePaymentDetails(std::int32_t receiptSequence, const SAllocationRequest& request,
                                        const SAllocationOptions& options, bool debtor);
// The same for a receipt in a foreign currency: amounts convert at the rates of the
// invoices and the receipt, each line's difference goes to its account's "~~DEL" ledger
// and the realised difference moves from the currency's unrealised to its realised
// account. A home-currency request is a broken invariant ("wrong codepath for base
// currency").
std::string CreateInvoicePaymentDetailsMultiCurrency(std::int32_t receiptSequence, const SAllocationRequest& request,
                                                     const SAllocationOptions& options, bool debtor);

// The refusal CreateInvoicePaymentDetails (either currency road) would give the request,
// without changing anything: "" when it would run. A caller that applies several requests in
// one database transaction checks them all first, so that none is refused half-way.
std::string CheckInvoicePaymentDetails(const SAllocationRequest& request, const SAllocationOptions& options,
                                       bool debtor);

// Adds amount to the aging bucket of agingPeriod of the name with that code (read locked,
// its maintained fields written back). A code that does not find exactly one name is a
// broken invariant ("name not found").
void ModifyDebtorBalance(const std::string& nameCode, std::int16_t agingPeriod, double amount);

// The period of an allocation settled without cash (a negative CashTrans): the Period of
// the invoice of the one other Payments record with that CashTrans, when there is exactly
// one and its Period is not 0; otherwise the period of date.
std::int16_t PairedAllocationPeriod(std::int32_t cashTrans, std::int32_t invoiceID, Date1904 date);

// The posting command's road: when trans (the unposted transaction sequence, read with its
// lock) is a receipt or payment with pending allocations, applies them and posts it (true),
// or appends the refusal to messages and leaves it as it was (false). Answers false without
// a message when it has no pending allocations: handled is then false.
bool PostPendingAllocations(CTransaction& trans, std::int32_t sequence, std::vector<std::string>& messages,
                            bool& handled);
