/*
 * Collects what a bank reconciliation will work on and writes it into a ReconciliationParams owned
 * by the caller. Setup comes first: it fills the bank list that BankChosen indexes, then goes
 * through BankChosen itself, so the preselected account gets its defaults like any later choice.
 * LoadOld switches to viewing by setting oldReconciliation, which ShowingOld tests. After ends the
 * dialog and, for a new reconciliation, keeps a lock until ReleaseLock. Two file-level values
 * carry the last account and the unposted switch to the next set-up.
 */
#include "banking/reconciliation_setup.h"

#include <limits>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "books/payment_methods.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// A stored 0 would come back from LoadDefaults as statement 1, so After saves this number instead.
constexpr std::int16_t kStatementWhenZero = 1000;

std::string gLastReconciled;
bool gIncludeUnposted = false;
const ProcessStateReset kResetReconciliationSetup([] {
  gLastReconciled.clear();
  gIncludeUnposted = false;
});

// The account of the BankRecs record with the highest SequenceNumber, "" without records.
std::string NewestReconciledAccount() {
  OwnedRecord record = NewRecordOnSelection(kBankRecsTable);
  CSelection* all = record->Selection();
  // A failed selection and an empty table both give "", and Setup then falls back to the first
  // bank.
  if (all->SelectAll() < 0 || all->Count() == 0) return {};
  const std::int16_t field = BankRecsFields::SequenceNumber;
  const std::uint32_t direction = kDirectionDescending;
  // Descending order puts the highest SequenceNumber at position 0, so a single LoadAt finds it.
  all->VSortByField(1, &field, &direction);
  return record->LoadAt(0) ? TextOf(*record, BankRecsFields::Account) : std::string();
}

}  // namespace

const std::string& CBankPreRec::LastReconciledAccount() { return gLastReconciled; }

CBankPreRec::CBankPreRec(ReconciliationParams& params) : mParams(params) {}

CBankPreRec::~CBankPreRec() = default;

bool CBankPreRec::Setup() {
  mParams.oldReconciliation = 0;
  mBanks = BankAccountList(BankFilter::kReconcile);
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    return false;
  }
  std::string preferred = gLastReconciled;
  if (preferred.empty()) preferred = NewestReconciledAccount();
  mBankIndex = 0;
  for (std::size_t i = 0; i < mBanks.size(); ++i) {
    // Text and length must both match. Without a match the index stays 0; with several, the last
    // one wins.
    if (SameCaseless(mBanks[i].code, preferred) && mBanks[i].code.size() == preferred.size()) mBankIndex = i;
  }
  mParams.includeUnposted = gIncludeUnposted;
  BankChosen(mBankIndex);
  return true;
}

void CBankPreRec::LoadDefaults() {
  // The record is looked up by mParams.account, so callers set the account first.
  LoadPendingReconciliation(mParams);
  if (mParams.statement == 0) mParams.statement = 1;
}

void CBankPreRec::BankChosen(std::size_t index) {
  if (index >= mBanks.size()) return;
  mBankIndex = index;
  mParams.account = mBanks[index].code;
  LoadDefaults();
}

bool CBankPreRec::OtherAccountChosen(const std::string& code) {
  BankAccountEntry entry;
  // The lookup fills a local entry, so an unknown code leaves the params untouched.
  if (!FindBankAccount(code, entry)) return false;
  mParams.account = entry.code;
  mParams.includeUnposted = false;
  LoadDefaults();
  return true;
}

void CBankPreRec::IncludeUnpostedSwitched(bool on, bool transactionWindowOpen) {
  mParams.includeUnposted = on && !transactionWindowOpen;
}

bool CBankPreRec::ChangeOpening(double opening) {
  if (!CheckPrivilege(kChangeOpeningPrivilege, false)) return false;
  // The dialog holds a reference to mParams.opening, so its After writes straight into the params.
  CBankRecChangeO dialog(mParams.opening);
  dialog.Typed(opening);
  dialog.After();
  return true;
}

std::vector<FinalisedReconciliation> CBankPreRec::OldReconciliations(bool withCtrl) const {
  const std::vector<FinalisedReconciliation> old = FinalisedReconciliations(mParams.account, withCtrl);
  // The empty list is still returned after the alert, so callers must cope with it.
  if (old.empty()) ErrorAlert(4, 225);
  return old;
}

void CBankPreRec::LoadOld(const FinalisedReconciliation& old) {
  mParams.date = old.params.date;
  mParams.opening = old.params.opening;
  mParams.closing = old.params.closing;
  mParams.statement = old.params.statement;
  mParams.discrepancy = old.params.discrepancy;
  // A nonzero sequence makes ShowingOld true: the titles change, ClearFromThisOne is allowed and
  // After neither locks nor saves.
  mParams.oldReconciliation = old.sequence;
  if (old.params.date == 0) {
    // Without a statement date its balances are not reliable.
    const double unknown = std::numeric_limits<double>::infinity();
    mParams.opening = mParams.closing = mParams.discrepancy = unknown;
    mParams.date = old.reconciledTime;
  }
}

bool CBankPreRec::ClearFromThisOne() {
  if (!ShowingOld() || !CheckPrivilege(kClearBankRecsPrivilege, false)) return false;
  if (AskAlert("Really clear bank recs",
               "Do you really want to redo all bank reconciliations from this statement for this account", "Clear",
               "Cancel") != 1) {
    return false;
  }
  const bool cleared = ClearReconciliationsFrom(mParams);
  // Reloaded even when clearing failed, and only after the clearing has used the old values in
  // mParams.
  LoadDefaults();
  return cleared;
}

bool CBankPreRec::After(Date1904 date, double closing, std::int16_t statementNumber) {
  // Remembered before the lock is tried, so viewing or a refused lock also decides what the next
  // Setup offers.
  gLastReconciled = CutUTF8(mParams.account, BankRecsTextMax::Account);
  gIncludeUnposted = mParams.includeUnposted;
  mParams.date = date;
  if (ShowingOld()) return true;
  mParams.closing = closing;
  mParams.statement = statementNumber == 0 ? kStatementWhenZero : statementNumber;
  // Locking comes before saving, so a pending record that another user holds is not overwritten.
  Owned<CSelection> lock = LockPendingReconciliation(mParams.account);
  if (!lock) {
    AlertLockedRecord("Bank account is in use.", "Another user is reconciling that bank account.", 2);
    return false;
  }
  SaveReconciliationRecord(mParams, false);
  mLock = std::move(lock);
  return true;
}

void CBankPreRec::ReleaseLock() {
  // With no lock held, as after viewing an old reconciliation or on a second call, there is
  // nothing to do.
  if (!mLock) return;
  mLock->UnlockSelection();
  mLock.reset();
}
