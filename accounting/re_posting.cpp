/*
 * Posts transactions into the ledgers again. RePostTransactions locks the selection and hands it
 * to RePostLocked, which takes one transaction at a time: it gathers the lines, has
 * CheckTransaction test them all, and only then lets PostTransactionLines change ledgers. Profit
 * and loss amounts collect in a table during posting and are carried forward once per transaction.
 * RePostPostedTransactionsFrom builds the selection itself, from a given period up to the current
 * one.
 */
#include "accounting/re_posting.h"

#include <cmath>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/ledger_posting.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/reference_numbers.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "foundation/string_table.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::int16_t kPostingProgressMessage = 12;  // "Posting Transactions…"
// Numbered alerts.
constexpr int kAlertInvalidAccount = 32;
constexpr int kAlertDuplicateLedger = 33;
constexpr int kAlertUnbalanced = 34;
constexpr int kAlertSubstitutePandL = 35;
constexpr int kAlertFileSystem = 37;
constexpr int kAlertFaultyLine = 81;

// ParamText fills the ^0 and ^1 placeholders of the next alert, so this has to run just before
// ErrorAlert.
void SetParams(const std::string& p0, const std::string& p1) {
  Str255 first;
  Str255 second;
  StringToPStr(p0, first);
  StringToPStr(p1, second);
  ParamText(first, second, nullptr, nullptr);
}

using posting_records::ShortText;

// Selects the ledgers whose Concat is code; their count.
std::int32_t SelectLedger(CRecord& ledgers, const std::string& code) {
  return posting_records::SelectText(ledgers, LedgerFields::Concat, code);
}

// One posted line as re-posting needs it.
struct Line {
  // Lets the line be loaded again later, as the details record holds one line at a time.
  std::int32_t position;  // in the detail selection
  std::string account;
};

// The oldest period a re-posted line may have: the first closed period.
std::int16_t FirstClosedPeriod() {
  MPeriodTable& table = PeriodTable();
  // The current period counts as one of the history periods: with 13 of them the result is 12
  // periods before the current one.
  return table.AddPeriods(table.CurrentPeriod(), std::int16_t(1 - table.HistoryPeriods()));
}

// Checks the transaction's lines whole (periods, ledgers, balance) before any is posted;
// each fault is fatal after its alert.
void CheckTransaction(const std::string& ourRef, CRecord& details, CRecord& ledgers, const std::vector<Line>& lines) {
  const std::int16_t current = PeriodTable().CurrentPeriod();
  const std::int16_t first = FirstClosedPeriod();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    details.LoadAt(line->position);
    const std::int16_t period = RawValue<std::int16_t>(details, DetailFields::Period);
    // Both ends are allowed: the first closed period and the current period pass.
    if (period < first || period > current) {
      SetParams(ourRef, "");
      ErrorAlert(2, kAlertFaultyLine);
      BV_FAIL("bad period");
    }
  }
  double debit = 0;
  double credit = 0;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    details.LoadAt(line->position);
    debit += details.GetNumber(DetailFields::Debit);
    credit += details.GetNumber(DetailFields::Credit);
    // Exactly one ledger must match. None and several get different alerts, because the user has
    // to repair them differently.
    const std::int32_t found = SelectLedger(ledgers, line->account);
    if (found == 0) {
      SetParams(ourRef, line->account);
      ErrorAlert(2, kAlertInvalidAccount);
      BV_FAIL("bad account");
    }
    if (found > 1) {
      SetParams(ourRef, line->account);
      ErrorAlert(2, kAlertDuplicateLedger);
      BV_FAIL("duplicate account");
    }
  }
  // Sums of doubles can differ by tiny fractions, so a difference below the tolerance counts as
  // balanced. A transaction without lines sums to 0 on both sides and passes.
  if (std::fabs(debit - credit) >= kMoneyTolerance) {
    SetParams(ourRef, "");
    ErrorAlert(2, kAlertUnbalanced);
    BV_FAIL("trans does not balance");
  }
}

// Posts the checked lines into their ledgers, then the P&L carry.
void PostTransactionLines(CRecord& details, CRecord& ledgers, const std::vector<Line>& lines) {
  // Filled by PostLine across the whole transaction and used once, after the last line.
  CStringTable carry;
  carry.Init(kCarryKeyWidth, kCarryValueWidth);
  std::int16_t carryStart = kNoCarry;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    details.LoadAt(line->position);
    // Searched again because the check left the ledger selection on the last account it looked up.
    if (SelectLedger(ledgers, line->account) != 1) {
      // The ledger was there a moment ago: the file system failed under us.
      SetParams(line->account, "");
      ErrorAlert(2, kAlertFileSystem);
      EndProcess("ledger vanished while re-posting", 1);
    }
    ledgers.Selection()->GoToFirst();
    StLockedRecord lock(ledgers);
    const std::int16_t start = PostLine(details, static_cast<CLedger&>(ledgers), &carry, nullptr);
    ledgers.Unlock();
    // Keeps the earliest period returned: starts of 9, 7 and 8 give 7, so a single carry covers
    // every line.
    if (start < carryStart) carryStart = start;
  }
  // No profit and loss amounts were collected, so there is nothing to carry forward.
  if (carry.Count() == 0 || carryStart == kNoCarry) return;
  std::string warning;
  CarryPandL(carry, carryStart, PeriodTable().CurrentPeriod(), &warning);
  if (!warning.empty()) {
    // The carry names the key it missed and the ledger it used; the numbered alert says it.
    const std::size_t a = warning.find('"');
    const std::size_t b = warning.find('"', a + 1);
    const std::size_t c = warning.find('"', b + 1);
    const std::size_t d = warning.find('"', c + 1);
    // Takes the two quoted names out of the warning, which must hold four quote marks. In the text
    // no "X1" use "Y2" they stand at 3, 6, 12 and 15, which gives X1 and Y2.
    SetParams(warning.substr(a + 1, b - a - 1), warning.substr(c + 1, d - c - 1));
    ErrorAlert(3, kAlertSubstitutePandL);
  }
}

