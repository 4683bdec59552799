// Duplicate Multiple: one copy of a sales invoice for each of several debtors. Each copy is a
// new unposted sales invoice with the next invoice number, the debtor's code, name,
// receivables account, terms and hold, the invoice's date and lines (cleared of what a copy
// must not inherit, with their system lines made anew for the new debtor), in the invoice's
// period while that is open and within the last year, else in the current period. A copy
// goes on hold by the debtor's hold and the Auto Credit Hold rule (credit_hold.h); the
// schedule of a recurring invoice moves to the (first) copy. All copies are written in one
// database transaction of kind 3 under a progress window. Main thread, with the document
// open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/credit_hold.h"

// The copies' sequence numbers, in the debtors' order; a debtor that is not a name is
// skipped. Nothing is made when the invoice is not a sales invoice.
std::vector<std::int32_t> DuplicateInvoiceForDebtors(std::int32_t invoiceSequence,
                                                     const std::vector<std::string>& debtorCodes,
                                                     const SCreditHoldRule& hold);
