// CCancelConf: the modal window "Cancel Transaction" (FORM 29489 "F_CANCEL") in which
// Cancel Transaction... asks for the period, date, analysis and description of the reversal
// it will post, offered the cancellation's defaults. A date outside the open periods is
// refused and the period follows the date. "Do not show on statement" is offered only for
// invoices (CI, DI) and for payments and receipts (CP, CR) that have a name. OK fills the
// details (Return presses OK too); Cancel leaves the transaction as it is. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

class CTransaction;
struct CancelDetails;

constexpr std::int16_t kCancelConfirmationForm = 29489;

// The window's parameter: the transaction cancelled (read) and the details offered.
struct CancelConfirmationRequest {
  CTransaction* transaction = nullptr;
  CancelDetails* details = nullptr;
};

class CCancelConf : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  // Return presses OK from any field: the window asks for its few details and posts.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;

 private:
  CancelDetails* mDetails = nullptr;
  bool mOffersNoStatement = false;
};

// Opens the window over the details; true when OK filled them. A run without windows
// leaves them as they are and answers true.
bool RunCancelConfirmation(CTransaction& trans, CancelDetails& details);

// Makes the window the confirmation of Cancel Transaction... (start-up).
void InstallCancelConfirmationWindow();
