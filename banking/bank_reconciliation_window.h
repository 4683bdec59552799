// Command > Bank Reconciliation...: the set-up dialog "Bank Reconciliation" (FORM 20841
// "F_PRERECON": the bank account, the statement's date, number and closing balance, the
// opening balance carried from the last statement), then the reconciliation window "Bank
// Reconciliation" (FORM 5592 "F_BANKREC5"). The window lists the account's lines not yet
// reconciled (the candidate list: a click or the space bar ticks a line, again unticks it)
// and above them the ticked lines in the order they were ticked, as the bank's statement
// shows them, with deposits, withdrawals and a running balance (the statement facsimile); the
// totals follow every tick; Ctrl with a tick offers every line of the same analysis, and a
// held transaction is taken off hold (asked first) before its line is ticked. Finish
// finalises through the engine's reconciliation records (asking to print the summary again
// when ticks changed since it was printed), Finish Later keeps the ticks for the next time,
// Start Over removes them, Cancel writes nothing (after asking when something changed). A
// finalised reconciliation chosen with Load Old... is shown the same way, read-only. The lock the set-up takes on the account's
// reconciliation record goes when the window closes. The Select tool highlights lines instead
// and shows the record toolbar: New, Modify, Duplicate (the transaction window), Cancel
// Transaction, Sum Selection. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "banking/reconciliation_marking.h"
#include "banking/report_destination.h"
#include "banking/reconciliation_setup.h"
#include "dialogs/edit_cell_list.h"
#include "ui/framework/form.h"

constexpr std::int16_t kReconciliationSetupForm = 20841;
constexpr std::int16_t kReconciliationForm = 5592;
constexpr std::int16_t kChangeOpeningForm = 7002;

// The set-up dialog over CBankPreRec (its parameter: the CBankPreRec, set up). Load Old...
// picks a finalised reconciliation to view (then "New" goes back, and its action button
// offers to clear the reconciliations from it on); Change... the opening balance.
class CToolbar;

class CBankPreRecWindow : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  void ShowDefaults();
  void LoadOld();
  void ChangeOpening();
  void OfferClear();
  CBankPreRec* mSetup = nullptr;
};

// The choice list over an account's finalised reconciliations; the index chosen, -1 none.
int ChooseOldReconciliation(const std::vector<FinalisedReconciliation>& old);

// Change Opening Bal (FORM 7002 "F_CHANGEOPEN"; its parameter: the opening balance, stored
// back on Change).
class CBankRecChangeOWindow : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;

 private:
  double* mOpening = nullptr;
};

// The candidate list: a click on a row, or the space bar on the focus row, ticks or unticks
// its line (toggled gets the row, and whether Ctrl asks for its group too); the focus then
// moves to the next row. A tick sounds 128, an untick or a refused tick 129, each when its
// preference is on; Ctrl+1 and Ctrl+0 turn those two preferences over (before the menu bar's
// keys take them).
// With the Select tool (reconcileMode off) a click highlights a row instead, Ctrl with it adds
// or removes the row. The arrow keys move the focus row and keep it in view; the wheel and
// Page Up/Down scroll the rows.
class CReconListPane5 : public CEditCList {
 public:
  std::function<void(std::int32_t row, bool group)> toggled;
  std::int32_t focusRow = 0;
  bool reconcileMode = true;
  std::vector<std::int32_t> highlighted;  // rows, in the order highlighted

  bool IsCellEditable(CellRef) override { return false; }
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  bool TakesKeyFirst(std::uint32_t virtualKey) override;
  bool ScrollWheel(bool byLines, std::int32_t amount) override;
  void PageUp() override;
  void PageDown() override;
  // Ticks or unticks the row's line (as a click does); group: with the lines of the same
  // analysis, when the user agrees.
  void ToggleMark(std::int32_t row, bool group = false);
};

