// Get Info of the transaction window: the Transaction Info window (the banking layer's,
// installed at start-up) run modally over the transaction the window shows. The window holds
// the transaction locked, so Transaction Info only hands back the "Don't Show on Statement"
// state the user left; the transaction window writes it when it saves. Main thread.
#pragma once

#include <cstdint>

// Runs the window over the stored transaction of that sequence number; noStatement: in, the
// state the transaction window has; out, the state the user left. True when accepted.
using TransactionInfoRunner = bool (*)(std::uint32_t sequence, bool& noStatement);
void SetTransactionInfoRunner(TransactionInfoRunner runner);
// Runs the installed window; false, noStatement untouched, when none is installed.
bool RunTransactionInfo(std::uint32_t sequence, bool& noStatement);
