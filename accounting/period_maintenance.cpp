/*
 * Moves accounting periods between open, locked, closed and purged by shifting counters in one
 * shared period block, and deletes the old transactions a purge may remove. A state change first
 * tests whether it is allowed, then opens a session transaction, changes the counters and writes
 * the block back. The period boundaries follow from those counters, so they have to be read again
 * after a change. A local purge works in two passes: it first lists the sequence numbers to
 * remove, then deletes them with their allocations, while a server client asks the server to do
 * this. The counting and text functions tell the user beforehand what stands in the way or stays
 * behind.
 */
#include "accounting/period_maintenance.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/server_op_codes.h"
#include "platform/progress.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::int16_t kPeriodBlockArea = 2;
constexpr std::int16_t kPurgingProgressMessage = 69;  // "Purging..."
constexpr FourCharCode kPurgeLogKind = MakeFourCharCode("PURG");
// The top bit of an allocation's InvoiceID marks an overpayment, so such a value is not a plain
// sequence number and a search for one does not find it.
constexpr std::uint32_t kOverpaymentBit = 0x80000000u;
constexpr std::uint32_t kHasAttachmentFlag = 0x100000;
// Either bit is enough, as the test only asks whether the masked flags are non-zero.
constexpr std::uint32_t kBankingPaymentFlags = 0x40 | 0x80;
constexpr std::uint16_t kAccountInactiveFlag = 0x1;
// A country whose returns never stamp transactions: unreported ones may be purged.
constexpr int kCountryWithoutTaxStamps = 3;

std::string TypeOf(CRecord& transaction) { return posting_records::ShortText(transaction, TransactionFields::Type); }
bool TypeBegins(const std::string& type, const char* prefix) { return type.rfind(prefix, 0) == 0; }

// Selects the transactions of periods up to and including p (relation "at most").
std::int32_t SelectUpTo(CRecord& transactions, std::int16_t period) {
  // Works as a plain number comparison because periods are written as year and then period: 2412
  // is below 2501. A failed search counts as no transactions, so the callers' loops do nothing.
  CSelection* selection = transactions.Selection();
  if (selection->Search(kSearchNew, TransactionFields::Period, kRelationAtMost, std::intptr_t(period)) != noErr)
    return 0;
  return selection->Count();
}

// The codes of the bank accounts that statements reconcile (System BK, Flags bit 0x1 clear).
std::set<std::string> ReconciledBankCodes() {
  std::set<std::string> codes;
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  accounts->Selection()->SelectAll();
  for (std::int32_t i = 0; i < accounts->Selection()->Count(); ++i) {
    if (!accounts->LoadAt(i)) continue;
    const std::uint16_t system = RawField16(*accounts, AccountFields::System);
    // The two letters are held in one 16-bit value with the first in the high byte, so "BK" is
    // 0x424B.
    if (system != (std::uint16_t('B') << 8 | 'K')) continue;
    if (RawField16(*accounts, AccountFields::Flags) & kAccountInactiveFlag) continue;
    codes.insert(posting_records::ShortText(*accounts, AccountFields::Code));
  }
  return codes;
}

// The account part of an account-department code: the text before a "-" among its first
// eight characters, else empty.
std::string AccountPart(const std::string& concat) {
  const std::size_t dash = concat.find('-');
  // "1000-20" gives "1000". A code without a dash, or with its first dash at index 8 or later,
  // gives an empty string.
  return dash != std::string::npos && dash < 8 ? concat.substr(0, dash) : std::string();
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  std::string lower;
  // Only the ASCII letters A to Z are lowered, by their fixed distance of 32, so the result does
  // not depend on the locale.
  for (char c : a) lower += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  std::string other;
  for (const char* p = b; *p; ++p) other += char(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p);
  return lower == other;
}

