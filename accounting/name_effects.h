// Posting effects on names: a posted transaction's change to the receivable and payable
// control accounts carried into its customer's aging columns and its supplier's creditor
// balance, and a head-office receipt or payment spread over the names of the invoices it pays.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/object.h"

class CRecord;

// The control-account changes of one transaction: receivables (Debit - Credit over lines of
// AR ledgers) and payables (Credit - Debit over lines of AP ledgers).
struct SControlTotals {
  double receivables = 0;
  double payables = 0;
};

// Applies the transaction's effects on names (nothing without a NameCode or with Flags
// 0xC0) and sets its Aging to the current aging cycle (the caller writes the transaction).
// sequence is the transaction's SequenceNumber (known before its first write, when it is
// posted as it is written).
// cancelSequence names the receipt or payment a head-office reversal undoes (0: none). A
// head-office transaction whose rows disagree with the totals by 0.005 or more is refused
// before any name changes: false.
// sales, when given, gathers each sale's date by name instead of noting it at once
// (NoteSales notes them). allocations, when given, are the caller's across calls, searched
// for the allocation rows instead of a record made for the call; unwritten says that the
// transaction is not yet written and sequence is the number its write takes.
using NameSales = std::map<std::string, std::uint32_t>;
class CAllocationRows;
bool PostNameEffects(CRecord& transaction, std::int32_t sequence, std::int32_t cancelSequence, SControlTotals totals,
                     NameSales* sales = nullptr, CAllocationRows* allocations = nullptr, bool unwritten = false);

// What a posting run has read of the transaction and its slice before the name effects
// (held by the caller for the call): the transaction's NameCode and Type texts and the
// aging cycle the slice posts into.
struct SNamePosting {
  const std::string& name;
  const std::string& type;
  std::int16_t agingCycle;
};
// PostNameEffects with the name, type and aging cycle as given instead of read again.
bool PostNameEffects(CRecord& transaction, const SNamePosting& read, std::int32_t sequence,
                     std::int32_t cancelSequence, SControlTotals totals, NameSales* sales,
                     CAllocationRows* allocations, bool unwritten);

// The Payments rows a posting run searches for the allocations of the receipts and payments
// it posts, through one Payments record of the run. A transaction not yet written takes a
// new SequenceNumber (numbers are never reused), so its rows are known to be none once a
// search of the rows at or above its number found none, for it and every later number, while
// no Payments record is written (the table's change count stays): a fast path of the posting
// as written, which its transactions posted before their write take.
class CAllocationRows {
 public:
  CAllocationRows();
  ~CAllocationRows();
  CAllocationRows(const CAllocationRows&) = delete;
  CAllocationRows& operator=(const CAllocationRows&) = delete;

  // The Payments record the rows are searched through.
  CRecord& Record();
  // Whether no row names a CashTrans of cashTrans or above, known from an earlier answer or
  // from one search of them; false when rows may be there (the caller searches its own).
  bool NoneFrom(std::int32_t cashTrans);

 private:
  Owned<CRecord> mRecord;
  // The lowest number a search found no row at or above (-1: none known), and the table's
  // change count then; a search that found rows is not made again while the count stays.
  std::int32_t mNoneFrom = -1;
  std::uint32_t mChanges = 0;
  bool mRowsFound = false;
};

// Each name's DateOfLastSale becomes the later of itself and the gathered date.
void NoteSales(const NameSales& sales);
