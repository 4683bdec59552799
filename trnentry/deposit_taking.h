// The transaction window's deposits: after a sales invoice is posted with its Deposit box
// checked, or an order is saved to "Receive deposit for order" / "Pay deposit for order", the
// banking layer's Receive Deposit window (installed at start-up) takes money against it. An
// order's deposit is written and posted in a database transaction the window leaves open:
// the opener's writeOrder then stores the order (its OrderDeposit grown) inside it, and the
// deposit is linked to the order before that transaction ends. Main thread.
#pragma once

#include <functional>
#include <string>

class CTransaction;

// Runs the window on the saved source with the prompt above the amount; true when a
// deposit was taken. writeOrder is called, inside the deposit's database transaction, only
// when an order deposit was posted.
using DepositTaker = bool (*)(CTransaction& source, const std::string& prompt,
                              const std::function<void()>& writeOrder);
void SetDepositTaker(DepositTaker taker);
// Runs the installed window (false, taking nothing, when none is installed).
bool TakeDeposit(CTransaction& source, const std::string& prompt, const std::function<void()>& writeOrder);
