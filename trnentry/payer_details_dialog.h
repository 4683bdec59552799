// The Receipt Details window as the transaction window reaches it (its ">" beside the
// payment method): the banking layer installs the window at start-up. Main thread.
#pragma once

#include <cstdint>
#include <string>

// A payment's method and the payer's details: for a card (method 4) bank holds the expiry,
// branch the name on the card and accountName the card number.
struct PayerDetails {
  std::int32_t method = 0;
  std::string bank, branch, accountName, chequeNumber;
};

// Runs the window modally on the details; true when accepted, with the details edited.
using PayerDetailsDialog = bool (*)(PayerDetails& details);
void SetPayerDetailsDialog(PayerDetailsDialog dialog);
// Runs the installed window (false, the details unchanged, when none is installed).
bool RunPayerDetailsDialog(PayerDetails& details);
