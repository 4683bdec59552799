// The journals the program writes itself: the rate-change journal and its reversal, the
// fix-up journals of back-posted transactions and the GST journal. A writer adds the journal
// transaction and its lines (all on tax code "*"); the currency journals it collected are
// posted as one selection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/types.h"
#include "records/record.h"

class CSelection;
class CTransaction;

// The currency delta ledger of an account code (any department dropped): "code-~~DEL".
std::string DeltaLedgerCode(const std::string& account);

// A rate as journal descriptions show it (up to 8 decimals, trailing zeros dropped).
std::string RateText(double rate);
// "Realised gain on EUR 1,000.00" and its kin (the amount alone without a code), localised.
std::string DifferenceText(bool realised, bool gain, ConstStr255Param code, double amount);

// Writes one JN journal: the header when made, each line as it is added. The caller holds
// the database transaction in which they are written. Main thread.
class CCurrencyJournalWriter {
 public:
  // OurRef is the next JN reference cut to 11 characters, its second character "X" when
  // marked; Description, TransDate and Period as given, TaxAmount 0.
  CCurrencyJournalWriter(Date1904 date, std::int16_t period, const std::string& description, bool marked);

  // A line on the account-department code: a positive amount a Debit, a negative one a
  // Credit, Gross its size, Tax 0, TaxCode "*", the journal's Period, the next Sort.
  void AddLine(const std::string& account, double amount, const std::string& description);
  int LineCount() const { return int(mLines.size()); }
  // Rewrites the journal's header under its lock (DieException when refused).
  void Rewrite(const std::function<void(CTransaction&)>& change);
  void SetGross(double gross);
  // Adds the journal to a Transaction selection.
  void AddTo(CSelection& journals);
  // Adds every line of this journal to other with its amount negated.
  void CopyNegatedLinesTo(CCurrencyJournalWriter& other) const;
  std::uint32_t Sequence() const { return mSequence; }

 private:
  struct Line {
    std::string account;
    double amount;
    std::string description;
  };
  Owned<CRecord> mJournal;
  Owned<CRecord> mDetail;
  std::uint32_t mSequence = 0;
  std::int32_t mSlot = 0;
  std::int16_t mPeriod = 0;
  std::vector<Line> mLines;
};

// Posts the journals silently; one that does not post is fatal ("rate change failed"),
// since the rate or the back-posted transaction would then stand without its differences.
void PostCurrencyJournals(CSelection& journals);