// The tests run from cheap to dear: the type and flags settle most kinds at once, and only
// unflagged cash transactions and journals have their lines read. The bank codes are passed in so
// that a loop over many transactions builds them once.
bool IsPurgeableWithBanks(CRecord& transaction, const std::set<std::string>& banks) {
  const std::string type = TypeOf(transaction);
  // The prefix also matches "CII" and "DII", which PurgeableSequences has dropped before it calls
  // this.
  if (TypeBegins(type, "CI") || TypeBegins(type, "DI")) return true;
  const bool cash = TypeBegins(type, "CP") || TypeBegins(type, "CR");
  if (cash && (RawField32(transaction, TransactionFields::Flags) & kBankingPaymentFlags)) return true;
  if (!cash && !TypeBegins(type, "JN")) return false;
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  const std::int32_t sequence = std::int32_t(transaction.Selection()->CurrentSequenceNumber());
  if (lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) !=
      noErr)
    return true;
  const std::int16_t sortField = DetailFields::Sort;
  const std::uint32_t ascending = kDirectionAscending;
  // The loop stops at the first bank line it meets, so the lines need a fixed order for the answer
  // to be the same each time.
  lines->Selection()->VSortByField(1, &sortField, &ascending);
  for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i) {
    if (!lines->LoadAt(i)) continue;
    if (EqualsIgnoringCase(posting_records::ShortText(*lines, DetailFields::Dept), "~~DEL")) continue;
    if (!banks.count(AccountPart(posting_records::ShortText(*lines, DetailFields::Account)))) continue;
    // The first line on a reconciled bank account decides alone, and later bank lines are not
    // looked at. The value is compared as signed, so one with the top bit set counts as not yet on
    // a statement.
    return std::int32_t(RawField32(*lines, DetailFields::Statement)) > 0;
  }
  // No line touches a reconciled bank account, so there is no statement to wait for.
  return true;
}

void WritePeriodBlock() { ReferenceServices().WriteGlobalArea(kPeriodBlockArea); }

std::string PeriodAndYear(const CPeriods& periods, std::int16_t period) {
  Str255 name = {0};
  return PStrToString(periods.GetPeriodAndYearName(period, name));
}

// The sequence numbers of the transactions up to p that a purge removes, in selection order.
std::vector<std::int32_t> PurgeableSequences(std::int16_t period, const PurgeOptions& options) {
  const bool keepUnreported =
      options.taxReported && TaxDocumentSettings().CountryType() != kCountryWithoutTaxStamps;
  // The cash side of every overpayment allocation stays.
  std::set<std::int32_t> holdsOverpayment;
  OwnedRecord allocations = NewRecordOnSelection(kPaymentsTable);
  allocations->Selection()->SelectAll();
  for (std::int32_t i = 0; i < allocations->Selection()->Count(); ++i) {
    // Gathered in one pass before the transactions are read, so each of them costs a set lookup
    // and not a search of the payments.
    if (allocations->LoadAt(i) && !IsPurgeablePayment(*allocations))
      holdsOverpayment.insert(std::int32_t(RawField32(*allocations, PaymentsFields::CashTrans)));
  }
  const std::set<std::string> banks = ReconciledBankCodes();
  std::vector<std::int32_t> out;
  OwnedRecord transactions = NewRecordOnSelection(kTransactionTable);
  const std::int32_t count = SelectUpTo(*transactions, period);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!transactions->LoadAt(i)) continue;
    if (RawField16(*transactions, TransactionFields::Recurring) != 0) continue;
    const std::string type = TypeOf(*transactions);
    if (TypeBegins(type, "SO") || TypeBegins(type, "PO") || TypeBegins(type, "QU")) continue;
    // Compared whole and not by prefix, so other types that begin with "CI" or "DI" go on to the
    // tests below. CountPurgeHolds reports these two as incomplete invoices.
    if (type == "CII" || type == "DII") continue;
    // A TaxCycle of 0 means the transaction has not been through a tax return yet, the same test
    // by which CountPurgeHolds counts it as unreported.
    if (keepUnreported && RawField16(*transactions, TransactionFields::TaxCycle) == 0) continue;
    const std::int32_t sequence = std::int32_t(transactions->Selection()->CurrentSequenceNumber());
    if (holdsOverpayment.count(sequence)) continue;
    // Comes last because it is the one test here that may search and sort detail lines.
    if (!IsPurgeableWithBanks(*transactions, banks)) continue;
    out.push_back(sequence);
  }
  return out;
}

// Deletes the allocations that name the transaction on either side, except overpayments.
void DeleteAllocationsOf(std::int32_t sequence) {
  OwnedRecord allocations = NewRecordOnSelection(kPaymentsTable);
  CSelection* selection = allocations->Selection();
  selection->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(sequence));
  // Adds to the first result instead of replacing it, so the selection holds the allocations that
  // name the transaction as invoice or as cash side.
  selection->Search(kSearchAdd, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(sequence));
  // Runs backwards because a deletion shortens the selection and moves the later records down; the
  // indexes still to come stay valid.
  for (std::int32_t i = selection->Count() - 1; i >= 0; --i) {
    if (allocations->LoadAt(i) && IsPurgeablePayment(*allocations)) selection->DeleteRecord();
  }
}

}  // namespace

