// The transaction window's overpayment questions, answered by the banking layer's windows
// (installed at start-up): when a new receipt names a debtor who has overpaid before, the
// user may first apply that money to the debtor's invoices (Apply Overpayment); when a
// receipt or payment is more than the invoices it pays, the user says how the excess is
// recorded (Debtor Overpayment, Overpay Creditor). Main thread.
#pragma once

#include <string>

// Offers the debtor's earlier overpayments; true when one was applied.
using OverpaymentOffer = bool (*)(const std::string& debtorCode);
void SetOverpaymentOffer(OverpaymentOffer offer);
// Runs the installed offer (false when none is installed).
bool OfferOverpayment(const std::string& debtorCode);

// How the excess of a receipt or payment over the invoices it pays is recorded: not at all
// (the user goes back to the amount), left on the receipt as an overpayment, or as a debit
// and credit note pair of the name on the document's suspense account.
enum class ExcessRecording { kGoBack, kOnReceipt, kNotePair };
// Asks with the formatted excess in ^0: a debtor's receipt (receipt) or a creditor's
// payment; foreignCurrency: the receipt is in a foreign currency.
using ExcessQuestion = ExcessRecording (*)(bool receipt, bool foreignCurrency);
void SetExcessQuestion(ExcessQuestion question);
// Runs the installed question; without one the excess stays on the receipt or payment.
ExcessRecording AskExcessRecording(bool receipt, bool foreignCurrency);
