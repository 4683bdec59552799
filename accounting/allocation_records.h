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

// text cut to at most limit bytes without splitting a UTF-8 sequence.
std::string CutToBytes(const std::string& text, std::size_t limit);
