// Period maintenance: what moves periods through their life after they are opened - Close
// (no more posting, ever), Lock and Unlock (no posting unless exempt), ReOpen of the newest
// closed period, and Purge, which removes the transactions of closed periods and keeps every
// ledger balance (balances live in the ledgers, not in the transactions). Each change
// rewrites the period block (global area 2) at once. The period management window and the
// shell's "period" command are the callers; they hold the document's exclusive access and
// check the period-management privilege first. Main thread, local document.
//
// Purge keeps, whatever their period: recurring transactions, orders and quotes, incomplete
// invoices (CII, DII), transactions not yet in a tax return (when the document reports tax),
// the cash side of an overpayment allocation, and transactions IsPurgeableTransaction
// refuses (a journal or payment whose bank line is not on a bank statement).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CPeriods;
class CRecord;

// The transaction counts the window shows for period p.
struct PeriodTransactionCounts {
  std::int32_t inPeriod = 0;       // transactions of period p
  std::int32_t unposted = 0;       // of them, Status "U"
  std::int32_t unpostedUpTo = 0;   // unposted transactions of periods up to and including p
};
PeriodTransactionCounts CountPeriodTransactions(std::int16_t period);

// "%d transaction%s (%d unposted)" when some are unposted, else "%d transaction%s".
std::string PeriodTransactionsText(const PeriodTransactionCounts& counts);

// Why p cannot be closed (the window's T_CANTCLOSE): empty when it can, or when p is not an
// open period other than the current one.
std::string CantCloseText(const CPeriods& periods, std::int16_t period, const PeriodTransactionCounts& counts);

// Whether the change is allowed on period p now (the window enables its button by these).
bool CanClosePeriods(const CPeriods& periods, std::int16_t period, const PeriodTransactionCounts& counts);
bool CanLockPeriod(const CPeriods& periods, std::int16_t period);
bool CanPurgePeriods(const CPeriods& periods, std::int16_t period);
bool CanReopenPeriod(const CPeriods& periods, std::int16_t period);

// The number of periods Close would close: from the first open one up to p.
int PeriodsToClose(const CPeriods& periods, std::int16_t period);
// The question of Close: "Are you sure you want to close the selected period." (one) or
// "Are you sure you want to close the %d selected periods.".
std::string CloseQuestion(int count);

// Closes the open periods from the oldest up to p, one at a time, each written at once:
// OpenCount - 1, ClosedCount + 1, LockedCount - 1 while positive, its closed date today.
// Refused (0, nothing changed) when CanClosePeriods does not hold. The number closed.
int ClosePeriods(CPeriods& periods, std::int16_t period);

// Lock on an unlocked p locks every open period up to p; Unlock on a locked p unlocks p and
// every later locked period. Refused (false) when CanLockPeriod does not hold.
bool ToggleLockPeriod(CPeriods& periods, std::int16_t period);
// Whether p is locked by the period block (whatever the log-in's exemption).
bool IsPeriodLockedInBlock(const CPeriods& periods, std::int16_t period);

// Moves the newest closed period back to open (it keeps its closed date); false when there
// is none.
bool ReopenNewestClosedPeriod(CPeriods& periods);

// What the Purge question reports will stay: incomplete invoices, transactions not yet in a
// tax return, and unreconciled bank lines, in periods up to and including p.
struct PurgeHoldCounts {
  std::int32_t incompleteInvoices = 0;
  std::int32_t unreported = 0;
  std::int32_t unreconciledBankLines = 0;
};
PurgeHoldCounts CountPurgeHolds(std::int16_t period);
// The detail of the Purge question ("^0^1^2" with the counts' sentences).
std::string PurgeQuestionDetail(const PurgeHoldCounts& counts, bool taxReported, const std::string& taxName);

// What a purge needs of the layers above.
struct PurgeOptions {
  // The document reports tax (GST processing not suppressed): unreported transactions stay
  // unless the country type is 3.
  bool taxReported = true;
  // Deletes the attachment files of a transaction (Flags bit 0x100000); may be empty.
  std::function<void(std::int32_t sequence)> deleteAttachments;
};

// Marks every closed period up to p purged (oldest first), removes their purgeable
// transactions, writes the period block and logs 'PURG'. One database transaction of kind
// 19. False (nothing changed) when CanPurgePeriods does not hold.
bool PurgePeriods(CPeriods& periods, std::int16_t period, const PurgeOptions& options);

// Deletes the purgeable transactions of periods up to p with their detail lines, their
// allocations and attachments. True (false only when the progress window's Stop ended it).
bool PurgeClosedTransactions(std::int16_t period, const PurgeOptions& options);

// CI, DI: true. CP, CR: true with Flags bit 0x40 or 0x80, else as JN. JN: the first line on
// a bank account (System BK, Flags bit 0x1 clear; "~~DEL" lines skipped) decides - true when
// it is on a bank statement; true without such a line. Any other type: false.
bool IsPurgeableTransaction(CRecord& transaction);
// An allocation record may go with its transaction unless it holds an overpayment
// (InvoiceID with the top bit set).
bool IsPurgeablePayment(CRecord& allocation);
