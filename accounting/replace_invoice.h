// Replacing an invoice by another: when an import supersedes an earlier transaction (the
// shared import's update), the earlier one is taken away: an unposted invoice or order is
// deleted, a posted invoice cancelled by its reversal ("Deleted Invoice"). A debtor's
// invoice paid already gives its payments to the name as overpayments first, so the
// receipts keep what they took; what cannot be taken away is refused with the reason, and
// the replacements are deleted again. Main thread, with the document open and writable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Takes transaction seq away, inside one database transaction: "" when done, else why
// not: "Transaction does not exist"; an order or quote with a deposit ("Order has
// deposit") or shipped in part ("Order is partially shipped"); any other type than an
// invoice ("Not an invoice"); a cancelled one or a cancellation ("Transaction already
// cancelled"); a debtor's invoice paid by a receipt already in a GST return ("Payment has
// been processed for GST"), a creditor's invoice paid ("Creditor invoice has been paid");
// or the cancellation's own refusal. A posted invoice's reversal goes in its period and on
// its date, or in the current period today when its period is locked.
std::string CancelReplacedInvoice(std::int32_t seq);

// CancelReplacedInvoice of oldSeq; when it refuses, the replacements newSeqs are deleted
// again. The Transactions table is announced as changed; the refusal or "".
std::string ReplaceInvoice(std::int32_t oldSeq, const std::vector<std::uint32_t>& newSeqs);
