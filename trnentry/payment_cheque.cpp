/*
 * Asks for a PDF path, then prints to it; text is cleared first, so an empty path fails without an
 * error.
 */
#include "trnentry/payment_cheque.h"

#include "forms/remt_form_printer.h"
#include "dialogs/list_print.h"

bool PrintPaymentCheque(CSelection& payments, const std::string& reference, std::string& text) {
  text.clear();
  const std::string file = AskPdfPath("Cheque " + reference);
  if (file.empty()) return false;
  if (!PrintRemittancesToPDF(kChequeFormName, payments, file, text)) return false;
  text = file;
  return true;
}
