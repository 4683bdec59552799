// CAging: the Age Debtor Balances window (FORM 5027 "F_AGING"), opened by Accounts > Age
// Debtor Balances (2018). It says when the debtors were last aged (with a warning mark
// when that was less than 25 days ago) and offers a cut-off date, the end of the current
// period: with "Do not age invoices dated after" set, later invoices stay current. Age
// rolls every customer's aging one cycle on (AgeDebtors); when the invoices cannot be
// locked nothing changes and the user is told. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"
#include "ui/framework/form.h"

constexpr std::int16_t kAgeDebtorsForm = 5027;

class CAging : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // Whether the last aging was recent enough to warn (the warning mark shows).
  bool Warned() const { return mWarned; }

 private:
  bool mWarned = false;
  bool* mAged = nullptr;  // the runner's answer: whether the debtors were aged
};

// "Debtors were last aged on <date>." or "Never" when they never were.
std::string LastAgedText(Date1904 lastAged);
// Whether a last aging at lastAged is less than 25 days before now.
bool AgedRecently(Date1904 lastAged, Date1904 now);

// Runs the window modally; true when the debtors were aged. False without windows.
bool RunAgeDebtorBalances();
