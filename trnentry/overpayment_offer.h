// The transaction window's offer of a debtor's earlier overpayments: when a new receipt names
// a debtor who has overpaid before, the user may first apply that money to the debtor's
// invoices (the banking layer's Apply Overpayment window, installed at start-up). Main thread.
#pragma once

#include <string>

// Offers the debtor's earlier overpayments; true when one was applied.
using OverpaymentOffer = bool (*)(const std::string& debtorCode);
void SetOverpaymentOffer(OverpaymentOffer offer);
// Runs the installed offer (false when none is installed).
bool OfferOverpayment(const std::string& debtorCode);
