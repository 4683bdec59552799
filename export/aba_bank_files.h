// The Australian direct-entry (ABA) payment-file formats, balanced and non balanced, as
// steps of the payment-file protocol, found by their names in the payment-format table;
// and the bank of a BSB.
#pragma once

#include <string>
#include <string_view>

#include "export/payment_file_protocol.h"

// The step of that name; null when it is none of these formats' steps.
PaymentStep ABABankFileStep(std::string_view name);

// The bank mnemonic of an account number beginning with a BSB ("nnn-nnn"): three-digit
// prefixes are tried before two-digit ones; "???" when none matches. file gets the bank's
// own file name, or the mnemonic followed by ".ABA" ("unknown_bank.ABA" when none matches).
std::string ABABankMnemonic(const std::string& account, std::string* file = nullptr);
