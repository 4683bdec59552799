// The Apply Overpayment window (FORM 31010 "F_RECEIVEMINI") over CReceiveMini: one receipt's
// amount, date, reference and payer above the grid of the payer's open invoices, over which
// the amount is spread by hand or with Distribute. In apply mode Apply writes the allocation
// of an earlier overpayment at once (asking the write-off and discount accounts first when
// some are used); in allocate-only mode it only hands the allocation back. The transaction
// window offers a debtor's earlier overpayments through it when a new receipt names the
// debtor. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/invoice_allocation.h"

constexpr std::int16_t kApplyOverpaymentForm = 31010;

// Runs the window modally over the request (its rows are changed in place); true on Apply.
bool RunApplyOverpaymentWindow(AllocationRequest& request);

// The debtor's earlier overpayments offered (Prev Overpayment); the one chosen is applied to
// the debtor's open invoices in the Apply Overpayment window. True when it was applied.
bool ApplyOverpaymentFromTransaction(const std::string& debtorCode);
