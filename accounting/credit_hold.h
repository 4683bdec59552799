// Auto Credit Hold: a new sales invoice goes on hold when its debtor has an unposted sales
// invoice overdue by more than the document's grace days, or when the invoice takes what the
// debtor owes past its credit limit. The document preference "Auto Credit Hold when ... days
// overdue" turns it on. Main thread, with the document open.
#pragma once

class CTransaction;

// Puts invoice (a new sales invoice, not yet written) on hold by the rule above; nothing when
// the preference is off or the invoice is on hold already. A name code that is not exactly
// one name beeps (not in headless runs) and leaves the invoice as it is.
void ApplyCreditHold(CTransaction& invoice);
