// The transaction window's invoice grid: the Entry grid (CEntryPane) over the rows of a
// payment's or receipt's invoices, as the transaction window asks for it. Main thread.
#pragma once

// Installs it as the transaction window's invoice grid (start-up).
void InstallTransactionInvoiceGrid();
