// The Receipt Details window (FORM 28062 "F_CHEQUEDET") over CReceiptDetails: the payer's
// bank, branch, account name and cheque number of one payment, or a card's expiry, name and
// number. The transaction window opens it from the ">" beside its payment method
// (trnentry/payer_details_dialog.h), the Process Order window from its own. Main thread.
#pragma once

#include <cstdint>

#include "books/payment_methods.h"

constexpr std::int16_t kReceiptDetailsForm = 28062;

// Runs the window modally on the details; true when accepted (the details then hold the
// typed texts, cut to their lengths and a card number masked), false with them unchanged.
bool RunReceiptDetailsWindow(PaymentDetails& details);

// The transaction window's ">" opens RunReceiptDetailsWindow.
void InstallReceiptDetailsWindow();