// Compares the first two letters, so longer types that begin with them count as well. RePostLocked
// skips these transactions.
bool IsOrderOrQuote(const std::string& type) {
  const std::string two = type.substr(0, 2);
  return two == "PO" || two == "QU" || two == "SO";
}

// The progress window for the scope, when there is more than one transaction.
class StRePostProgress {
 public:
  explicit StRePostProgress(std::int32_t count) : mOpen(count > 1) {
    if (mOpen) StartProgress(kPostingProgressMessage, count, 0);
  }
  ~StRePostProgress() {
    if (mOpen) EndProgress();
  }
  // A copy would call EndProgress a second time from its destructor.
  StRePostProgress(const StRePostProgress&) = delete;
  StRePostProgress& operator=(const StRePostProgress&) = delete;
  // With a single transaction there is no window, so the run cannot be stopped.
  bool Stopped() const { return mOpen && gProgress && gProgress->mStop; }

 private:
  bool mOpen;
};

// The caller must already hold the lock on the selection. Searches run on records of their own, so
// the selection being walked is not disturbed.
void RePostLocked(CSelection& selection) {
  selection.Tabularise();
  StRePostProgress progress(selection.Count());
  StSessionTransaction transaction(kTransPostTransactions);
  RefreshSharedVariables("aging,gst");

  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  OwnedRecord details = NewRecordOnSelection(kDetailTable);
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  // The stop button is looked at between transactions, so one that has begun is posted with all
  // its lines.
  for (std::int32_t i = 0; i < selection.Count() && !progress.Stopped(); ++i) {
    selection.SetCursor(i);
    const std::uint32_t sequence = selection.CurrentSequenceNumber();
    CSelection* own = trans->Selection();
    // The transaction is fetched again by its number; one that is not found exactly once, or does
    // not load, is passed over without a message.
    if (own->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) != noErr ||
        own->Count() != 1 || !trans->LoadAt(0)) {
      continue;
    }
    if (IsOrderOrQuote(ShortText(*trans, TransactionFields::Type))) continue;
    CSelection* lineSelection = details->Selection();
    if (lineSelection->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) {
      continue;
    }
    // Positions and accounts are gathered first, so that checking and posting go over the same
    // lines.
    std::vector<Line> lines;
    for (std::int32_t k = 0; k < lineSelection->Count(); ++k) {
      if (details->LoadAt(k)) lines.push_back({k, ShortText(*details, DetailFields::Account)});
    }
    // Has to come before posting: a fault found halfway would leave some ledgers changed and
    // others not.
    CheckTransaction(ShortText(*trans, TransactionFields::OurRef), *details, *ledgers, lines);
    PostTransactionLines(*details, *ledgers, lines);
    StepProgress();
  }
}

}  // namespace

int RePostTransactions(CSelection& selection) {
  // Declared outside the try block, so it lasts until the function returns, by either way out.
  StSelectionLock unlock(selection);
  try {
    // Thrown so that a failed lock ends in the same alert as an Exception raised during the
    // posting itself.
    if (!selection.LockSelection()) throw Exception("could not get exclusive access to the transactions");
    RePostLocked(selection);
  } catch (const Exception&) {
    AlertLockedRecord("Sorry, You can not post the transactions at this time",
                      "Another user has exclusive write access to some of the transactions.", 0);
    return 0;
  }
  // Also returned when the user stopped the run or transactions were skipped; 0 means that an
  // Exception ended it.
  return 1;
}

void RePostPostedTransactionsFrom(std::int16_t fromPeriod) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection* selection = trans->Selection();
  // A Pascal string: the length byte 1, then the letter.
  const unsigned char posted[] = {1, 'P'};
  selection->Search(kSearchNew, TransactionFields::Status, kRelationEqual, std::intptr_t(posted));
  // The first search starts the selection and the next two narrow it. From period 5 with 9
  // current, posted transactions of periods 5 to 9 remain, both ends included.
  selection->Search(kSearchNarrow, TransactionFields::Period, kRelationAtLeast, std::intptr_t(fromPeriod));
  selection->Search(kSearchNarrow, TransactionFields::Period, kRelationAtMost,
                    std::intptr_t(PeriodTable().CurrentPeriod()));
  RePostTransactions(*selection);
}
