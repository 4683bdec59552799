/*
 * Shows one payment's details in a modal form and writes the edited texts back on acceptance. A
 * Request on the caller's stack carries the details in and the accepted flag out. CReceiptDetails
 * supplies the labels and texts beforehand and takes the typed ones afterwards.
 */
#include "trnentry/receipt_details_window.h"

#include "dialogs/record_fields.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  E_BANK = 1, E_BRANCH = 2, E_ACCT = 3, T_BANK = 4, T_ACCT = 5, T_BRANCH = 6, E_CHEQUE = 9, T_CHEQUE = 10
};

struct Request {
  PaymentDetails* details = nullptr;
  // Stays false until After runs, which is how a cancel is told from an acceptance.
  bool accepted = false;
};

class CReceiptDetailsWindow : public CForm {
 public:
  void Setup(void* parameter) override { mRequest = static_cast<Request*>(parameter); }

  bool Before(void* parameter) override {
    const CReceiptDetails::Shown shown = CReceiptDetails(*mRequest->details).Before();
    LimitField(*this, E_BANK, CReceiptDetails::kBankLength, 0);
    for (std::int16_t item : {E_BRANCH, E_ACCT, E_CHEQUE}) LimitField(*this, item, CReceiptDetails::kTextLength, 0);
    SetTextString(T_BANK, shown.bankLabel);
    SetTextString(T_BRANCH, shown.branchLabel);
    SetTextString(T_ACCT, shown.accountLabel);
    SetTextString(E_BANK, shown.bank);
    SetTextString(E_BRANCH, shown.branch);
    SetTextString(E_ACCT, shown.accountName);
    SetTextString(E_CHEQUE, shown.chequeNumber);
    // Hiding the cheque number leaves its text in the field, and After still reads it back with
    // the others.
    if (!shown.chequeShown) {
      HideItem(E_CHEQUE);
      HideItem(T_CHEQUE);
    }
    return CForm::Before(parameter);
  }

  void After() override {
    CReceiptDetails(*mRequest->details)
        .After(GetTextString(E_BANK), GetTextString(E_BRANCH), GetTextString(E_ACCT), GetTextString(E_CHEQUE));
    mRequest->accepted = true;
    CForm::After();
  }

 private:
  Request* mRequest = nullptr;
};

}  // namespace

bool RunReceiptDetailsWindow(PaymentDetails& details) {
  Request request;
  request.details = &details;
  RunModalForm(new CReceiptDetailsWindow, kReceiptDetailsForm, &request, nullptr);
  return request.accepted;
}

bool RunPayerDetailsWindow(PayerDetails& payer) {
  // Filled by position, so the values must keep the order of PaymentDetails' fields.
  PaymentDetails details{payer.method, payer.bank, payer.branch, payer.accountName, payer.chequeNumber};
  if (!RunReceiptDetailsWindow(details)) return false;
  payer = PayerDetails{details.kind, details.bank, details.branch, details.accountName, details.chequeNumber};
  return true;
}
