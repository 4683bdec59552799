// CProcessPayForm: the modal window "Creditor Cheque Run" (FORM 29132 "F_PROCESSPAY"), the
// second step of a creditor payment run. It shows what CProcessPay (cheque_run.h) gathered -
// the summary of the marked invoices, the bank account, period, date, analysis, discount
// account and the first (and optionally last) payment number - hands each change to it, and
// Next builds the run's payments. Back returns to Pay Creditors; Cancel and Back hand the
// offered number back. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "banking/cheque_run.h"
#include "ui/framework/form.h"

constexpr std::int16_t kChequeRunForm = 29132;

class CProcessPayForm : public CForm {
 public:
  CProcessPayForm();
  ~CProcessPayForm() override;

  bool Before(void* parameter) override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;
  void Cancel() override;
  void Dispose() override;

  CProcessPay* ChequeRun() const { return mPay.get(); }

 private:
  void ShowNumbers();
  void ShowDiscount();

  std::unique_ptr<CProcessPay> mPay;
};

// The run's second step, modally: true when Next built the payments.
bool RunChequeRunWindow(PaymentRunSettings& settings);
