// The windows of the overpayment dialogs (overpayment_dialogs.h) that the transaction window
// runs when a receipt or payment is more than the invoices it pays: Debtor Overpayment
// (FORM 3023 "F_OVERPAYDEBTOR") records a receipt's excess as an overpayment or as a debit
// and credit note pair on a suspense account; Overpay Creditor (FORM 25592
// "F_OVERPAYCRED") overpays the creditor through such a pair. Both show the excess from ^0
// and are installed at start-up as the transaction window's excess question. The suspense
// code is looked up in the account choice list when a pattern ("@") is typed, and the
// debtor's window checks an edited code so when it is left (with the list's New… offer).
// Main thread.
#pragma once

#include <cstdint>

#include "trnentry/overpayment_offer.h"

constexpr std::int16_t kDebtorOverpaymentForm = 3023, kCreditorOverpaymentForm = 25592;

// Runs the debtor's (receipt) or the creditor's window modally: Go Back or Cancel answer
// kGoBack; the debtor's choice or the creditor's Overpay the recording.
ExcessRecording RunOverpaymentWindow(bool receipt, bool foreignCurrency);
// Installs RunOverpaymentWindow as the transaction window's excess question.
void InstallOverpaymentWindows();
