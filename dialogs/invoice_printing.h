// Printing transactions on the standard forms into a PDF in the user's documents, as the
// Transactions list and the transaction window print: invoices and other transactions on the
// standard invoice form ("Invoice" of the Forms plug-ins), payments as remittance advices on
// the standard remittance form ("Cheque Remittance").
#pragma once

#include <string>

class CSelection;

inline constexpr const char* kRemittanceFormName = "Cheque Remittance";

// Prints the transactions of the selection (taken over: the invoice form finds them through
// its "HighlightedTransactions" variable) into the PDF the save dialog names, offering
// "<documents>/<title>.pdf" (AskPdfPath); a selection of payments only prints their
// remittances. True with text the file written; false with text the error, or empty when the
// user cancelled. Printing on the invoice form marks the transactions printed.
bool PrintOnInvoiceForm(CSelection* transactions, const std::string& title, std::string& text);
