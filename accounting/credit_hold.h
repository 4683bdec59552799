// Auto Credit Hold: a new sales invoice goes on hold when its debtor has an unposted sales
// invoice overdue by more than the document's grace days, or when the invoice takes what the
// debtor owes past its credit limit. The document preference "Auto Credit Hold when ... days
// overdue" turns it on; its caller reads it from the document. Main thread, with the
// document open.
#pragma once

#include <cstdint>

class CTransaction;

// The document's setting.
struct SCreditHoldRule {
  bool on = false;
  std::int16_t graceDays = 0;  // days an unposted invoice may be overdue
};

// Puts invoice (a new sales invoice, not yet written) on hold by the rule above; nothing when
// the rule is off or the invoice is on hold already. A name code that is not exactly
// one name beeps (not in headless runs) and leaves the invoice as it is.
void ApplyCreditHold(CTransaction& invoice, const SCreditHoldRule& rule);