// Counts in one pass over everything up to the period. An unposted transaction of 2412 seen from
// 2501 adds to unpostedUpTo alone, while one of 2501 itself adds to all three counts.
PeriodTransactionCounts CountPeriodTransactions(std::int16_t period) {
  PeriodTransactionCounts counts;
  OwnedRecord transactions = NewRecordOnSelection(kTransactionTable);
  const std::int32_t count = SelectUpTo(*transactions, period);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!transactions->LoadAt(i)) continue;
    const bool unposted = posting_records::ShortText(*transactions, TransactionFields::Status) == "U";
    const bool inPeriod = std::int16_t(RawField16(*transactions, TransactionFields::Period)) == period;
    if (unposted) ++counts.unpostedUpTo;
    if (inPeriod) {
      ++counts.inPeriod;
      if (unposted) ++counts.unposted;
    }
  }
  return counts;
}

std::string PeriodTransactionsText(const PeriodTransactionCounts& counts) {
  char text[96];
  // The plural follows the total and not the unposted count: one unposted transaction reads "1
  // transaction (1 unposted)".
  const char* plural = counts.inPeriod == 1 ? "" : "s";
  if (counts.unposted > 0) {
    std::snprintf(text, sizeof text, "%d transaction%s (%d unposted)", int(counts.inPeriod), plural,
                  int(counts.unposted));
  } else {
    std::snprintf(text, sizeof text, "%d transaction%s", int(counts.inPeriod), plural);
  }
  return text;
}

std::string CantCloseText(const CPeriods& periods, std::int16_t period, const PeriodTransactionCounts& counts) {
  // An empty text does not mean the period can be closed: it also comes back for a period that is
  // not open and for the current one. CanClosePeriods gives that answer.
  if (!periods.IsOpenPeriod(period) || period == periods.Current() || counts.unpostedUpTo <= 0) return {};
  // Closing takes every open period up to the chosen one, so only the oldest open period stands
  // for a single period.
  if (period == periods.FirstOpenPeriod())
    return "The selected period cannot be closed because it contains unposted transactions.";
  return "The selected periods cannot be closed because one or more of them contain unposted transactions.";
}

bool CanClosePeriods(const CPeriods& periods, std::int16_t period, const PeriodTransactionCounts& counts) {
  // counts must have been taken for this same period, because unposted transactions in earlier
  // open periods block the closing too.
  return periods.IsOpenPeriod(period) && period != periods.Current() && counts.unpostedUpTo == 0;
}

bool CanLockPeriod(const CPeriods& periods, std::int16_t period) {
  return periods.IsOpenPeriod(period) && period != periods.Current();
}

bool CanPurgePeriods(const CPeriods& periods, std::int16_t period) {
  // Everything before the first open period qualifies, including periods purged before, so a purge
  // can be run again for transactions held back the first time. Zero and other values below 101
  // are refused.
  return period >= 101 && period < periods.FirstOpenPeriod();
}

bool CanReopenPeriod(const CPeriods& periods, std::int16_t period) {
  // Only the closed period right before the first open one qualifies: with 2501 the first open of
  // twelve-period years, that is 2412.
  return periods.Block().ClosedCount > 0 && period == periods.AddPeriods(periods.FirstOpenPeriod(), -1);
}

int PeriodsToClose(const CPeriods& periods, std::int16_t period) {
  // Both ends count: from a first open period 2412 to 2502 is a distance of 2, so 3 periods close.
  return periods.PeriodsBetween(periods.FirstOpenPeriod(), period) + 1;
}

std::string CloseQuestion(int count) {
  if (count == 1) return "Are you sure you want to close the selected period.";
  return "Are you sure you want to close the " + std::to_string(count) + " selected periods.";
}

int ClosePeriods(CPeriods& periods, std::int16_t period) {
  // Counts afresh instead of relying on figures shown to the user earlier, so a transaction
  // entered since then still blocks the closing. A refusal returns 0.
  if (!CanClosePeriods(periods, period, CountPeriodTransactions(period))) return 0;
  StSessionTransaction transaction(kTransPeriodChange);
  PeriodBlock& block = periods.Block();
  int closed = 0;
  // Closes one period per pass, oldest first. FirstOpenPeriod moves on as the counters change,
  // which is what ends the loop.
  while (period >= periods.FirstOpenPeriod()) {
    // Read before the counters change, since afterwards the same call names the next period.
    const std::int16_t oldest = periods.FirstOpenPeriod();
    --block.OpenCount;
    ++block.ClosedCount;
    // Locked periods are the oldest open ones, so the period being closed is a locked one whenever
    // any are. With 4 open and 1 locked, one pass leaves 3 open and none locked.
    if (block.LockedCount > 0) --block.LockedCount;
    const int index = periods.WindowIndex(oldest);
    // Dates are kept for a limited window of periods, and a period outside it closes without one.
    if (index >= 0 && index < kPeriodWindow) block.ClosedDates[std::size_t(index)] = DateToday();
    WritePeriodBlock();
    ++closed;
  }
  LogMessage("Closed %d period%s up to %s", closed, closed == 1 ? "" : "s", PeriodAndYear(periods, period).c_str());
  return closed;
}

