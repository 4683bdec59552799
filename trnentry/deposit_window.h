// The Receive Deposit window (FORM 29925 "F_DEPOSIT") over CDepositForm: the amount, payment
// method, bank account, reference and analysis of a deposit on a saved sales invoice, sales
// order or purchase order ("Pay Deposit" for a purchase order); an order also names the
// deposits product, the date and the period, while an invoice's window is cut off above that
// part. OK takes the deposit, "No Deposit" hands the proposed receipt number back. The
// transaction window opens it after a sales invoice is posted with its Deposit box checked,
// or an order is saved to "Receive deposit for order" / "Pay deposit for order". Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CTransaction;

constexpr std::int16_t kDepositForm = 29925;

// Runs the window modally on the saved source with the prompt shown above the amount; true
// when a deposit was taken. An order deposit leaves its database transaction open: then
// writeOrder stores the order inside it, the deposit is linked to the order and the
// transaction ends.
bool RunDepositWindow(CTransaction& source, const std::string& prompt, const std::function<void()>& writeOrder);
