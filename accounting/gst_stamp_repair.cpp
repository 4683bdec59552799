/*
 * Takes back GST cycle stamps written by a faulty range of versions, working from the log to the
 * records. FixBrokenVH7GST() stops at an earlier marker, dates the first faulty version from the
 * log, gathers the cycles finalised after it with their times and bases, and hands them to
 * CRepair, whose Run() rewrites stamps on transactions and payment allocations and returns the
 * number of writes. The log has to be read newest first: the oldest faulty cycle is the last one
 * met, and the list of times is indexed by cycle number.
 */
#include "accounting/gst_stamp_repair.h"

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "foundation/version.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr FourCharCode kVersionEntry = MakeFourCharCode("aver");
constexpr FourCharCode kFinalisedEntry = MakeFourCharCode("gstf");
constexpr FourCharCode kRepairedMarker = MakeFourCharCode("fx7g");
constexpr FourCharCode kNothingMarker = MakeFourCharCode("ok7g");
// Versions strictly between these two wrote faulty stamps.
constexpr char kFirstGoodBefore[] = "7.0b88";
// Both comparisons are strict, so a version equal to either bound counts as good; 7.0.3 falls
// between them.
constexpr char kFirstGoodAfter[] = "7.0.7b3";

// A log entry as the repair reads it.
struct SEntry {
  // The meaning depends on the kind: info3 holds the version in a version entry, while a
  // finalisation entry has the cycle number in info1 and the bases in info2.
  std::string info1, info2, info3;
  std::uint32_t modified = 0;
  std::uint32_t sequence = 0;
};

// The entries of a kind, newest (highest SequenceNumber) first.
std::vector<SEntry> Entries(FourCharCode kind) {
  std::vector<SEntry> out;
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  CSelection& selection = *log->Selection();
  // A failed search gives the same empty list as a kind without entries.
  if (selection.Search(kSearchNew, LogFields::Description, kRelationEqual, std::intptr_t(kind)) != noErr) return out;
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    if (!log->LoadAt(i)) continue;
    out.push_back({TextOf(*log, LogFields::Info1), TextOf(*log, LogFields::Info2), TextOf(*log, LogFields::Info3),
                   selection.CurrentModifiedTime(), selection.CurrentSequenceNumber()});
  }
  // FixBrokenVH7GST() keeps the last match it meets as the oldest, so the order is fixed here and
  // not left to the search.
  std::sort(out.begin(), out.end(), [](const SEntry& a, const SEntry& b) { return a.sequence > b.sequence; });
  return out;
}

void WriteMarker(FourCharCode kind) {
  CLog log;
  log.AddEntry(kind);
}

// A transaction as the repair changes it.
struct STrans {
  std::uint32_t sequence = 0;
  std::string type, ourRef;
  // 0 is no stamp; a negative number is a cycle with its sign turned, which InvoiceBasis() sets or
  // undoes.
  std::int16_t cycle = 0;
  std::uint32_t posted = 0;
};

// One repair run over the cycles from firstCycle on. Each side, income and expenses, is treated by
// the rules of its own basis, and every change goes through SetShort(), which does the locking,
// logging and counting.
class CRepair {
 public:
  CRepair(std::int16_t firstCycle, std::vector<std::uint32_t> times, bool incomePayments, bool expensesPayments)
      : mFirst(firstCycle), mTimes(std::move(times)), mIncomePayments(incomePayments),
        mExpensesPayments(expensesPayments) {}

  int Run() {
    // With one side on each basis both methods run, and each skips the side that is not its own.
    if (mIncomePayments || mExpensesPayments) PaymentsBasis();
    if (!(mIncomePayments && mExpensesPayments)) InvoiceBasis();
    return mChanged;
  }

