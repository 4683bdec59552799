// The transaction window's invoice grid: the Entry grid (CEntryPane) over the rows of a
// payment's or receipt's invoices, as the transaction window asks for it. Main thread.
#pragma once

#include <memory>

#include "trnentry/invoice_payment.h"

// A new grid for the "Payment on Invoice" tab of one transaction window.
std::unique_ptr<CInvoicePaymentGrid> MakeInvoicePaymentGrid();
