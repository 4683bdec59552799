/*
 * Carries the amounts of a posted transaction to the names it concerns, as changes to a
 * receivables aging column or to the creditor balance. PostNameEffects takes either the
 * head-office path, where allocation rows spread the amount over the names of the paid invoices,
 * or the ordinary path on the transaction's own name. Both first gather a list of changes and then
 * hand it to ApplyChanges, which locks and updates one name at a time. Sale dates are written at
 * once, or collected by the caller and written later by NoteSales. A CAllocationRows kept between
 * calls saves making records and searching for rows that cannot exist.
 */
#include "accounting/name_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using namespace posting_records;

// Two bits: either one alone is enough to skip the name effects.
constexpr std::uint32_t kSkipNameEffects = 0xC0;
constexpr std::uint32_t kHeadOfficeByCreditor = 0x8;
// Tested before kHeadOfficeByCreditor, so this one decides when both are set.
constexpr std::uint32_t kHeadOfficeByInvoiceSign = 0x10;
// Read from the flags of the paid invoice, not from those of the transaction being posted.
constexpr std::uint32_t kInvoiceCredit = 0x80000000u;
// Sums of doubles rarely cancel exactly, so a remainder of 0.004 passes as zero while 0.005 is
// refused.
constexpr double kConsistencyLimit = 0.005;

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetShortFieldText(field, text, 255);
  return PStrToString(text);
}

// One change to a name: to the aging column of cycle, or to the creditor balance.
struct SNameChange {
  std::string name;
  bool creditor = false;
  // Used only when creditor is false; creditor changes carry 0 here.
  std::int16_t cycle = 0;
  double amount = 0;
};

// The allocation rows (InvoiceID, Amount) of a receipt or payment.
struct SAllocation {
  std::int32_t invoice = 0;
  double amount = 0;
};

// unwritten: cashTrans is the new number of a transaction not yet written.
std::vector<SAllocation> AllocationsOf(std::int32_t cashTrans, CAllocationRows* kept, bool unwritten) {
  std::vector<SAllocation> rows;
  // NoneFrom searches on the same kept record, so it has to run before the search below sets the
  // selection that is walked.
  if (kept && unwritten && kept->NoneFrom(cashTrans)) return rows;
  OwnedRecord made;
  if (!kept) made = NewRecordOnSelection(kPaymentsTable);
  CRecord* row = kept ? &kept->Record() : made.get();
  CSelection* found = row->Selection();
  // A failed search gives the same empty result as a transaction without allocations.
  if (found->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(cashTrans)) != noErr) return rows;
  for (found->GoToFirst(); !found->EndSelection(); found->NextRecord()) {
    if (row->ReadCurrent() != noErr) continue;
    rows.push_back({RawValue<std::int32_t>(*row, PaymentsFields::InvoiceID), row->GetNumber(PaymentsFields::Amount)});
  }
  return rows;
}

// What a paid invoice tells: its aging cycle, name and flags.
struct SInvoice {
  bool found = false;
  std::int16_t aging = 0;
  std::string name;
  std::uint32_t flags = 0;
};

// Without a match, or for a sequence of 0 or less, the result keeps its defaults: not found, cycle
// 0, empty name, no flags.
SInvoice InvoiceOf(std::int32_t sequence) {
  SInvoice invoice;
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  if (sequence <= 0 || !FindFirst(*record, TransactionFields::SequenceNumber, std::intptr_t(sequence))) return invoice;
  invoice.found = true;
  invoice.aging = RawValue<std::int16_t>(*record, TransactionFields::Aging);
  invoice.name = Text(*record, TransactionFields::NameCode);
  invoice.flags = RawValue<std::uint32_t>(*record, TransactionFields::Flags);
  return invoice;
}

