// The invoice matcher of statement lines: which outstanding invoices of a customer or
// supplier the money of a statement line pays, oldest first, counting what the statement's
// other lines already apply to each invoice. Used when a rule gives a line to a name or to
// one invoice. Reads the books; writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "accounting/allocation_posting.h"
#include "foundation/dates.h"
#include "import/statement_line.h"

// The payment record of amount paid by (type "CP") or received from ("CR") the name: the
// given invoice alone, or else the name's posted invoices of the side (customer invoices
// "DII" for a receipt, supplier invoices "CII" for a payment; a code ending in "." takes in
// the names it heads), oldest TransDate first, each paid up to what it still owes less what
// the other lines apply. None when no invoice is found or money is left over, except that a
// customer (CustomerType 2) keeps the rest as an overpayment. In a document with multiple
// currencies the record takes the name's currency.
std::optional<SAllocationRequest> AllocateAmountToInvoices(const std::string& nameCode, double amount, Date1904 date,
                                                           const std::string& type, std::uint32_t invoice,
                                                           const StatementLines& lines);

// The NameCode of the transaction with that SequenceNumber; empty when there is none.
std::string InvoiceNameCode(std::uint32_t invoice);
