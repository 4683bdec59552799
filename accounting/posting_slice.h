// One slice of posting: its working objects (the records it reads and writes, the ledgers it
// gathers, the settings it posts under) and the posting of one transaction in it, every check
// before the first effect. Shared by the posting's two roads: the progressive slices over a
// selection (progressive_posting.cpp) and the posting of transactions as they are written
// (posting_as_written.cpp); the checks and effects are in posting_slice.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/gathered_ledgers.h"
#include "accounting/ledger_posting.h"
#include "accounting/line_mirror.h"
#include "accounting/name_effects.h"
#include "accounting/periods.h"
#include "accounting/progressive_posting.h"
#include "accounting/stock_effects.h"
#include "foundation/string_table.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"

namespace posting_slice {

// The period facts one slice works with.
struct SPeriodView {
  std::int16_t current = 0;
  std::int16_t firstOpen = 0;
  bool IsLocked(std::int16_t period) const {
    CPeriods* periods = CPeriods::Installed();
    return periods && periods->IsLockedPeriod(period);
  }
};

// What the name check reads of a name.
struct SNameKinds {
  std::int16_t customer = 0;
  std::int16_t supplier = 0;
};

// The working objects of one slice.
struct SSlice {
  explicit SSlice(CSelection& selection)
      : transaction(NewRecordForTable(kTransactionTable)),
        detailSelection(NewSelection(kDetailTable)),
        ledger(NewRecordOnSelection(kLedgerTable)),
        details(new CSubFile),
        lines(detailSelection.get()) {
    transaction->AttachSelection(&selection);
    details->Init(detailSelection.get(), kDetailTable);
  }
  CTransaction& Trans() { return unwritten ? *unwritten : static_cast<CTransaction&>(*transaction); }
  // The rows of the transaction's lines: read by the slice, or handed over as written.
  CSubFile& Details() { return rows ? *rows : *details; }
  // The record the name check reads, made once a slice when first needed.
  CRecord& Name() {
    if (!name) name = NewRecordOnSelection(kNameTable);
    return *name;
  }
  // The allocation rows a gathering slice searches for each receipt or payment (null for
  // the other slices: a record is made for each transaction).
  CAllocationRows* Allocations() { return gathered ? &allocations : nullptr; }

  Owned<CRecord> transaction;
  OwnedRecord name;
  CAllocationRows allocations;
  Owned<CSelection> detailSelection;
  OwnedRecord ledger;
  Owned<CSubFile> details;
  CLineMirror lines;
  CSubFile* rows = nullptr;
  // The detail records the rows were made from, where the caller hands them over (null:
  // none); a plain transaction's checks read them in place of the rows' bytes.
  CSubFile* records = nullptr;
  // The transaction is in the home currency and no line names an item, as found before its
  // write (PostsBeforeWrite): the line checks do not read either again.
  bool plain = false;
  // A transaction posted before its first write (the caller then writes it and its rows);
  // null: the slice's own record, read from the selection.
  CTransaction* unwritten = nullptr;
  // A gathering slice reads each name's kinds once and notes each name's last sale once.
  std::map<std::string, SNameKinds> nameKinds;
  NameSales sales;
  // The ledgers the slice posts into, written at its end; null: each line's ledger is
  // read and written at once.
  CGatheredLedgers* gathered = nullptr;
  SPeriodView periods;
  // The document's settings and user the slice posts under, read once as it begins.
  bool multiCurrency = false;
  bool jobCosting = false;
  std::string postedBy;
  std::int16_t agingCycle = 0;
  // Each line's Account text as the line checks read it, by line index (kept from one
  // transaction to the next): the account checks take it while the lines are unchanged.
  std::vector<std::array<unsigned char, 256>> accounts;
  ReorderList reorder;
  std::int32_t cancelSequence = -1;
  PostingMessages* messages = nullptr;
  // A gathering slice's ledger of each line of the transaction being posted, by line
  // index, as its checks found it: its effects post into these without finding them again.
  struct SLineLedger {
    CLedger* ledger = nullptr;
    MPostingLedger* target = nullptr;
    double amount = 0;  // the line's Debit - Credit
    std::uint16_t type = 0;  // the ledger's Type
  };
  std::vector<SLineLedger> lineLedgers;
  // The P&L amounts a transaction's lines carry into a new year, empty between transactions
  // (made once a slice, not for each transaction).
  CStringTable carry{kCarryKeyWidth, kCarryValueWidth};
  // The carries of the slice's transactions of earlier years, summed by the period each
  // begins at: carried into the later years once, as the slice ends (BV_POSTING_FAST_PATHS;
  // with the switch off each transaction's carry is carried at once).
  std::map<std::int16_t, std::unique_ptr<CStringTable>> carried;
  // The periods the lines of each period reach.
  CPeriodReach reach;
};

// What the skip rules read of a transaction that they pass on to be posted.
struct SGiven {
  std::uint16_t type = 0;
  std::int16_t period = 0;
};

// The message of a slice stopped by a record-layer failure (another user's lock).
extern const char* const kLockConflict;

// Counts a running posting slice (PostingDepth) while it lives.
struct StPostingDepth {
  StPostingDepth();
  ~StPostingDepth();
  StPostingDepth(const StPostingDepth&) = delete;
  StPostingDepth& operator=(const StPostingDepth&) = delete;
};

// Begins a slice: the shared variables refreshed, then the periods, settings, aging cycle
// and user it posts under, read once for its transactions.
void BeginSlice(SSlice& slice);

// Carries what the slice kept, once; the gathered ledgers are written first, since the
// carry reads and writes the stored P&L ledgers.
void CarryKept(SSlice& slice);

// Posts the slice's transaction, whose SequenceNumber is sequence; whether it was posted. A
// refusal is appended to the messages and leaves the transaction untouched. A transaction
// read from the selection is written back as posted; an unwritten one is left for the
// caller to write once, with its rows.
bool PostOne(SSlice& slice, std::int32_t sequence, const SGiven& given);

// Skip rules; true when the transaction at the cursor is to be passed over. given gets its
// Type and Period (posting changes neither) where the rules read them.
bool Skipped(SSlice& slice, std::uint32_t& held, std::uint32_t& locked, SGiven& given);

// The transaction at the selection's cursor read with its lock, then passed over by the
// skip rules (skipped) or posted; whether it was posted.
bool PostAtCursor(SSlice& slice, CSelection& selection, std::uint32_t& held, std::uint32_t& locked, bool& skipped);

}  // namespace posting_slice