// Reads each named name locked, applies its change and writes the maintained fields back.
void ApplyChanges(const std::vector<SNameChange>& changes) {
  OwnedRecord record;  // made for the first change that moves an amount
  for (const SNameChange& change : changes) {
    if (change.amount == 0) continue;
    if (!record) record = NewRecordOnSelection(kNameTable);
    Str255 code;
    CToPStr(change.name.c_str(), code, 255);
    if (!FindFirst(*record, NameFields::Code, std::intptr_t(code))) {
      LogMessage("[ERROR] name %s of a posted transaction not found", change.name.c_str());
      continue;
    }
    // The balance is read again under the lock, so the amount is added to what is stored now and
    // not to what the search saw.
    record->ReadLocked();
    auto& name = static_cast<CName&>(*record);
    if (change.creditor) {
      name.AddToCreditorBalance(change.amount);
    } else {
      name.AddToAgingBalance(change.amount, change.cycle);
    }
    record->Unlock();
  }
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The changes of a head-office receipt or payment; totals take each row's counterpart.
std::vector<SNameChange> HeadOfficeChanges(const std::string& headOffice, std::uint32_t flags, std::int32_t sequence,
                                           const std::string& type, std::int32_t cancelSequence, std::int16_t current,
                                           SControlTotals& totals, CAllocationRows* payments, bool unwritten) {
  // A reversal reads the allocation rows of the cancelled transaction and turns their sign. A
  // receipt with receivables of -150 and rows of 100 and 50 changes the names by -100 and -50, and
  // the total ends at 0; its reversal starts at 150, changes them by 100 and 50, and also ends at
  // 0.
  const bool reversal = cancelSequence >= 1;
  const double s = reversal ? -1 : 1;
  const std::int32_t cashTrans = reversal ? cancelSequence : sequence;
  std::vector<SNameChange> changes;
  // The shortcut for unwritten numbers holds only for the transaction's own number; the rows of a
  // cancelled one must be searched for.
  for (const SAllocation& row : AllocationsOf(cashTrans, payments, unwritten && cashTrans == sequence)) {
    const double a = row.amount;
    if (row.invoice < 0 || (row.invoice == 0 && reversal)) {
      // An amount kept on the head office itself.
      changes.push_back({headOffice, false, current, -(s * a)});
      totals.receivables += s * a;
      continue;
    }
    const SInvoice invoice = InvoiceOf(row.invoice);
    if (flags & kHeadOfficeByInvoiceSign) {
      if (reversal) {
        changes.push_back({invoice.name, false, invoice.aging, a});
        totals.receivables -= a;
      } else {
        // The sign follows the invoice: a row of 80 adds 80 to the name of a plain invoice and
        // takes 80 from that of a credit, with the total moving the opposite way.
        const double amount = (invoice.flags & kInvoiceCredit) ? -a : a;
        changes.push_back({invoice.name, false, invoice.aging, amount});
        totals.receivables -= amount;
      }
    } else if ((flags & kHeadOfficeByCreditor) || StartsWith(type, "CP")) {
      // A row of 40 on a payment lowers the creditor balance by 40 and raises the payables total
      // by 40, so payables of -40 come out at 0.
      changes.push_back({invoice.name, true, 0, -(s * a)});
      totals.payables += s * a;
    } else {
      changes.push_back({invoice.name, false, invoice.aging, -(s * a)});
      totals.receivables += s * a;
    }
  }
  return changes;
}

// The changes of any other transaction on its own name; a change of no amount, which moves
// nothing, is left out.
std::vector<SNameChange> OrdinaryChanges(const std::string& name, std::int32_t sequence, const std::string& type,
                                         std::int16_t current, SControlTotals totals, CAllocationRows* payments,
                                         bool unwritten) {
  std::vector<SNameChange> changes;
  double receivables = totals.receivables;
  std::int16_t cycle = current;
  if (StartsWith(type, "CP")) {
    const std::vector<SAllocation> rows = AllocationsOf(sequence, payments, unwritten);
    if (!rows.empty()) {
      // The first allocation alone picks the cycle for the whole receivables amount; if its
      // invoice is not found, the current cycle stays.
      const SInvoice invoice = InvoiceOf(rows.front().invoice);
      if (invoice.found) cycle = invoice.aging;
    }
  } else if (StartsWith(type, "CR")) {
    for (const SAllocation& row : AllocationsOf(sequence, payments, unwritten)) {
      changes.push_back({name, false, InvoiceOf(row.invoice).aging, -row.amount});
      // What is taken from the invoices' cycles is added back here, so only the unallocated rest
      // goes to the current cycle. Receivables of -100 with rows of 60 and 30 give changes of -60,
      // -30 and a last one of -10, which together are still -100.
      receivables += row.amount;
    }
  }
  if (receivables != 0) changes.push_back({name, false, cycle, receivables});
  if (totals.payables != 0) changes.push_back({name, true, 0, totals.payables});
  return changes;
}

// DateOfLastSale of the name becomes the later of itself and date.
void NoteSale(const std::string& code, std::uint32_t date) {
  OwnedRecord record = NewRecordOnSelection(kNameTable);
  Str255 key;
  CToPStr(code.c_str(), key, 255);
  if (!FindFirst(*record, NameFields::Code, std::intptr_t(key))) return;
  record->ReadLocked();
  // Compared after the locked read, so a later date stored in the meantime is not overwritten by
  // an older one.
  if (RawValue<std::uint32_t>(*record, NameFields::DateOfLastSale) >= date) {
    // Nothing to write: a sale older than the last one leaves the name as it is.
    record->EndLock();
    return;
  }
  record->SetField(NameFields::DateOfLastSale, &date);
  record->Unlock();
}

}  // namespace

CAllocationRows::CAllocationRows() = default;
CAllocationRows::~CAllocationRows() = default;

