// The bank account that work done without a window takes when none is chosen: the
// document's bank account for payments (or receipts) when it suits, else the first bank
// account that does, as the windows' bank popups would offer it first. Main thread, a
// document open.
#pragma once

#include <string>

// Whether code names a bank account (System "BK") kept in currency (empty or the home code:
// the home currency); with realOnly, not a receipts holding account (Flags bit 0x2 clear).
bool IsBankAccountIn(const std::string& code, const std::string& currency, bool realOnly);

// The first bank account by code, not beginning with "~", that IsBankAccountIn takes;
// empty when none does.
std::string FirstBankAccountIn(const std::string& currency, bool realOnly);

// The document's bank account for payments (payments false: for receipts) when
// IsBankAccountIn takes it, else FirstBankAccountIn; empty when no bank account is kept in
// currency.
std::string DefaultBankAccountIn(bool payments, const std::string& currency, bool realOnly);