 private:
  // The posted transactions whose Type matches pattern ('@' any rest).
  std::vector<STrans> Posted(const std::string& pattern) {
    // The list is complete before a caller starts changing stamps, so the writes cannot disturb
    // the selection being walked.
    std::vector<STrans> out;
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    CSelection& selection = *trans->Selection();
    Str255 value, posted;
    StringToPStr(pattern, value);
    StringToPStr("P", posted);
    // Without the flag the type must match exactly: "CRD" finds that type alone, "CR@" finds CR
    // and CRD alike.
    const std::int16_t flags = pattern.ends_with('@') ? kSearchPatternFlag : 0;
    if (selection.Search(std::int16_t(kSearchNew | flags), TransactionFields::Type, kRelationEqual,
                         std::intptr_t(value)) != noErr ||
        selection.Search(kSearchNarrow, TransactionFields::Status, kRelationEqual, std::intptr_t(posted)) != noErr)
      return out;
    for (std::int32_t i = 0; i < selection.Count(); ++i) {
      if (!trans->LoadAt(i)) continue;
      out.push_back({selection.CurrentSequenceNumber(), TextOf(*trans, TransactionFields::Type),
                     TextOf(*trans, TransactionFields::OurRef),
                     RawValue<std::int16_t>(*trans, TransactionFields::TaxCycle),
                     RawValue<std::uint32_t>(*trans, TransactionFields::TimePosted)});
      // InvoiceBasis() needs the gross amount later, so it is kept here by sequence number instead
      // of loading the record again.
      mGross[out.back().sequence] = trans->GetNumber(TransactionFields::Gross);
    }
    return out;
  }

  // Rewrites one record's 16-bit field under a write lock; logs identifiers, not contents.
  void SetShort(std::int16_t table, std::uint32_t sequence, std::int16_t field, std::int16_t value, const char* what,
                const std::string& reference) {
    OwnedRecord record = NewRecordOnSelection(table);
    // Field 1 is the sequence number in both tables written here. Unless exactly one record has
    // it, nothing is written or counted.
    if (record->Selection()->Search(kSearchNew, 1, kRelationEqual, std::intptr_t(sequence)) != noErr ||
        record->Selection()->Count() != 1)
      return;
    record->Selection()->SetCursor(0);
    record->ReadWithLock();
    // The cast keeps the bits, so a stamp of -4 is stored as 65532 and reads back as -4 through a
    // signed 16-bit field.
    SetField16(*record, field, std::uint16_t(value));
    record->Write();
    record->Selection()->UnlockCurrentRecord();
    if (reference.empty())
      LogMessage("%s #%u -> %d", what, unsigned(sequence), int(value));
    else
      LogMessage("%s %s (#%u) -> %d", what, reference.c_str(), unsigned(sequence), int(value));
    ++mChanged;
  }
  void SetTransCycle(const STrans& t, std::int16_t value, const char* what) {
    SetShort(kTransactionTable, t.sequence, TransactionFields::TaxCycle, value, what, t.ourRef);
  }

