/*
 * Keeps one reconciliation's ticks in memory and carries them to the database on saving or
 * finalising. Load fills the candidates, their texts, the tick flags and the processed total, all
 * addressed by candidate index; SetMark then moves flag, statement order and total together. Marks
 * reach the stored lines through FinishLater or Finalise, while TakeOffHold writes to the
 * transaction itself. To finish, ConfirmFinalise asks its questions, PostTickedUnposted posts and
 * reloads, and Finalise comes last. Candidate indexes hold only until the next Load.
 */
#include "banking/reconciliation_marking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/posting_command.h"
#include "dialogs/banking_support.h"
#include "documents/privileges.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "platform/ui_port.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// The message of list 2 that says some transactions could not be posted.
constexpr int kErrorListPosting = 2, kSomeNotPosted = 153;

// The row texts of every candidate, each transaction read once.
std::vector<ReconciliationRowText> RowTexts(const std::vector<ReconciliationLine>& candidates) {
  // Sized up front so that texts[i] belongs to candidates[i] even when a row is skipped. A skipped
  // row keeps its defaults: empty texts, posted, not held, transaction 0.
  std::vector<ReconciliationRowText> texts(candidates.size());
  std::map<std::int32_t, OwnedRecord> parents;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    OwnedRecord line = FindBySequence(kDetailTable, candidates[i].sequence);
    if (!line) {
      LogMessage("[ERROR] no detail line @ Seq %d", int(candidates[i].sequence));
      continue;
    }
    const auto parent = std::int32_t(RawField32(*line, DetailFields::ParentSeq));
    auto found = parents.find(parent);
    // A failed lookup is cached as well, so a missing transaction is searched for once, though it
    // is logged for each of its lines.
    if (found == parents.end()) found = parents.emplace(parent, FindBySequence(kTransactionTable, parent)).first;
    if (!found->second) {
      LogMessage("[ERROR] No trans @ Seq %d", int(parent));
      continue;
    }
    auto& trans = static_cast<CTransaction&>(*found->second);
    ReconciliationRowText& text = texts[i];
    text.type = trans.TypeCode();
    text.date = ShortDateText(candidates[i].date);
    Str255 description = {0};
    GetDetailDescription(trans, static_cast<CDetail&>(*line), description, false, false);
    text.description = PStrToString(description);
    text.analysis = TextOf(trans, TransactionFields::Analysis);
    text.status = TextOf(trans, TransactionFields::Status).substr(0, 1);
    text.reference = TextOf(trans, TransactionFields::OurRef);
    text.posted = trans.IsPosted();
    text.held = trans.IsOnHold();
    text.transaction = parent;
  }
  return texts;
}

}  // namespace

CReconciliationMarking::CReconciliationMarking(const ReconciliationParams& params) { Load(params); }

// Leaves the change counter and the printed state alone, so a reload does not count as a change of
// ticks.
void CReconciliationMarking::Load(const ReconciliationParams& params) {
  // params may be a reference to mMarks.params itself, as in Refresh; the call finishes before the
  // assignment replaces it, and params is not read afterwards.
  mMarks = SavedReconciliationMarks(params);
  mProcessed = 0;
  mTexts = RowTexts(mMarks.candidates);
  mMarked.assign(mMarks.candidates.size(), false);
  for (std::size_t candidate : mMarks.marked) {
    mMarked[candidate] = true;
    mProcessed += mMarks.candidates[candidate].amount;
  }
}

bool CReconciliationMarking::IsMarked(std::size_t candidate) const {
  if (candidate >= mMarked.size()) {
    LogMessage("[ERROR] bad slot");
    return false;
  }
  return mMarked[candidate];
}

bool CReconciliationMarking::SetMark(std::size_t candidate, bool on) {
  // The range test must come first, since the flag is read at that index. Setting a tick to the
  // state it already has leaves the counter still.
  if (candidate >= mMarked.size() || mMarked[candidate] == on) return false;
  mMarked[candidate] = on;
  std::vector<std::size_t>& statement = mMarks.marked;
  if (on) {
    statement.push_back(candidate);
    mProcessed += mMarks.candidates[candidate].amount;
  } else {
    // The find succeeds because a set flag means the candidate is in the statement; erasing at
    // end() would be undefined.
    statement.erase(std::find(statement.begin(), statement.end(), candidate));
    mProcessed -= mMarks.candidates[candidate].amount;
  }
  ++mChanges;
  return true;
}