// Made at first use and then shared by AllocationsOf and NoneFrom; each search replaces the
// selection the previous one left.
CRecord& CAllocationRows::Record() {
  if (!mRecord) mRecord = NewRecordOnSelection(kPaymentsTable);
  return *mRecord;
}

// True promises that no allocation row has this number or a higher one; false only means that the
// caller must search. The answer is kept while the change count of the payments table stands
// still. After a search from 500 finds nothing, 510 is answered at once, but 480 needs a new
// search.
bool CAllocationRows::NoneFrom(std::int32_t cashTrans) {
  const std::uint32_t changes = GetFileChangeCount(kPaymentsTable);
  if (changes == mChanges) {
    if (mNoneFrom >= 0 && cashTrans >= mNoneFrom) return true;
    // Rows found from a lower number may not reach this one, but false is still a valid answer and
    // saves repeating this search for each transaction.
    if (mRowsFound) return false;
  }
  mChanges = changes;
  mNoneFrom = -1;
  mRowsFound = false;
  CSelection* found = Record().Selection();
  if (found->Search(kSearchNew, PaymentsFields::CashTrans, kRelationAtLeast, std::intptr_t(cashTrans)) != noErr) {
    // After a failed search nothing is known, so it counts as rows found and the caller does its
    // own search.
    mRowsFound = true;
    return false;
  }
  mRowsFound = found->Count() != 0;
  if (!mRowsFound) mNoneFrom = cashTrans;
  return !mRowsFound;
}

bool PostNameEffects(CRecord& transaction, std::int32_t sequence, std::int32_t cancelSequence, SControlTotals totals,
                     NameSales* sales, CAllocationRows* payments, bool unwritten) {
  const std::string name = Text(transaction, TransactionFields::NameCode);
  const std::uint32_t flags = RawValue<std::uint32_t>(transaction, TransactionFields::Flags);
  // Tested before the type and the aging cycle are fetched, so a transaction without name effects
  // costs no more than these two fields.
  if (name.empty() || (flags & kSkipNameEffects)) return true;
  const std::string type = Text(transaction, TransactionFields::Type);
  return PostNameEffects(transaction, {name, type, NameServices().AgingCycle()}, sequence, cancelSequence, totals,
                         sales, payments, unwritten);
}

bool PostNameEffects(CRecord& transaction, const SNamePosting& read, std::int32_t sequence,
                     std::int32_t cancelSequence, SControlTotals totals, NameSales* sales, CAllocationRows* payments,
                     bool unwritten) {
  const std::string& name = read.name;
  const std::uint32_t flags = RawValue<std::uint32_t>(transaction, TransactionFields::Flags);
  // Repeated because callers can enter here directly; name.back() below also needs a name that is
  // not empty.
  if (name.empty() || (flags & kSkipNameEffects)) return true;
  const std::string& type = read.type;
  const std::int16_t current = read.agingCycle;
  // The name must end in a full stop and the type must have exactly three characters: "ABC." with
  // "CRA" is head office, while "ABC." with "CR" takes the ordinary path.
  const bool headOffice = name.back() == '.' && type.size() == 3 && (StartsWith(type, "CP") || StartsWith(type, "CR"));
  if (headOffice) {
    // A copy that the allocation rows count down towards zero. Receivables of -150 against a
    // single row of 100 leave -50, and the transaction is refused.
    SControlTotals left = totals;
    const std::vector<SNameChange> changes =
        HeadOfficeChanges(name, flags, sequence, type, cancelSequence, current, left, payments, unwritten);
    // Checked before any name changes, so a refused transaction leaves the names as they were.
    if (std::fabs(left.receivables) >= kConsistencyLimit || std::fabs(left.payables) >= kConsistencyLimit) {
      LogMessage("[ERROR] HO Dr/Cr Inconsistent [Posting]");
      return false;
    }
    ApplyChanges(changes);
  } else {
    ApplyChanges(OrdinaryChanges(name, sequence, type, current, totals, payments, unwritten));
    if (type == "DI" || type == "CR") {
      const std::uint32_t date = RawValue<std::uint32_t>(transaction, TransactionFields::TransDate);
      if (sales) {
        // A name not yet in the map starts at 0, so its first date is taken; later ones count only
        // if they are newer.
        std::uint32_t& latest = (*sales)[name];
        latest = std::max(latest, date);
      } else {
        NoteSale(name, date);
      }
    }
  }
  // Sets the field on the record in memory only; writing the transaction is left to the caller.
  // Skipped and refused transactions return earlier and keep their old value.
  transaction.SetField(TransactionFields::Aging, &current);
  return true;
}

// A caller that passes sales to PostNameEffects must call this afterwards, or the collected dates
// never reach the names. Each name is then locked once, however many sales it had.
void NoteSales(const NameSales& sales) {
  for (const auto& [name, date] : sales) NoteSale(name, date);
}
