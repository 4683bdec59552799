// The GST journal of a finalised cycle: for each tax code and side of the return, the side's
// tax moved out of the code's control account into the GST suspense account (a secondary
// tax into the QST suspense account), so the control accounts start the next cycle at zero
// and the suspense account holds what is to be paid or claimed. Written unposted while the
// cycle's totals are stored, posted once they are saved. Main thread, inside the
// finalisation's database transaction.
#pragma once

#include <cstdint>

#include "accounting/currency_journal_writer.h"
#include "accounting/gst_return.h"
#include "foundation/dates.h"

class CGSTJournal {
 public:
  // The JN header: the next journal reference, dated endDate (due the same day) in its open
  // period, Gross total, "GST for 2 Mths; Cycle 7", TaxCycle the cycle finalised.
  CGSTJournal(std::int16_t cycle, double total, Date1904 endDate);

  // The lines of entry's side (kGSTReceived or kGSTPaid) when it counted transactions with
  // tax, or when the code takes part in a composite with a GST component.
  void AddCode(const CGSTEntry& entry, int side);

  // Posts the journal silently; false (logged) when it does not post.
  bool Post();
  std::uint32_t Sequence() const { return mWriter.Sequence(); }

 private:
  CCurrencyJournalWriter mWriter;
};
