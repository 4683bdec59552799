// The marks of one bank reconciliation while its window is open: the account's lines that may
// be reconciled (the candidates, with the texts their list shows), which of them are ticked
// and in which order (the statement facsimile, with its running balance), the running totals
// (amount processed, calculated closing, difference), a change counter, and the three ways a
// reconciliation ends: Finish Later (the marks stored as -1, -2 ... in marking order),
// finalising (the lines stamped with the finalised reconciliation, after the out-of-balance
// questions), or nothing written (Cancel, Start Over). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "banking/reconciliation_summary.h"

// What a candidate line's row shows.
struct ReconciliationRowText {
  std::uint16_t type = 0;  // the transaction type's code (first letter in the high byte)
  std::string date, description, analysis, status, reference;
  bool posted = true;
  bool held = false;            // the transaction is on hold (it cannot be posted so)
  std::int32_t transaction = 0;  // its SequenceNumber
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
  // The candidates read again from the document (after a transaction was changed, cancelled
  // or added) with the same lines ticked, in the same order.
  void Refresh();
  // Sum Selection over candidates: how many, their debits (money in) and credits.
  struct LineSums {
    std::int32_t lines = 0;
    double debits = 0, credits = 0;
  };
  LineSums Sum(const std::vector<std::size_t>& candidates) const;
  // The other candidates whose transaction has the candidate's Analysis (letter case aside,
  // so an empty one matches every empty one) and whose tick is not on: what ticking or
  // unticking the candidate as a group takes with it.
  std::vector<std::size_t> Group(std::size_t candidate, bool on) const;

  // Whether the candidate's transaction is on hold (a held transaction must be taken off
  // hold before its line is ticked, so that it can be posted).
  bool IsHeld(std::size_t candidate) const;
  // Takes the candidate's transaction off hold, under its write lock for the one write;
  // false when another user has it locked (it stays held).
  bool TakeOffHold(std::size_t candidate);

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
  // The summary was printed as the ticks stand now.
  void SummaryPrinted();
  // A summary was printed and ticks changed since.
  bool ChangedSincePrinted() const { return mPrinted && mChanges != mPrintedAt; }

  // Finish Later: in one database transaction every candidate gets -(1 + its place in the
  // statement) when ticked, 0 when not (written only when it changes).
  void FinishLater();

  // Finish: the questions before finalising (the statement does not balance; ticks changed
  // since the summary was printed, when printAgain prints it again; the ledger does not
  // agree; privilege 119 for an out-of-balance one; the last "Finalise"); false when the
  // user goes back or may not.
  bool ConfirmFinalise(const std::function<bool()>& printAgain = {});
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
  bool mPrinted = false;
  std::uint32_t mPrintedAt = 0;  // mChanges when the summary was last printed
};
