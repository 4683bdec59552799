// The records that settle invoices as allocation posting, cancelling and the cash basis
// reach them: a record by its SequenceNumber, the one-record selection of a transaction,
// and the allocation records (table Payments) that link an invoice (InvoiceID) to what
// settled it (CashTrans).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/object.h"
#include "records/owned_record.h"

class CSelection;

// The record of the table with that SequenceNumber, read, on a selection of its own; null
// when there is none (or sequence is not positive).
OwnedRecord FindBySequence(std::int16_t table, std::int32_t sequence);
// A selection of Transactions holding the transaction with that SequenceNumber (or none).
Owned<CSelection> TransactionSelectionOf(std::int32_t sequence);

// One allocation record.
struct SAllocationRow {
  std::int32_t sequence = 0;  // the record's own SequenceNumber
  std::int32_t invoice = 0;   // InvoiceID
  double amount = 0;
};
// The allocation records whose CashTrans is cashTrans, in table order.
std::vector<SAllocationRow> AllocationsOf(std::int32_t cashTrans);
// Writes a new allocation record; its SequenceNumber. A refused write is a broken invariant.
std::int32_t WriteAllocation(std::uint32_t invoiceID, std::int32_t cashTrans, Date1904 date, std::int16_t cycle,
                             double amount);

// Posts the one transaction silently (cancelSeq: the transaction it cancels, -1 for none);
// true when it is posted afterwards. One that did not post is deleted with its lines, so a
// correction never leaves its own transaction half-done.
bool PostOrDelete(std::int32_t sequence, std::int32_t cancelSeq = -1);

// One side of a settlement without cash: the invoice, the GST cycle of its record and the
// amount it is paid by.
struct SPairedSide {
  std::int32_t invoice = 0;
  std::int16_t cycle = 0;
  double amount = 0;
};
// Writes the two allocation records that settle two invoices against each other without
// cash. Both carry the CashTrans -N, N the first record's own SequenceNumber, so no other
// pair shares it; returns -N.
std::int32_t WritePairedAllocations(const SPairedSide& first, const SPairedSide& second, Date1904 date);

// Releases the write lock of a selection, taken by the caller, on every path out.
class StSelectionLock {
 public:
  explicit StSelectionLock(CSelection& selection) : mSelection(selection) {}
  ~StSelectionLock();
  StSelectionLock(const StSelectionLock&) = delete;
  StSelectionLock& operator=(const StSelectionLock&) = delete;

 private:
  CSelection& mSelection;
};

// The account part of an account-department code: before the first "-", at most 7 bytes.
std::string AccountPart(const std::string& code);
// A ledger exists for the code ("1000" names the ledger "1000-"); false for "".
bool LedgerExists(const std::string& code);