bool IsPeriodLockedInBlock(const CPeriods& periods, std::int16_t period) {
  // The locked periods form one unbroken run from the first open period, so comparing with the
  // first unlocked one is enough.
  return periods.IsOpenPeriod(period) && period < periods.FirstUnlockedPeriod();
}

// Locks every open period up to the chosen one, or, when that one is locked already, unlocks it
// and those after it. This keeps the locked periods one run that a single count can describe.
bool ToggleLockPeriod(CPeriods& periods, std::int16_t period) {
  if (!CanLockPeriod(periods, period)) return false;
  StSessionTransaction transaction(kTransPeriodChange);
  PeriodBlock& block = periods.Block();
  const int locked = IsPeriodLockedInBlock(periods, period) ? 1 : 0;
  const std::int16_t last = periods.LastLockedPeriod();
  int count = block.LockedCount;
  if (last != 0) {
    // With 2412 the last locked (count 1), choosing 2502 gives 1 + 2 - 0 = 3 locked. Choosing 2501
    // next, with 2502 the last locked, gives 3 - 1 - 1 = 1, so only 2412 stays locked.
    count += periods.PeriodsBetween(last, period) - locked;
  } else {
    // With nothing locked there is no last period to measure from, so the distance runs from the
    // first open one: 2412 to 2501 gives 1 + 1 = 2.
    count += periods.PeriodsBetween(periods.FirstOpenPeriod(), period) + 1 - locked;
  }
  if (count < 0) count = 0;
  // Leaves at least one open period unlocked.
  if (count > block.OpenCount - 1) count = block.OpenCount - 1;
  block.LockedCount = std::uint8_t(count);
  WritePeriodBlock();
  LogMessage("%s periods: %d locked", locked ? "Unlocked" : "Locked", count);
  return true;
}

// Takes no period because only the newest closed one can come back: the border between closed and
// open moves back by one. Refused when nothing is closed or the most periods are open already.
bool ReopenNewestClosedPeriod(CPeriods& periods) {
  PeriodBlock& block = periods.Block();
  if (block.ClosedCount == 0 || block.OpenCount >= kMaxOpenPeriods) return false;
  StSessionTransaction transaction(kTransPeriodChange);
  --block.ClosedCount;
  ++block.OpenCount;
  WritePeriodBlock();
  return true;
}

// The counts overlap, as an incomplete invoice with a TaxCycle of 0 adds to both of the first two.
// They serve the question put to the user and do not decide what is purged.
PurgeHoldCounts CountPurgeHolds(std::int16_t period) {
  PurgeHoldCounts counts;
  OwnedRecord transactions = NewRecordOnSelection(kTransactionTable);
  const std::int32_t count = SelectUpTo(*transactions, period);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!transactions->LoadAt(i)) continue;
    const std::string type = TypeOf(*transactions);
    if (type == "CII" || type == "DII") ++counts.incompleteInvoices;
    if (RawField16(*transactions, TransactionFields::TaxCycle) == 0) ++counts.unreported;
  }
  const std::set<std::string> banks = ReconciledBankCodes();
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  CSelection* selection = lines->Selection();
  if (selection->Search(kSearchNew, DetailFields::Period, kRelationAtMost, std::intptr_t(period)) != noErr)
    return counts;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!lines->LoadAt(i)) continue;
    if (std::int32_t(RawField32(*lines, DetailFields::Statement)) > 0) continue;
    const std::string account = posting_records::ShortText(*lines, DetailFields::Account);
    const std::size_t dash = account.find('-');
    // Counts lines and not transactions, so one transaction with two such lines adds 2. This is
    // why the question says "up to".
    if (dash != std::string::npos && banks.count(account.substr(0, dash))) ++counts.unreconciledBankLines;
  }
  return counts;
}

