// Overpayments and credits without their windows: the texts of a credit row (CCreditRec, the
// rows of the refund windows) and the two dialogs that ask how the excess of a receipt or
// payment is recorded and on which suspense account: Debtor Overpayment ("F_OVERPAYDEBTOR")
// and Overpay Creditor ("F_OVERPAYCRED"). The notes themselves are made by the transaction
// window and the posting code (accounting/overpayment_notes.h). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/refunds.h"
#include "dialogs/invoice_allocation.h"
#include "foundation/object.h"

class CSelection;

// A credit row's column: 0 "Credit Note" or "Overpayment", 2 its date, 3 its amount with two
// decimals, 4 its reference; "" for any other column.
std::string CreditRecText(const CCreditRec& row, std::int16_t column);

// A suspense account code is valid when its ledger (the code with "-" appended when it has
// none) exists exactly once and is not a control account's.
bool SuspenseAccountValid(const std::string& code);
// A typed suspense code: a pattern ("@") is cut back to the text before it, at most 14
// characters kept.
std::string SuspenseCodeTyped(const std::string& typed);

// The Overpay Creditor dialog: "I want to overpay this creditor" and the suspense account.
class CGetCreditorOPSuspense {
 public:
  CGetCreditorOPSuspense();  // the remembered suspense account; the check box off
  void OverpaySwitched(bool on) { mOverpay = on; }
  void CodeTyped(const std::string& typed) { mCode = SuspenseCodeTyped(typed); }
  bool CodeEnabled() const { return mOverpay; }
  const std::string& Code() const { return mCode; }
  bool OKEnabled() const { return mOverpay && SuspenseAccountValid(mCode); }
  // "Overpay": the code becomes the remembered suspense account.
  void After();

 private:
  bool mOverpay = false;
  std::string mCode;
};

// The Debtor Overpayment dialog: record the excess as a credit (a debit and credit note pair
// on the suspense account, R_NOTE) or as an overpayment (R_OP, not for a foreign currency).
class CGetDebtorOPSuspense {
 public:
  // A receipt in a foreign currency: only a credit note pair can record its excess.
  explicit CGetDebtorOPSuspense(bool foreignCurrency = false);
  bool OverpaymentAvailable() const { return !mForeignCurrency; }
  void ChooseNote(bool note);
  bool NoteChosen() const { return mNote; }
  bool CodeEnabled() const { return mNote; }
  std::string OKTitle() const { return mNote ? "Record Credit" : "Record Overpayment"; }
  void CodeTyped(const std::string& typed) { mCode = SuspenseCodeTyped(typed); }
  const std::string& Code() const { return mCode; }
  bool OKEnabled() const { return !mNote || SuspenseAccountValid(mCode); }
  // OK: the remembered suspense account and the remembered choice follow.
  void After();

 private:
  bool mForeignCurrency = false;
  bool mNote = false;
  std::string mCode;
};
