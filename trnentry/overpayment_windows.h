// The windows of the overpayment dialogs (overpayment_dialogs.h) that the transaction window
// runs when a receipt or payment is more than the invoices it pays: Debtor Overpayment
// (FORM 3023 "F_OVERPAYDEBTOR") records a receipt's excess as an overpayment or as a debit
// and credit note pair on a suspense account; Overpay Creditor (FORM 25592
// "F_OVERPAYCRED") overpays the creditor through such a pair. Both show the excess from ^0
// and answer the transaction window's question of how the excess is recorded. The suspense
// code is looked up in the account choice list when a pattern ("@") is typed, and the
// debtor's window checks an edited code so when it is left (with the list's New… offer).
// Main thread.
#pragma once

#include <cstdint>

// How the excess of a receipt or payment over the invoices it pays is recorded: not at all
// (the user goes back to the amount), left on the receipt as an overpayment, or as a debit
// and credit note pair of the name on the document's suspense account.
enum class ExcessRecording { kGoBack, kOnReceipt, kNotePair };

constexpr std::int16_t kDebtorOverpaymentForm = 3023, kCreditorOverpaymentForm = 25592;

// Runs the debtor's (receipt) or the creditor's window modally: Go Back or Cancel answer
// kGoBack; the debtor's choice or the creditor's Overpay the recording.
// foreignCurrency: the receipt is in a foreign currency.
ExcessRecording RunOverpaymentWindow(bool receipt, bool foreignCurrency);
