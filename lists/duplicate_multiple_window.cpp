/*
 * Lets the user choose debtors in a modal window and has the engine copy one invoice to each of
 * them. The caller's request carries the invoice in and the numbers of the copies out. The list is
 * built along with the form's items, Before then reads the invoice and fills the list, and After
 * makes the copies from the rows highlighted at that moment.
 */
#include "lists/duplicate_multiple_window.h"

#include <algorithm>
#include <string>

#include "accounting/invoice_duplicates.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/int_set.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t { B_OK = 1, L_LIST = 3, T_COUNT = 6, B_FIND = 8, B_FINDALL = 9 };
constexpr std::int16_t kDebtorsDeclaration = 968;
constexpr char kDebtors[] = "CustomerType = 2 and Kind > 0";

// The document's Auto Credit Hold preference.
SCreditHoldRule DocumentCreditHold() {
  SCreditHoldRule rule;
  rule.on = gGlobal->Boolean(kBooleanAutoCreditHold);
  rule.graceDays = gGlobal->Short(kShortCreditHoldGraceDays);
  return rule;
}

}  // namespace

// Builds the list item itself and leaves other items to the base. The name record owns its
// selection and is kept as a member, because the list goes on reading through it.
CPane* CDuplicate::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  mName = OwnedRecord(NewRecordForTable(kNameTable));
  CSelection* names = NewSelection(kNameTable);
  mName->AttachSelection(names);
  mName->ownsSelection = 1;
  mDebtors = new CRecList;
  mDebtors->screenScale = std::max(UIScaleFactor(), 1.0);
  mDebtors->Install(this, window, kDebtorsDeclaration, mName.get(), spec.bounds, item);
  return mDebtors;
}

bool CDuplicate::Before(void* parameter) {
  mRequest = static_cast<DuplicateRequest*>(parameter);
  CSelection* invoices = mRequest ? mRequest->invoices : nullptr;
  OwnedRecord invoice(NewRecordForTable(kTransactionTable));
  if (invoices) {
    // Loading through a clone leaves the current record of the caller's selection alone.
    invoice->AttachSelection(static_cast<CSelection*>(invoices->Clone()));
    invoice->ownsSelection = 1;
  }
  // The opening is given up when there is no selection, no list or no first invoice that can be
  // loaded.
  if (!invoices || !mDebtors || !invoice->LoadAt(0)) {
    abortOpening = true;
    return false;
  }
  mInvoice = std::int32_t(invoice->Selection()->CurrentSequenceNumber());
  mCurrency = invoice->GetFieldString(TransactionFields::Currency);
  HideItem(B_FIND);  // the list's own search field finds within it
  // Must follow the reading of the currency, which the search uses.
  ShowAllDebtors();
  return CForm::Before(parameter);
}

void CDuplicate::ShowAllDebtors() {
  CSelection* names = mName->Selection();
  names->SelectAll();
  std::string search = kDebtors;
  // With several currencies in use, an invoice in USD makes the search end in: and Currency =
  // "USD".
  if (gGlobal->Boolean(kBooleanMultiCurrencyEnabled))
    search += mCurrency.empty() ? " and Currency = \"\"" : " and Currency = \"" + mCurrency + "\"";
  RunSearchExpression(search.c_str(), names, false, true, nullptr, true);
  // Highlighting goes by row number, so it is cleared before the rows change; otherwise it would
  // land on other debtors.
  mDebtors->list->selection.SelectNone();
  mDebtors->list->ReloadRows();
  mDebtors->list->ScrollTo(0);
  mDebtors->Resort();
  AdjustControls();
}

void CDuplicate::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == B_FINDALL) ShowAllDebtors();
}

void CDuplicate::AdjustControls() {
  if (!mRequest) return CForm::AdjustControls();  // the items are still being made
  const std::int32_t chosen = mDebtors ? mDebtors->list->selection.Count() : 0;
  SetTextString(T_COUNT, std::to_string(chosen) + (chosen == 1 ? " debtor" : " debtors") + " highlighted");
  chosen > 0 ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
  // Set after the base call, so that this value is the one that stands.
  valid = chosen > 0;
}

// Codes are gathered in list order, and a highlighted row that fails to load is left out. The
// result goes into the caller's request.
void CDuplicate::After() {
  std::vector<std::string> codes;
  CRecordList& list = *mDebtors->list;
  for (std::int32_t row = 0; row < list.Rows(); ++row)
    if (list.selection.IsSelected(row) && list.LoadRow(row)) codes.push_back(list.Record()->GetFieldString(NameFields::Code));
  mRequest->made = DuplicateInvoiceForDebtors(mInvoice, codes, DocumentCreditHold());
  CForm::After();
}

std::vector<std::int32_t> RunDuplicateMultiple(CSelection& invoices) {
  // Without a screen nobody could answer the modal window, so nothing is copied and the result is
  // empty.
  if (HeadlessFlag || !gWindowSystem) return {};
  DuplicateRequest request;
  request.invoices = &invoices;
  RunModalForm(new CDuplicate, kDuplicateMultipleForm, &request, nullptr);
  return request.made;
}
