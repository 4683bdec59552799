// Cancelling posted transactions: a posted transaction is never edited; it is cancelled by a
// reversal (every amount negated, Flags 0x2) written and posted at once, while the source
// is flagged cancelled (0x1). Cancelling a receipt or payment undoes its allocations (the
// invoices owe again and the allocations are mirrored by negative records on the
// reversal); cancelling an invoice completes it and its reversal and pairs them by two
// allocation records sharing a negative CashTrans; cancelling a banking journal returns
// its receipts to the bank's holding account.
//
// Every refusal (privilege, locks, hold, already cancelled, not posted, journals, paid
// invoices, allocations to purged invoices) comes before the database transaction begins
// and leaves the document as it was. The reversal is posted before anything else changes;
// a reversal that does not post is deleted again (message 191). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"
#include "records/data/tables/privilege_numbers.h"

class CSelection;
class CTransaction;

// What a cancellation posts.
struct CancelDetails {
  std::int16_t period = 0;  // of the reversal
  Date1904 date = 0;        // TransDate of the reversal
  std::string analysis;     // at most 9 characters
  // The reversal's description; "*" means "Cancel " and the source's description.
  std::string description;
  bool noStatement = false;       // reversal and source hidden from statements (0x800)
  bool jobsheetsPending = false;  // the job-sheet table is announced as changed
};

// The outcome of one cancellation: the reversal's SequenceNumber (0 when refused) and the
// refusal as the user was shown it (empty on success).
struct SCancelResult {
  std::int32_t reversal = 0;
  std::string refusal;
  explicit operator bool() const { return refusal.empty(); }
};

// Cancels the current record of selection (a selection of Transactions). details null
// takes the defaults a headless Cancel Transaction window offers: the source's period and
// date when its period is open, else the current period and today; its Analysis; "Cancel
// invoice" (receipt, cheque, banking) as the description. The selection's lock is released
// on return.
SCancelResult CancelPostedTransaction(CSelection& selection, const CancelDetails* details);

// The Cancel Transaction window the program installs: shown the transaction to cancel (read)
// with the details offered (its defaults), it may change them; false when the user declines.
using CancelConfirmation = bool (*)(CTransaction& trans, CancelDetails& details);
void SetCancelConfirmation(CancelConfirmation confirm);

// CancelPostedTransaction with its details confirmed first (when a confirmation is installed;
// else the defaults): refusals come before the question; declined, nothing is written and the
// result has neither reversal nor refusal.
SCancelResult CancelPostedTransactionAsking(CSelection& selection);

// Write-locks selection, the allocation records its transactions wrote and the invoices
// they pay; false (every lock released) when a lock is refused.
bool LockCancelSet(CSelection& selection);

// The account part (before "-", at most 7 characters) of the last line of the Detail
// selection whose Flags has a bit of mask; empty when that line's code has no "-" within
// its first 8 characters. No such line is a broken invariant ("noDetFlag").
std::string GetFlaggedDetailAcc(CSelection& details, std::uint16_t mask);
