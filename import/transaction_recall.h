// The recall of an earlier transaction that an imported one replaces (the shared import's
// update and discard, and the XML import's): the checks the import makes first; the recall
// itself is the accounting engine's ReplaceInvoice (accounting/replace_invoice.h), which
// deletes an unposted invoice or order and cancels a posted invoice. Main thread, with the
// document open and writable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The types an import may replace: invoices and orders (DI, CI, PO, SO, QU), by the first
// two letters of the imported transaction's Type.
bool ImportMayReplaceType(std::uint16_t typeCode);

// Why transaction sequence may not be recalled now, "" when it may: "Transaction not
// found", one another user holds ("Record was locked by another user"), or, with
// unpostedOnly, a posted one ("Transaction is posted"); a posted one that is no invoice
// ("Not an invoice") or already cancelled ("Transaction already cancelled").
std::string RecallRefusal(std::uint32_t sequence, bool unpostedOnly);
// Recalls transaction sequence for the replacements written: "" when done; else the
// refusal (RecallRefusal's, or ReplaceInvoice's), and the replacements are deleted again.
std::string RecallTransaction(std::uint32_t sequence, bool unpostedOnly, const std::vector<std::uint32_t>& written);