// Ticks are remembered by line sequence, because indexes can shift on reload. With ticks {3, 0}
// and a new line read in first, the result is {4, 1}. A line that is no longer a candidate loses
// its tick.
void CReconciliationMarking::Refresh() {
  std::vector<std::int32_t> ticked;
  for (std::size_t candidate : mMarks.marked) ticked.push_back(mMarks.candidates[candidate].sequence);
  const std::uint32_t changes = mChanges;
  Load(mMarks.params);
  // Load has just restored the ticks last saved in the database; they are dropped so that only the
  // ones held in memory are set again.
  mMarks.marked.clear();
  mMarked.assign(mMarked.size(), false);
  mProcessed = 0;
  for (std::int32_t sequence : ticked) {
    for (std::size_t candidate = 0; candidate < mMarks.candidates.size(); ++candidate) {
      if (mMarks.candidates[candidate].sequence == sequence) SetMark(candidate, true);
    }
  }
  // SetMark counted each restored tick; putting the counter back keeps a refresh from looking like
  // a change since printing.
  mChanges = changes;
}

// Amounts 50, -20 and 0 give 3 lines, debits 50 and credits 20: zero counts as a debit, and
// credits are summed as positive figures. Indexes out of range are not counted.
CReconciliationMarking::LineSums CReconciliationMarking::Sum(const std::vector<std::size_t>& candidates) const {
  LineSums sums;
  for (std::size_t candidate : candidates) {
    if (candidate >= mMarks.candidates.size()) continue;
    const double amount = mMarks.candidates[candidate].amount;
    ++sums.lines;
    (amount >= 0 ? sums.debits : sums.credits) += std::fabs(amount);
  }
  return sums;
}

void CReconciliationMarking::StartOver() {
  // With nothing ticked the counter stays put, so no reprint is asked for; otherwise the whole
  // clearing counts as one change.
  if (mMarks.marked.empty()) return;
  mMarks.marked.clear();
  mMarked.assign(mMarked.size(), false);
  mProcessed = 0;
  ++mChanges;
}

std::vector<std::size_t> CReconciliationMarking::Group(std::size_t candidate, bool on) const {
  std::vector<std::size_t> group;
  if (candidate >= mTexts.size()) return group;
  Str255 analysis;
  StringToPStr(mTexts[candidate].analysis, analysis);
  for (std::size_t i = 0; i < mTexts.size(); ++i) {
    if (i == candidate || mMarked[i] == on) continue;
    Str255 other;
    StringToPStr(mTexts[i].analysis, other);
    if (PStrCompare(analysis, other) == 0) group.push_back(i);
  }
  return group;
}

bool CReconciliationMarking::IsHeld(std::size_t candidate) const {
  return candidate < mTexts.size() && mTexts[candidate].held;
}

bool CReconciliationMarking::TakeOffHold(std::size_t candidate) {
  // Also true for an index out of range, as IsHeld is false there.
  if (!IsHeld(candidate)) return true;
  const std::int32_t transaction = mTexts[candidate].transaction;
  StSessionTransaction write(kTransModifyRecord);
  OwnedRecord trans = FindBySequence(kTransactionTable, transaction);
  if (!trans || !trans->LoadWithLock()) return false;
  SetField16(*trans, TransactionFields::Hold, 0);
  // The result is kept so that the lock is released whether or not the write succeeded.
  const bool written = trans->Write() == noErr;
  trans->Selection()->UnlockCurrentRecord();
  if (!written) return false;
  // Several candidates can be lines of the same transaction, so all their rows are updated.
  for (ReconciliationRowText& text : mTexts)
    if (text.transaction == transaction) text.held = false;
  return true;
}

void CReconciliationMarking::SummaryPrinted() {
  mPrinted = true;
  // Unticking and ticking a line again still counts as a change, because the counter only moves
  // forward and the line's place may differ.
  mPrintedAt = mChanges;
}

// Opening 100 with ticks of 30 and -10 gives 130 for row 0 and 120 for row 1. A row past the end
// gives the final balance, or the opening one when nothing is ticked.
double CReconciliationMarking::StatementBalance(std::size_t row) const {
  double balance = mMarks.params.opening;
  for (std::size_t i = 0; i <= row && i < mMarks.marked.size(); ++i) balance += mMarks.candidates[mMarks.marked[i]].amount;
  return balance;
}

// Sums of doubles seldom land exactly on zero, hence the tolerance.
bool CReconciliationMarking::Balances() const { return std::fabs(Difference()) < kMoneyTolerance; }

