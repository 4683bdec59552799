/*
 * Prints a selection of transactions into a PDF the user names, by one of two paths. A non-empty
 * selection of payments alone goes to the remittance printer; anything else runs the Invoice form,
 * which gets the selection as a script variable. PrintOnInvoiceForm takes the selection over from
 * the call on, even when no file is chosen.
 */
#include "dialogs/invoice_printing.h"

#include "forms/remt_form_printer.h"
#include "foundation/pstring.h"
#include "dialogs/list_print.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/form_operation.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

namespace {

// Whether every transaction of the selection is a payment ("CP").
bool AllPayments(CSelection& transactions) {
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  transaction->Selection()->UseSelection(&transactions, false);
  for (std::int32_t i = 0; i < transaction->Selection()->Count(); ++i) {
    Str255 type;
    if (!transaction->LoadAt(i)) return false;
    // Matches only the start of the type text, so CP followed by more characters counts as a
    // payment too.
    if (PStrToString(transaction->ShortFieldText(TransactionFields::Type, type)).rfind("CP", 0) != 0) return false;
  }
  // An empty selection skips the loop and gives false, so it takes the invoice path.
  return transaction->Selection()->Count() > 0;
}

}  // namespace

bool PrintOnInvoiceForm(CSelection* transactions, const std::string& title, std::string& text) {
  text.clear();
  const std::string file = AskPdfPath(title);
  if (file.empty()) {
    if (transactions) transactions->Dispose();
    return false;
  }
  if (transactions && AllPayments(*transactions)) {
    Owned<CSelection> payments(transactions);
    if (!PrintRemittancesToPDF(kRemittanceFormName, *payments, file, text)) return false;
    text = file;
    return true;
  }
  auto* names = new CNameTable(nullptr, "invoices");
  CVariable* chosen = NewIdentifier(PStrConstant("HighlightedTransactions"), kValueSelection);
  chosen->mValue.kind = kValueSelection;
  chosen->mValue.payload.selection = transactions;
  names->Insert(chosen);
  FormRequest request;
  request.form = "Invoice";
  request.format = "pdf";
  request.output = file;
  request.search = "HighlightedTransactions";
  request.variables = names;
  const bool printed = RunFormOperation(request, text);
  // Must follow RunFormOperation, because the request points at this table.
  names->DisposeAll();
  return printed;
}
