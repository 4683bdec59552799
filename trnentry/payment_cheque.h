// The cheque of a payment saved from the transaction window with Print ticked: the payment,
// its payee, amount and the invoices it settles, printed on the standard cheque layout
// ("Cheque" of the Forms plug-ins) into a PDF in the user's documents.
#pragma once

#include <string>

class CSelection;

inline constexpr const char* kChequeFormName = "Cheque";

// Prints the cheques of the payments of the selection into "<documents>/Cheque <reference>.pdf".
// True with text the file written; false with text the error (empty when the user did not
// load the cheque stationery).
bool PrintPaymentCheque(CSelection& payments, const std::string& reference, std::string& text);
