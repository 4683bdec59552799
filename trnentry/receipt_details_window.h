// The Receipt Details window (FORM 28062 "F_CHEQUEDET") over CReceiptDetails: the payer's
// bank, branch, account name and cheque number of one payment, or a card's expiry, name and
// number. The transaction window opens it from the ">" beside its payment method, the Process
// Order window from its own. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/payment_methods.h"

constexpr std::int16_t kReceiptDetailsForm = 28062;

// Runs the window modally on the details; true when accepted (the details then hold the
// typed texts, cut to their lengths and a card number masked), false with them unchanged.
bool RunReceiptDetailsWindow(PaymentDetails& details);

// A payment's method and the payer's details as the transaction window holds them: for a card
// (method 4) bank holds the expiry, branch the name on the card and accountName the card
// number.
struct PayerDetails {
  std::int32_t method = 0;
  std::string bank, branch, accountName, chequeNumber;
};

// The window over the transaction window's details; true when accepted, with them edited.
bool RunPayerDetailsWindow(PayerDetails& details);
