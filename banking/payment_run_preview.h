// The payment run preview (FORM "F_CHQPREVIEW"), the third step of a payment run, without
// its window: the payments the cheque run built, reordered at will (their numbers follow the
// order), printed as plain remittance advices, a payment summary or a layout's cheques and
// remittances (remittance_printing.h), with the confirmation of how far a cheque print got;
// then Finish creates and posts one payment ("CPC") per payee with its allocations, all in one
// database transaction of kind 11. Back and Cancel hand every number back. With printOnly the
// same window prints the remittance of existing payments and creates nothing. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banking/payment_run.h"

// What the Print Confirmation window (FORM "F_CHQCONFIRM") answers: 1 all cheques printed,
// 2 none printed, 3 printed up to lastNumber.
struct ChequePrintResult {
  std::string firstNumber;
  std::string lastNumber;
  std::int16_t result = 1;
};

// The Print Confirmation window without its window: item 3 chosen first with lastNumber shown
// (disabled); item 6 makes it editable; a typed number is held between firstNumber - 1 and
// lastNumber (with a beep when pulled back).
class CChqPrtConfirm {
 public:
  explicit CChqPrtConfirm(ChequePrintResult& record);
  // 3 all printed, 5 none printed, 6 printed up to the typed number.
  void Choose(std::int16_t item) { mItem = item; }
  bool NumberEnabled() const { return mItem == 6; }
  // The number field left: clamped into the range.
  void NumberLeft(const std::string& typed);
  const std::string& Number() const { return mNumber; }
  bool OKEnabled() const;
  // Stores result (and the typed number as lastNumber for item 6).
  void After();

 private:
  ChequePrintResult& mRecord;
  std::int16_t mItem = 3;
  std::string mNumber;
};

class CChqPreview {
 public:
  explicit CChqPreview(PaymentRunSettings& settings);

  // The window's title texts and state: lastNumber the reference of the last payment; the
  // Finish button reads "Next" for an electronic run.
  std::string FinishTitle() const { return mSettings.electronic ? "Next" : "Finish"; }
  const std::string& LastNumber() const { return mLastNumber; }
  bool Printed() const { return mPrinted; }
  // Reordering is allowed until a cheque print run has been confirmed; Back and Cancel too.
  bool ReorderAllowed() const { return !mChequesConfirmed && !mSettings.printOnly; }
  bool BackAllowed() const { return !mChequesConfirmed && !mSettings.printOnly; }

  std::size_t PaymentCount() const { return mSettings.payments.size(); }
  CTempChqInfo& Payment(std::size_t row) { return *mSettings.payments[row]; }

  // The pane moved the payment at row from to row to: the rows between take the numbers in
  // their new order (RenumberCheques over the moved range).
  void MovePayment(std::size_t from, std::size_t to);
  // Gives the rows first..last (either order) consecutive numbers from the lower row's number.
  void RenumberCheques(std::size_t first, std::size_t last);

  // The print of a layout printed cheques: the Print Confirmation's answer applies. Printed up
  // to N removes every payment after N (their invoices keep their pay amounts).
  void ChequesPrinted(const ChequePrintResult& answer);
  // Something printed.
  void NotePrinted() { mPrinted = true; }

  // Finish (item 11): asks "Create and post payments?" (or, for an electronic run with
  // nothing printed, whether to go on to Electronic Payments); true when created and posted.
  bool Finish();
  // Creates and posts the payments (nothing with printOnly); their SequenceNumbers, empty when
  // a payment was refused before anything was written (the refusal shown).
  std::vector<std::int32_t> After();
  // Cancel: asks "Discard payments?" (not for printOnly or Back); false for "Go Back". Then
  // every number goes back to its sequence and the payments are disposed.
  bool CancelAndClose();
  // Back: the cheque run again, with every number handed back.
  void Back();

 private:
  std::uint16_t SequenceCode() const;
  std::string SequenceBank() const;

  PaymentRunSettings& mSettings;
  std::string mLastNumber;
  bool mPrinted = false;
  bool mChequesConfirmed = false;
};
