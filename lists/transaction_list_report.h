// The printed transaction list: a report of the list's rows with the list's columns and,
// before the Gross column (unless the document keeps no tax), a Net and a tax column; the
// tax of a payment or receipt is estimated from the invoices it is allocated to and printed
// in italics. Rows may be subtotalled by the sort column; the totals line gives the net, tax
// and gross sums, the outstanding and to-pay sums and the number of transactions. Each row
// links back to its transaction ("[Transaction:SequenceNumber=%d]"). Lines grow as long as
// their cells need. Main thread.
#pragma once

#include <string>

#include "dialogs/list_print.h"

class CRecord;
class CTransListPane;

// The tax of a payment or receipt estimated from its allocations: for each invoice it pays,
// the invoice's line taxes (lines with a negative Flags left out) times the share of the
// invoice's Gross allocated, negated when a payment pays a sales invoice or a receipt a
// purchase invoice. The transaction is loaded in transaction.
double EstimatedAllocatedTax(CRecord& transaction);

// Prints the pane's rows; the file written (empty when the output could not be opened).
std::string PrintTransactionList(CTransListPane& pane, ListPrintRequest request);
