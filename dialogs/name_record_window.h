// The record window of the name with a code, opened modally over a banking window (the
// payer's details button of Debtor Receipts and Apply Overpayment). Main thread.
#pragma once

#include <string>

class CBureaucrat;

// Opens the name's record window when exactly one name has the code; false (a beep) when
// none or several do.
bool ShowNameRecord(const std::string& code, CBureaucrat* owner);
