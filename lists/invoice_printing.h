// Printing transactions on the standard invoice form ("Invoice" of the Forms plug-ins) into
// a PDF in the user's documents, as the Transactions list and the transaction window print.
#pragma once

#include <string>

class CSelection;

// Prints the transactions of the selection (taken over: the form finds them through its
// "HighlightedTransactions" variable) into "<documents>/<title>.pdf". True with text the
// file written; false with text the error. Printing marks the transactions printed.
bool PrintOnInvoiceForm(CSelection* transactions, const std::string& title, std::string& text);
