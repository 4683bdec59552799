/*
 * Passes a selection of transactions to the form operation as a script variable that the request's
 * search names, so the form prints just those records.
 */
#include "lists/invoice_printing.h"

#include "foundation/pstring.h"
#include "lists/list_print.h"
#include "script/builtins/form_operation.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

bool PrintOnInvoiceForm(CSelection* transactions, const std::string& title, std::string& text) {
  auto* names = new CNameTable(nullptr, "invoices");
  CVariable* chosen = NewIdentifier(PStrConstant("HighlightedTransactions"), kValueSelection);
  chosen->mValue.kind = kValueSelection;
  chosen->mValue.payload.selection = transactions;
  names->Insert(chosen);
  FormRequest request;
  request.form = "Invoice";
  request.format = "pdf";
  request.output = DefaultListPrintPath(title);
  request.search = "HighlightedTransactions";
  request.variables = names;
  const bool printed = RunFormOperation(request, text);
  // The request only points at this table, so it is disposed after the run; a failed print reaches
  // this line too.
  names->DisposeAll();
  return printed;
}
