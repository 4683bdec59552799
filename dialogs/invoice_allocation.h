// Allocation of one receipt or payment to the outstanding invoices of one customer or
// supplier: the Apply Overpayment window (FORM "F_RECEIVEMINI") without its window, which
// either applies an earlier overpayment and writes the allocation at once (apply mode) or only
// hands the allocation back to its opener (allocate-only mode), and the entry points of the
// bank-statement import: AllocateStatementLine prepares the window for one statement line and
// turns its answer into a payment under construction, AutoAllocateStatementLine allocates a
// line without a window, oldest invoice first. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/smart_distribute.h"
#include "books/payment_under_construction.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "server/distributed_lock.h"

// One row of the window's grid: an invoice and what is paid on it now.
struct AllocationRow {
  std::uint32_t invoiceSeq = 0;
  std::string ourRef;
  std::string theirRef;
  std::string nameCode;  // a branch's own code under a head office
  std::string description;  // the invoice's
  Date1904 transDate = 0;
  DistributionRow money;  // payAmount and discountTaken are the row's allocation
  bool writeOff = false;  // the rest of the invoice is written off
};

// Spreads amount over the rows from startRow (the grid's current row; rows above keep their
// amounts) by method, claiming each row's invoice through holder before writing to it (a
// refused row gets nothing; no holder: nothing is claimed). The number of refused claims.
int DistributeOverRows(std::vector<AllocationRow>& rows, int method, double amount, Date1904 date,
                       std::int32_t startRow, MDistributedLock* holder);

// The coach tip of a smart distribution that left out an invoice another window holds.
constexpr const char* kInvoiceClaimedTip =
    "Can't use smart distribute because another user is locking one of the invoices";

// The grid's rules for a row, the same in every window that allocates money to invoices.
// Whether what the row leaves unpaid may be written off: up to the document's write-off limit
// by anyone, beyond it only with privilege 110 "Unlimited Write-offs" (the others are told).
bool CanWriteOff(const DistributionRow& money);
// The amount typed into a row's Pay cell, kept within what the row owes unless its rest is
// written off (and then within what may be written off); false when it had to be put back
// (the row then pays the outstanding).
bool SetRowPay(AllocationRow& row, double amount, Date1904 date);
// A click on the row's outstanding: pays it in full, or nothing when it already pays that.
void TogglePayInFull(AllocationRow& row, Date1904 date);
// Writes off the rest of the row, or stops: false when writing off is refused (see
// CanWriteOff), or when stopping cuts a pay beyond the outstanding back to it.
bool SetRowWriteOff(AllocationRow& row, bool on, Date1904 date);
// A click on the row's Disc box: takes the prompt-payment discount (the row then pays the
// discounted amount and writes off nothing) or stops taking it. Nothing changes for a row
// without a discount on offer, a credit, an expired offer (kExpired: the caller tells the
// user) or a discount beyond the write-off limit without privilege 110.
enum class RowDiscount { kUnchanged, kExpired, kTaken, kStopped };
RowDiscount ToggleRowDiscount(AllocationRow& row, Date1904 date);

// The footer totals of an allocation grid: gross, outstanding and pay of the rows, and what
// their write-offs leave unpaid.
struct AllocationTotals {
  double gross = 0, outstanding = 0, pay = 0, writeOff = 0;
};

// The totals of the rows on the payment's date.
AllocationTotals TotalsOfRows(const std::vector<AllocationRow>& rows, Date1904 date);

// The request the window is opened with (the parameter of the Apply Overpayment window).
struct AllocationRequest {
  Date1904 date = 0;  // of the receipt or payment, also the date for discounts
  double amount = 0;
  std::string reference;  // at most 11 characters
  std::string nameCode;   // at most 11 characters
  std::vector<AllocationRow> rows;
  // SequenceNumber of the earlier overpayment's Payments record, or -1 for new money.
  std::int32_t overpayment = -1;
  bool allocateOnly = false;
  std::string type;  // "CR" receipt or "CP" payment
  bool alwaysAllowOK = false;
};

class CReceiveMini {
 public:
  explicit CReceiveMini(AllocationRequest& request);

  // ---- What the window shows ----
  std::string Title() const;       // "Apply Overpayment", or the allocate-only titles
  std::string NameLabel() const;   // "Debtor:" / "Creditor:"
  std::string ReferenceLabel() const;  // "Receipt Nº:" / "Cheque #:"
  std::string NameText() const;    // the name, or who brought the earlier overpayment in
  // "This receipt was originally entered on %#s" in apply mode for an earlier overpayment.
  std::string OriginallyEntered() const;
  bool ApplyEnabled() const;
  using Totals = AllocationTotals;
  Totals RecomputeTotals() const;

