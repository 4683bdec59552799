#include "trnentry/payment_cheque.h"

#include "forms/remt_form_printer.h"
#include "lists/list_print.h"

bool PrintPaymentCheque(CSelection& payments, const std::string& reference, std::string& text) {
  const std::string file = DefaultListPrintPath("Cheque " + reference);
  text.clear();
  if (!PrintRemittancesToPDF(kChequeFormName, payments, file, text)) return false;
  text = file;
  return true;
}
