// The Bank Reconciliation set-up (FORM "F_PRERECON") without its window: the bank account to
// reconcile and its statement's date, number, opening and closing balances, offered from the
// account's pending reconciliation record; "Load Old..." to view a finalised reconciliation;
// "Change..." for the opening balance (privilege 114); "Clear all reconciliations from this
// one..." (privilege 126). Reconcile locks the account's pending record for the whole
// reconciliation, so a second user is told "Bank account is in use."; the reconciliation
// command releases the lock when the reconciliation window has closed (ReleaseLock). Main
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/bank_reconciliation.h"
#include "dialogs/banking_support.h"
#include "foundation/object.h"

class CSelection;

class CBankPreRec {
 public:
  explicit CBankPreRec(ReconciliationParams& params);
  ~CBankPreRec();
  CBankPreRec(const CBankPreRec&) = delete;
  CBankPreRec& operator=(const CBankPreRec&) = delete;

  // Fills the dialog: the accounts that must be reconciled, the one preselected (the account
  // reconciled last in this run, else the account of the newest reconciliation record, else
  // the first) and its defaults. False ("No bank accounts available") when there is none.
  bool Setup();

  // ---- Items ----
  // 1: a bank account chosen (back to a new reconciliation); its defaults are loaded.
  void BankChosen(std::size_t index);
  // 1, "Other...": an account typed; false (the previous choice kept) when it names no
  // account. Include Unposted is then off.
  bool OtherAccountChosen(const std::string& code);
  // 13: Include Unposted; a transaction window being open keeps it off (and says why).
  void IncludeUnpostedSwitched(bool on, bool transactionWindowOpen);
  // 14: Change...: the new opening balance; false without privilege 114.
  bool ChangeOpening(double opening);
  // 15: Load Old...: the account's finalised reconciliations (those without a date only with
  // Ctrl); then one chosen (viewed, not changed) or back to a new one.
  std::vector<FinalisedReconciliation> OldReconciliations(bool withCtrl) const;
  void LoadOld(const FinalisedReconciliation& old);
  bool ShowingOld() const { return mParams.oldReconciliation != 0; }
  // 16: "Clear all reconciliations from this one..." on the old reconciliation shown; false
  // without privilege 126, when the user does not confirm, or when it cannot be cleared.
  bool ClearFromThisOne();

  // ---- What the dialog shows ----
  const std::vector<BankAccountEntry>& Banks() const { return mBanks; }
  std::size_t BankIndex() const { return mBankIndex; }
  bool IncludeUnposted() const { return mParams.includeUnposted; }
  const ReconciliationParams& Params() const { return mParams; }
  std::string OKTitle() const { return ShowingOld() ? "View..." : "Reconcile..."; }
  std::string OldTitle() const { return ShowingOld() ? "New" : "Load Old..."; }

  // Reconcile... / View...: the typed statement (a statement number of 0 becomes 1000). A new
  // reconciliation writes the pending record and takes its lock; false with "Bank account is
  // in use." when another user holds it.
  bool After(Date1904 date, double closing, std::int16_t statementNumber);
  // The reconciliation has ended: the pending record's lock goes.
  void ReleaseLock();

  // The account reconciled last in this run (cut to 13 bytes).
  static const std::string& LastReconciledAccount();

 private:
  void LoadDefaults();

  ReconciliationParams& mParams;
  std::vector<BankAccountEntry> mBanks;
  std::size_t mBankIndex = 0;
  Owned<CSelection> mLock;
};

// Change Opening Bal (FORM "F_CHANGEOPEN"): the opening balance shown, OK stores it back.
class CBankRecChangeO {
 public:
  explicit CBankRecChangeO(double& opening) : mOpening(opening), mTyped(opening) {}
  void Typed(double value) { mTyped = value; }
  void After() { mOpening = mTyped; }

 private:
  double& mOpening;
  double mTyped;
};