// The statement facsimile: the ticked lines, nothing to edit. A click highlights a row; its
// context menu's Clear (Edit > Clear) unticks the row's line.
class CStatementFacsimile : public CEditCList {
 public:
  std::int32_t highlightedRow = -1;
  std::function<void()> clear;
  bool IsCellEditable(CellRef) override { return false; }
  bool DoClick(Point point, const CMachineEvent& event) override;
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  bool ScrollWheel(bool byLines, std::int32_t amount) override;
};

// The divider between the two lists: a press on it and a release above or below move the
// boundary by as much (moved gets the distance, down positive).
class CListDivider : public CPane {
 public:
  std::function<void(std::int32_t distance)> moved;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;

 private:
  bool mPressed = false;
  std::int32_t mPressedAt = 0;  // the window's y of the press
};

struct ReconciliationOutcome {
  std::int32_t finalised = 0;  // the finalised reconciliation's SequenceNumber
  bool savedForLater = false;
};
// The reconciliation window's parameter: the set-up's params and where the outcome goes.
struct ReconciliationRun {
  const ReconciliationParams* params = nullptr;
  ReconciliationOutcome* outcome = nullptr;
};

class CBankRec5 : public CForm {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void ItemHook(FormItemSpec& spec) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void After() override;
  void CancelAndClose() override;
  void Dispose() override;  // the document's default bank accounts put back

  CReconciliationMarking* Marking() const { return mMarking.get(); }
  bool SelectToolChosen() const { return mCandidates && !mCandidates->reconcileMode; }
  // Where Print sends the reconciliation summary (the preview unless a caller says otherwise).
  ReportDestination summaryDestination{kReportPreview, "", nullptr};
  CReconListPane5* Candidates() const { return mCandidates; }
  CStatementFacsimile* Facsimile() const { return mFacsimile; }

 private:
  void ShowTotals();
  void ShowCandidates();
  void ShowStatement();
  void ShowMarks();
  // The boundary between the lists moved down by distance (up when negative), as far as both
  // lists stay taller than 100 pixels.
  void MoveDivider(std::int32_t distance);
  void Marked(std::int32_t row, bool group);
  // Before a held transaction's line is ticked: asks to take it off hold; false when not.
  bool CheckHold(std::size_t candidate);
  bool PrintSummary();
  // The Select tool (on) or the Reconcile tool: highlighting rows for the record toolbar's
  // commands instead of ticking them.
  void ChooseSelectTool(bool on);
  void ShowRecordToolbar(bool on);
  void SumSelection();
  void CancelHighlightedTransaction();
  // New Record, Modify Records, Duplicate Record: the transaction window, modally, on the
  // first highlighted line's transaction (or empty for a new payment); then the lines are read
  // again, the ticks kept, and a transaction saved is highlighted.
  void RunTransactionWindow(std::int32_t command);
  // Edit > Clear: the highlighted statement row's line unticked.
  void ClearStatementRow();
  std::vector<std::size_t> HighlightedCandidates() const;

  std::unique_ptr<CReconciliationMarking> mMarking;
  CToolbar* mToolbar = nullptr;
  CReconListPane5* mCandidates = nullptr;
  CStatementFacsimile* mFacsimile = nullptr;
  CListDivider* mDivider = nullptr;
  ReconciliationOutcome* mOutcome = nullptr;
  bool mFinishingLater = false;
  bool mOld = false;  // a finalised reconciliation viewed: nothing is ticked or written
  // The document's default bank accounts of new payments and receipts as at opening: New
  // Record points both at the reconciled account while the window is open.
  std::string mPaymentsBank, mReceiptsBank;
};

// The cell texts of candidate row (OK, Type, Date, Description, Analysis, Stat, Reference,
// Amount) and of statement row (Type, Date, Description, Analysis, Stat, Reference, Deposit,
// Withdrawal, Balance).
std::vector<std::string> CandidateCells(const CReconciliationMarking& marking, std::size_t candidate);
std::vector<std::string> StatementCells(const CReconciliationMarking& marking, std::size_t row);

// Runs the set-up and the reconciliation window modally; what the reconciliation ended with.
// A run without windows does nothing.
ReconciliationOutcome RunBankReconciliation();