// Each sentence starts with a carriage return, so the result can be put straight after a question.
// It is empty when nothing is held back.
std::string PurgeQuestionDetail(const PurgeHoldCounts& counts, bool taxReported, const std::string& taxName) {
  const std::string inOrPrior = "in or prior to the selected period ";
  std::string detail;
  char text[256];
  if (counts.incompleteInvoices > 0) {
    std::snprintf(text, sizeof text, "\rThere are %d incomplete invoices %sthat will not be purged.",
                  int(counts.incompleteInvoices), inOrPrior.c_str());
    detail += text;
  }
  if (counts.unreported > 0 && taxReported) {
    std::snprintf(text, sizeof text, "\rThere are %d transactions not processed for %s %sthat will not be purged.",
                  int(counts.unreported), taxName.c_str(),
                  counts.incompleteInvoices > 0 ? "" : inOrPrior.c_str());
    detail += text;
  }
  if (counts.unreconciledBankLines > 0) {
    const bool first = counts.incompleteInvoices == 0 && counts.unreported == 0;
    std::snprintf(text, sizeof text, "\rThere are up to %d unreconciled cash transactions %sthat will not be purged.",
                  int(counts.unreconciledBankLines), first ? inOrPrior.c_str() : "");
    detail += text;
  }
  return detail;
}

bool PurgePeriods(CPeriods& periods, std::int16_t period, const PurgeOptions& options) {
  if (!CanPurgePeriods(periods, period)) return false;
  StSessionTransaction transaction(kTransPeriodChange);
  PeriodBlock& block = periods.Block();
  // Moves the oldest closed periods out of the closed count up to the chosen one. For a period
  // purged before, the loop does nothing and the deletion below still runs.
  while (block.ClosedCount > 0 && periods.FirstClosedPeriod() <= period) {
    const std::int16_t oldest = periods.FirstClosedPeriod();
    --block.ClosedCount;
    const int index = periods.WindowIndex(oldest);
    if (index >= 0 && index < kPeriodWindow) block.PurgedDates[std::size_t(index)] = DateToday();
  }
  if (ReferenceServices().IsServerClient()) {
    StartProgress(kPurgingProgressMessage, 0, 0);
    if (gProgress) gProgress->mStoppable = true;
    ServerParams reply;
    const ServerParams request{{"period", std::to_string(period)}, {"timeout", "1"}};
    // The same request is repeated until the server answers a non-zero done, a request fails or
    // the user stops. A done that is not a number reads as 0 and leads to another request.
    while (ReferenceServices().ServerRequest(kServerOpPeriodMaintenance, request, &reply) &&
           std::atoi(reply["done"].c_str()) == 0 && !(gProgress && gProgress->mStop)) {
      StepProgress();
    }
    EndProgress();
  } else {
    PurgeClosedTransactions(period, options);
  }
  WritePeriodBlock();
  const std::string name = PeriodAndYear(periods, period);
  Str255 info1 = {0};
  // The log entry takes the period's name only when it is shorter than 16 characters. Otherwise
  // the length byte stays 0 and the entry is written without it.
  if (name.size() < 16) StringToPStr(name, info1);
  CLog log;
  log.AddEntry(kPurgeLogKind, info1[0] ? info1 : nullptr);
  LogMessage("Purged transactions up to %s", name.c_str());
  return true;
}

bool PurgeClosedTransactions(std::int16_t period, const PurgeOptions& options) {
  // The list is complete before the first deletion, so deleting cannot disturb the selection it
  // comes from and the progress bar knows its total.
  const std::vector<std::int32_t> sequences = PurgeableSequences(period, options);
  StartProgress(kPurgingProgressMessage, std::int32_t(sequences.size()), 0);
  if (gProgress) gProgress->mStoppable = true;
  bool completed = true;
  for (std::int32_t sequence : sequences) {
    // Looked at between transactions only, so a stop does not leave one with its allocations
    // deleted but its own record still there. What was deleted before the stop stays deleted, and
    // the result is false.
    if (gProgress && gProgress->mStop) {
      completed = false;
      break;
    }
    DeleteAllocationsOf(sequence);
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    CSelection* selection = transaction->Selection();
    if (selection->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) ==
            noErr &&
        transaction->LoadAt(0)) {
      // Attachments go while their transaction still exists, and only when the caller has supplied
      // a way to delete them.
      if ((RawField32(*transaction, TransactionFields::Flags) & kHasAttachmentFlag) && options.deleteAttachments)
        options.deleteAttachments(sequence);
      selection->DeleteRecord();
    }
    StepProgress();
  }
  EndProgress();
  return completed;
}

// Reads the whole account table on each call to collect the bank codes, so a loop over many
// transactions should use IsPurgeableWithBanks with one set.
bool IsPurgeableTransaction(CRecord& transaction) { return IsPurgeableWithBanks(transaction, ReconciledBankCodes()); }

bool IsPurgeablePayment(CRecord& allocation) {
  // PurgeableSequences uses the same test to keep the cash side of an overpayment, so the
  // allocation and its transaction stay together.
  return (RawField32(allocation, PaymentsFields::InvoiceID) & kOverpaymentBit) == 0;
}