  // ---- Items ----
  // Distribute (item 21) by method from the grid's row startRow, claiming through holder;
  // the number of refused claims.
  int Distribute(int method, std::int32_t startRow = 0, MDistributedLock* holder = nullptr);
  // The grid's edits of a row, under the grid's rules (the write-off limit among them); false
  // when the edit was refused or cut back.
  bool SetPay(std::size_t row, double amount);
  bool SetWriteOff(std::size_t row, bool on);
  RowDiscount ToggleDiscount(std::size_t row);
  // The date left (item 13): what the rows owe is taken at the new date.
  void DateChanged(Date1904 date) { mRequest.date = date; }

  // The checks of Apply; false (with the alert shown) keeps the window open.
  bool CheckApply();
  // Apply: the checks; in apply mode the allocation written (see Write). False keeps the
  // window open.
  bool After();
  // What the receipt confirmation must ask once CheckApply passed (SimpleConfirmation's bits:
  // 1 write-offs, 2 discounts); 0 when nothing.
  std::uint32_t ConfirmationAsks() const;
  // Apply mode: the allocation written in one database transaction (kind 22) with the
  // remembered receipt write-off and discount accounts; false (told) when it cannot be.
  bool Write();

  // The payment the window built: the request's rows as entries, in row order.
  const CTempChqInfo& Payment() const { return mPayment; }

 private:
  AllocationRequest& mRequest;
  CTempChqInfo mPayment;
  std::string mNameText;
  std::string mOriginallyEntered;
};

// The reference of an earlier overpayment whose receipt no longer exists.
constexpr char kPurgedReceiptReference[] = "???(purged)";
// The allocation of a Payments record of an earlier overpayment: its amount, reference and date
// (from the receipt that brought it in, or "???(purged)" and the record's own date).
struct EarlierOverpayment {
  std::int32_t sequence = 0;  // the Payments record
  std::int32_t receipt = 0;   // CashTrans
  double amount = 0;
  std::string reference;
  Date1904 date = 0;
};
// The overpayments held for the name with that code, in table order.
std::vector<EarlierOverpayment> NameOverpayments(const std::string& nameCode);
// Applies the debtor's earlier overpayment that payment.sourceRecord names to payment's
// invoices (write), or only checks that it can be (refusal or ""); the caller holds the
// database transaction.
struct SAllocationOptions;
std::string ApplyEarlierOverpayment(const CTempChqInfo& payment, const SAllocationOptions& options, bool write);

// The row of the invoice record with that SequenceNumber, nothing paid on it yet.
class CRecord;
AllocationRow InvoiceRow(CRecord& invoice, std::uint32_t sequence);
// The rows of the name's posted open invoices ("DII" for a receipt, "CII" for a payment),
// oldest first; a code ending "." (a head office) also takes its branches'.
std::vector<AllocationRow> OutstandingInvoiceRows(const std::string& nameCode, const std::string& type);

// AllocateStatementLine without its window: the request for the window (allocate-only, OK
// always allowed) over the name's open invoices, each carrying the previous allocation's
// amount and flags for it; and, once the window answered OK, the new payment under
// construction.
AllocationRequest StatementLineRequest(const std::string& nameCode, const std::string& reference, Date1904 date,
                                       double amount, const std::string& type, const CTempChqInfo* previous);
Owned<CTempChqInfo> StatementLineAllocation(const AllocationRequest& request);

// How much the other lines of a statement already allocate to an invoice: their entries'
// amounts, or the invoice's whole remaining balance for an entry flagged for write-off or
// discount.
double StatementOtherAllocations(std::uint32_t invoiceSeq, const std::vector<const CTempChqInfo*>& otherLines);

// Allocates a statement line without a window, oldest invoice first (or the one invoice
// given by invoiceSeq): none when nothing is placed, or money is left over on a payment or on
// a receipt of a name that is not a debtor (a debtor's remainder becomes an overpayment).
Owned<CTempChqInfo> AutoAllocateStatementLine(const std::string& nameCode, const std::string& reference,
                                              Date1904 date, double amount, const std::string& type,
                                              std::uint32_t invoiceSeq,
                                              const std::vector<const CTempChqInfo*>& otherLines);
