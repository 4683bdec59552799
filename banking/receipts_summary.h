// The payment summary of a batch of debtor receipts (the Debtor Receipts window's Print…):
// the company's name, then per receipt its debtor, number, date and amount with the first
// invoice it pays, what it writes off there and what it allocates, a line for each further
// invoice, and what it leaves unallocated; last the batch's total. Main thread.
#pragma once

#include "banking/report_destination.h"

class ReceiptBatch;

// False when the report could not be opened or failed.
bool PrintReceiptsSummary(const ReceiptBatch& batch, const ReportDestination& destination);