  // Returns -1 when the transaction is not found and then leaves posted alone, so a caller testing
  // for 0 passes over missing transactions too.
  std::int16_t TransCycle(std::uint32_t sequence, std::uint32_t* posted) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    if (trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                   std::intptr_t(sequence)) != noErr ||
        !trans->LoadAt(0))
      return -1;
    if (posted) *posted = RawValue<std::uint32_t>(*trans, TransactionFields::TimePosted);
    return RawValue<std::int16_t>(*trans, TransactionFields::TaxCycle);
  }

  // An allocation of cycle whose settling transaction was posted at postedAt: cleared
  // unless that was before its cycle's faulty finalisation. True when cleared.
  bool ClearAllocation(std::uint32_t sequence, std::int16_t cycle, std::uint32_t postedAt) {
    // The times run newest first and the faulty cycles are taken as consecutive. With mFirst 4 and
    // three times, for cycles 6, 5 and 4, cycle 6 gives 3 + 4 - 6 - 1 = 0 and cycle 4 gives 2;
    // cycle 3 gives 3 and is out of range.
    const int i = int(mTimes.size()) + mFirst - cycle - 1;
    if (i < 0 || i >= int(mTimes.size())) {
      LogMessage("[ERROR] cycle %d out of range", int(cycle));
      return false;
    }
    // A settlement posted in the very second of the finalisation is not earlier, so its allocation
    // is cleared.
    if (postedAt < mTimes[std::size_t(i)]) {
      LogMessage("SKIPPING clearing GST cycle on PayRec #%u", unsigned(sequence));
      return false;
    }
    SetShort(kPaymentsTable, sequence, PaymentsFields::GSTCycle, 0, "clearing GST cycle on PayRec", "");
    return true;
  }

  struct SAllocation {
    std::uint32_t sequence;
    // Signed, so that zero or a negative number can be tested for as no usable link.
    std::int32_t invoice, cash;
    std::int16_t cycle;
  };
  std::vector<SAllocation> Allocations(std::int16_t field, std::int16_t relation, std::intptr_t value) {
    std::vector<SAllocation> out;
    OwnedRecord payments = NewRecordOnSelection(kPaymentsTable);
    if (payments->Selection()->Search(kSearchNew, field, relation, value) != noErr) return out;
    for (std::int32_t i = 0; i < payments->Selection()->Count(); ++i) {
      if (!payments->LoadAt(i)) continue;
      out.push_back({payments->Selection()->CurrentSequenceNumber(),
                     RawValue<std::int32_t>(*payments, PaymentsFields::InvoiceID),
                     RawValue<std::int32_t>(*payments, PaymentsFields::CashTrans),
                     RawValue<std::int16_t>(*payments, PaymentsFields::GSTCycle)});
    }
    return out;
  }

  // The order of the passes matters. The second looks for allocations whose settling transaction
  // has stamp 0, and the third sets such stamps to 0. Run the other way round, the second would
  // also clear allocations that the third had kept because they carry the same cycle as their
  // receipt.
  void PaymentsBasis() {
    // Unpaid invoices of the payments-basis sides.
    for (const char* type : {mExpensesPayments ? "CII" : "", mIncomePayments ? "DII" : ""}) {
      if (!*type) continue;
      for (const STrans& t : Posted(type))
        if (t.cycle >= mFirst) SetTransCycle(t, 0, "clearing GST cycle on Trans");
    }
    // Allocations of the faulty cycles whose settling transaction is not stamped.
    for (const SAllocation& a : Allocations(PaymentsFields::GSTCycle, kRelationAtLeast, mFirst)) {
      std::uint32_t posted = 0;
      // Only a stamp of exactly 0 goes on; the call also fills posted, which ClearAllocation()
      // compares with the finalisation time.
      if (a.cash <= 0 || TransCycle(std::uint32_t(a.cash), &posted) != 0) continue;
      ClearAllocation(a.sequence, a.cycle, posted);
    }
    // Receipts and payments of the faulty cycles whose allocations were reported earlier.
    for (const char* type : {mIncomePayments ? "CRD" : "", mExpensesPayments ? "CPC" : ""}) {
      if (!*type) continue;
      for (const STrans& t : Posted(type)) {
        if (t.cycle < mFirst) continue;
        bool cleared = false;
        for (const SAllocation& a :
             Allocations(PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(std::int32_t(t.sequence)))) {
          // Only allocations with a lower cycle than the receipt count: for a receipt stamped 5,
          // one of cycle 4 is looked at and one of cycle 5 is left.
          if (a.invoice <= 0 || a.cycle >= t.cycle) continue;
          if (a.cycle == 0) {
            SetShort(kPaymentsTable, a.sequence, PaymentsFields::GSTCycle, 0, "clearing GST cycle on PayRec", "");
            cleared = true;
          } else {
            // May refuse, by time or range; the receipt keeps its stamp unless at least one of its
            // allocations was cleared.
            cleared |= ClearAllocation(a.sequence, a.cycle, t.posted);
          }
        }
        if (cleared) SetTransCycle(t, 0, "clearing GST cycle on Trans");
      }
    }
  }

  // Turns signs and keeps the cycle number. With mFirst 4, a receipt stamped -4 becomes 4 and one
  // stamped -3 is left alone, as it belongs to an earlier cycle.
  void InvoiceBasis() {
    struct SSide {
      bool invoiceBasis;
      const char* cash;
      const char* invoices;
    };
    for (const SSide& side : {SSide{!mIncomePayments, "CR@", "DI@"}, SSide{!mExpensesPayments, "CP@", "CI@"}}) {
      if (!side.invoiceBasis) continue;
      for (const STrans& t : Posted(side.cash))
        if (t.cycle <= -mFirst) SetTransCycle(t, std::int16_t(-t.cycle), "reversing GST cycle on Trans");
      // Only invoices whose gross is zero are turned, from 4 to -4 for instance. The Posted() call
      // of this loop has already filled mGross for each of them.
      for (const STrans& t : Posted(side.invoices))
        if (t.cycle >= mFirst && IsZeroAmount(mGross[t.sequence]))
          SetTransCycle(t, std::int16_t(-t.cycle), "reversing GST cycle on Trans");
    }
  }

  // The oldest faulty cycle; stamps of lower cycles are left as they are.
  std::int16_t mFirst;
  std::vector<std::uint32_t> mTimes;  // finalisation times of the faulty cycles, newest first
  bool mIncomePayments, mExpensesPayments;
  // Counts writes, not distinct records; it decides which marker is written.
  int mChanged = 0;
  std::map<std::uint32_t, double> mGross;
};

}  // namespace

