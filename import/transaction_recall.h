// The recall of an earlier transaction that an imported one replaces (the shared import's
// update and discard, and the XML import's): an unposted transaction, of any type, is
// deleted with its detail lines and recurrence schedule; a posted invoice is cancelled (its
// reversal written and posted, Cancel Transaction's defaults). Every refusal comes before
// anything changes. Main thread, with the document open and writable.
#pragma once

#include <cstdint>
#include <string>

// The types an import may replace: invoices and orders (DI, CI, PO, SO, QU), by the first
// two letters of the imported transaction's Type.
bool ImportMayReplaceType(std::uint16_t typeCode);

// Why transaction sequence may not be recalled now, "" when it may: "Transaction not
// found", one another user holds ("Record was locked by another user"), or, with
// unpostedOnly, a posted one ("Transaction is posted"); a posted one that is no invoice
// ("Not an invoice") or already cancelled ("Transaction already cancelled").
std::string RecallRefusal(std::uint32_t sequence, bool unpostedOnly);
// Recalls transaction sequence: "" when done, else the refusal (RecallRefusal's, or the
// cancellation's).
std::string RecallTransaction(std::uint32_t sequence, bool unpostedOnly);
