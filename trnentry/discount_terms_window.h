// CTermsForm: the modal window "Discount Terms" (FORM "F_TERMS") in which an invoice is given
// prompt-payment discount terms of its own instead of its name's: the own-terms flag, the
// terms (within a number of days of the invoice date, or by a day of the next month) and the
// discount in percent, edited in the transaction record itself. Unchecking the box clears
// the flag only; the terms stay on the record. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

class CTransaction;

constexpr std::int16_t kDiscountTermsForm = 20746;

class CTermsForm : public CForm {
 public:
  enum Item : std::int16_t {
    M_TERMSPPD = 1, E_TERMSPPD = 2, E_PPD = 3, T_TERMSPPD = 4, C_PPDHEAD = 5, T_PPD = 6, T_PPDDISC = 7
  };
  // The lines of M_TERMSPPD.
  enum Terms : std::int16_t { kNoTerms = 1, kNextMonth = 2, kWithinDays = 3 };

  // parameter: the transaction record whose terms the window edits.
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;

 private:
  CTransaction* mTrans = nullptr;
};

// Opens the window over the transaction's terms; true when OK stored them.
bool RunDiscountTerms(CTransaction& trans);