void FixBrokenVH7GST() {
  if (!Entries(kRepairedMarker).empty() || !Entries(kNothingMarker).empty()) return;
  const std::vector<SEntry> versions = Entries(kVersionEntry);
  if (versions.empty()) return WriteMarker(kNothingMarker);
  std::uint32_t t0 = 0;
  // Each older match overwrites t0, which ends as the time of the earliest faulty entry. For
  // 6.5.2, 7.0.3, 7.0.8 the walk passes 7.0.8, takes 7.0.3 and stops at 6.5.2.
  for (const SEntry& entry : versions) {
    if (CompareVersions(entry.info3, kFirstGoodBefore) > 0 && CompareVersions(entry.info3, kFirstGoodAfter) < 0) {
      t0 = entry.modified;
    } else if (!entry.info3.empty() && entry.info3[0] < '7') {
      break;
    }
  }
  const std::vector<SEntry> finalised = Entries(kFinalisedEntry);
  if (t0 == 0 || finalised.empty()) {
    LogMessage("no GST finalised with bad versions");
    return WriteMarker(kNothingMarker);
  }
  bool incomePayments = true, expensesPayments = true;
  bool haveFirst = false, firstIncome = true, firstExpenses = true;
  std::vector<std::uint32_t> times;
  std::int16_t first = 0;
  for (const SEntry& entry : finalised) {
    // The letters at positions 1 and 3 give the income and expenses bases: "iIeP,1" puts income on
    // the invoice basis and leaves expenses on payments.
    if (entry.info2.size() > 1 && entry.info2[1] == 'I') incomePayments = false;
    if (entry.info2.size() > 3 && entry.info2[3] == 'I') expensesPayments = false;
    // Log times are whole seconds, and a finalisation in the same second as t0 is not counted as
    // faulty.
    if (entry.modified <= t0) continue;
    // Overwritten by each older entry, so the loop leaves the oldest faulty cycle here.
    first = std::int16_t(std::lround(std::strtod(entry.info1.c_str(), nullptr)));
    LogMessage("found cycle %d finalised with buggy v7", int(first));
    times.push_back(entry.modified);
    if (!haveFirst) {
      haveFirst = true;
      firstIncome = incomePayments;
      firstExpenses = expensesPayments;
    } else if (firstIncome != incomePayments || firstExpenses != expensesPayments) {
      LogMessage("[ERROR] Basis changed during period needing repair: Scenario not implemented");
      return;
    }
  }
  if (times.empty()) {
    LogMessage("no GST finalised with bad versions");
    return WriteMarker(kNothingMarker);
  }
  LogMessage("need to repair gst cycles from cycle %d", int(first));
  // Opened before the first change and still in scope when the marker is written, so stamps and
  // marker belong to the same transaction.
  StSessionTransaction transaction(kTransSpecialOperation);
  const int changed = CRepair(first, times, firstIncome, firstExpenses).Run();
  WriteMarker(changed ? kRepairedMarker : kNothingMarker);
  if (changed)
    LogMessage("VH GST: fixed %d records", changed);
  else
    LogMessage("VH GST: no repairs necessary");
}