void CReconciliationMarking::FinishLater() {
  std::vector<std::int32_t> saved(mMarks.candidates.size(), 0);
  // Places count from 1 because 0 means not ticked: statement {2, 0} among three candidates saves
  // {-2, 0, -1}.
  for (std::size_t place = 0; place < mMarks.marked.size(); ++place)
    saved[mMarks.marked[place]] = -std::int32_t(place + 1);
  StSessionTransaction transaction(kTransSaveReconciliation);
  for (std::size_t i = 0; i < mMarks.candidates.size(); ++i) {
    ReconciliationLine& line = mMarks.candidates[i];
    if (line.statement == saved[i]) continue;
    OwnedRecord stored = FindBySequence(kDetailTable, line.sequence);
    if (!stored) continue;
    stored->ReadWithLock();
    SetField32(*stored, DetailFields::Statement, std::uint32_t(saved[i]));
    if (stored->Write() != noErr) throw Exception("a bank line could not be saved for later");
    stored->Selection()->UnlockCurrentRecord();
    // Keeps the memory copy equal to the stored value, so a second save skips this line.
    line.statement = saved[i];
  }
}

bool CReconciliationMarking::ConfirmFinalise(const std::function<bool()>& printAgain) {
  bool outOfBalance = false;
  constexpr char kFinaliseAnyway[] = "Are you sure you want to finalise a non-balancing reconciliation?";
  if (!Balances()) {
    // "Go Back" is answer 1, so only an explicit 2 continues.
    if (AskAlert("The statement balance does not match the calculated closing balance. You should not finalise a "
                 "reconciliation that does not balance",
                 kFinaliseAnyway, "Go Back", "Continue") != 2)
      return false;
    outOfBalance = true;
  }
  // Ends once printAgain has led to SummaryPrinted, which brings the two counters level. A missing
  // or failing printAgain does not stop the finalising, only the asking.
  while (ChangedSincePrinted() &&
         AskAlert("Changes have been made since the summary was printed", "Print the summary again?", "Print again",
                  "Don't Print") == 1) {
    if (!printAgain || !printAgain()) break;
  }
  // A separate test from the statement's own: either one failing is enough to require the
  // privilege below.
  const ReconciliationFigures figures = ComputeLedgerDifference(mMarks);
  if (std::fabs(figures.ledgerDifference) >= kMoneyTolerance) {
    if (AskAlert("The statement closing balance does not agree with the ledger balance (see the printed summary). "
                 "You should not finalise a reconciliation that does not balance.",
                 kFinaliseAnyway, "Go Back", "Continue") != 2)
      return false;
    outOfBalance = true;
  }
  if (outOfBalance && !CheckPrivilege(kUnbalancedReconciliationPrivilege, true)) {
    TellAlert("Not allowed", "You do not have privileges to accept out-of-balance bank reconciliations");
    return false;
  }
  const char* detail = outOfBalance ? "This reconciliation does not balance. You should not finalise it unless you "
                                      "really know what you are doing."
                                    : "Reconciled transactions will be marked as such and will not appear for "
                                      "reconciliation again.";
  return AskAlert("Are you sure you want to finalise this reconciliation?", detail, "Finalise", "Cancel") == 1;
}

bool CReconciliationMarking::PostTickedUnposted() {
  // A set, because several ticked lines may share a transaction that should be posted once.
  std::set<std::int32_t> unposted;
  for (std::size_t candidate : mMarks.marked) {
    if (mTexts[candidate].posted) continue;
    if (OwnedRecord line = FindBySequence(kDetailTable, mMarks.candidates[candidate].sequence))
      unposted.insert(std::int32_t(RawField32(*line, DetailFields::ParentSeq)));
  }
  if (unposted.empty()) return true;
  const bool proceed = AskAlert("Some of the transactions that you have reconciled are unposted. They must be posted "
                                "in order to finalise the reconciliation.",
                                "Click Proceed to go ahead and post them.", "Proceed", "Cancel") == 1;
  // Must come before the Load below, which rebuilds the ticks from what is saved.
  FinishLater();
  if (!proceed) return false;
  bool allPosted = true;
  for (std::int32_t trans : unposted) {
    Owned<CSelection> one = TransactionSelectionOf(trans);
    // One failure does not stop the rest, and the reload follows either way because some may have
    // been posted.
    if (!one || !PostSelectedTransactions(*one, kPostSilently, -1)) allPosted = false;
  }
  Load(mMarks.params);
  if (!allPosted) {
    ErrorAlert(kErrorListPosting, kSomeNotPosted);
    return false;
  }
  return true;
}

// Asks nothing and posts nothing itself. With opening 100, processed 45 and closing 150, the
// discrepancy recorded is 5.
std::int32_t CReconciliationMarking::Finalise() {
  mMarks.params.discrepancy = Difference();
  return FinaliseReconciliation(mMarks.params, mMarks.candidates, mMarked);
}
