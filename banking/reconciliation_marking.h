// The marks of one bank reconciliation while its window is open: the account's lines that may
// be reconciled (the candidates, with the texts their list shows), which of them are ticked
// and in which order (the statement facsimile, with its running balance), the running totals
// (amount processed, calculated closing, difference), a change counter, and the three ways a
// reconciliation ends: Finish Later (the marks stored as -1, -2 ... in marking order),
// finalising (the lines stamped with the finalised reconciliation, after the out-of-balance
// questions), or nothing written (Cancel, Start Over). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banking/reconciliation_summary.h"

// What a candidate line's row shows.
struct ReconciliationRowText {
  std::uint16_t type = 0;  // the transaction type's code (first letter in the high byte)
  std::string date, description, analysis, status, reference;
  bool posted = true;
};

class CReconciliationMarking {
 public:
  // The params' candidates, with the lines saved by Finish Later marked in their saved order.
  explicit CReconciliationMarking(const ReconciliationParams& params);

  const ReconciliationParams& Params() const { return mMarks.params; }
  const ReconciliationMarks& Marks() const { return mMarks; }
  std::size_t Count() const { return mMarks.candidates.size(); }
  const ReconciliationLine& Line(std::size_t candidate) const { return mMarks.candidates[candidate]; }
  const ReconciliationRowText& Text(std::size_t candidate) const { return mTexts[candidate]; }

  // Constant-time: whether the candidate is ticked (false beyond the candidates).
  bool IsMarked(std::size_t candidate) const;
  // Ticks or unticks a candidate; a ticked line goes to the end of the statement. False when
  // nothing changed.
  bool SetMark(std::size_t candidate, bool on);
  bool ToggleMark(std::size_t candidate) { return SetMark(candidate, !IsMarked(candidate)); }
  // Every mark gone (nothing written).
  void StartOver();

  // The statement facsimile: the ticked candidates in the order they were ticked, and the
  // running balance after its row (opening plus the rows up to it).
  const std::vector<std::size_t>& Statement() const { return mMarks.marked; }
  double StatementBalance(std::size_t row) const;

  double Processed() const { return mProcessed; }
  double CalculatedClosing() const { return mMarks.params.opening + mProcessed; }
  double Difference() const { return mMarks.params.closing - CalculatedClosing(); }
  bool Balances() const;
  // Increased by every mark and unmark.
  std::uint32_t Changes() const { return mChanges; }

  // Finish Later: in one database transaction every candidate gets -(1 + its place in the
  // statement) when ticked, 0 when not (written only when it changes).
  void FinishLater();

  // Finish: the questions before finalising (the statement does not balance; the ledger does
  // not agree; privilege 119 for an out-of-balance one; the last "Finalise"); false when the
  // user goes back or may not.
  bool ConfirmFinalise();
  // With unposted transactions included: the unposted transactions of ticked lines must be
  // posted first. Asks "Proceed"; either way the ticks are saved for later first (so that
  // Cancel, or a posting that fails, keeps them), then posts them and reloads the lines
  // (posting may rewrite them). False when the user cancels or a posting fails.
  bool PostTickedUnposted();
  // Finalises: the finalised record (its discrepancy the difference shown) and the next
  // pending one, every ticked line stamped with it; its SequenceNumber.
  std::int32_t Finalise();

 private:
  void Load(const ReconciliationParams& params);

  ReconciliationMarks mMarks;
  std::vector<ReconciliationRowText> mTexts;
  std::vector<bool> mMarked;  // parallel to the candidates
  double mProcessed = 0;
  std::uint32_t mChanges = 0;
};
