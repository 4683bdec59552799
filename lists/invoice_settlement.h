// Receipt This Invoice and Pay This Invoice: the unposted receipt ("CRD") from the debtor of
// a posted sales invoice, or payment ("CPC") to the creditor of a posted purchase invoice, of
// what the invoice still owes (the prompt-payment amount while that offer stands) less what
// unposted receipts and payments already set against it will apply, from the
// default bank account, with the invoice as its pending allocation. Posting it settles the
// invoice through the allocation posting. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CRecord;

// Record commands of the transaction list's context menu.
constexpr std::int32_t kPayThisInvoiceCommand = 80000, kReceiptThisInvoiceCommand = 80002;

// The command that settles the loaded transaction: kReceiptThisInvoiceCommand for a posted
// sales invoice, kPayThisInvoiceCommand for a posted purchase invoice that is not paid
// (three letters ending in "C"); 0 for anything else.
std::int32_t SettlementCommandFor(CRecord& transaction);

struct InvoiceSettlement {
  std::int32_t sequence = 0;  // of the receipt or payment made; 0 when none
  std::int32_t slot = 0;      // its record's slot
  std::string refusal;        // why none was made
};

// Makes the receipt or payment for the invoice with that sequence number, in one database
// transaction. Refused: an invoice that is gone, not settled by the command, on hold
// ("Invoice is on hold"), in a foreign currency, owes nothing once the unposted settlements
// are counted, or has no bank account to settle it from.
InvoiceSettlement SettleInvoice(std::int32_t invoiceSequence, std::int32_t command);
