/*
 * Opens the record window belonging to a table, either modally on the one record with a given code
 * or modelessly on a selection the caller supplies. Both paths look up the window by table, have
 * the window factory make it and pass the selection in a RecordWindowRequest. A window that takes
 * the selection nulls the request's pointer; one still there after the call is disposed here.
 */
#include "dialogs/related_record.h"

#include "accounting/ledger_posting_records.h"
#include "foundation/dialog_utils.h"
#include "dialogs/code_field_check.h"
#include "dialogs/record_window_request.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

struct RelatedWindow {
  std::int16_t table, type, form;
};
constexpr RelatedWindow kRelatedWindows[] = {{kNameTable, kNameWindowType, kNameWindowForm},
                                             {kJobTable, kJobWindowType, kJobWindowForm},
                                             {kProductTable, kItemWindowType, kItemWindowForm},
                                             {kAccountTable, kAccountWindowType, kAccountWindowForm}};

// Null for a table without an entry, so callers must test it before reading type or form.
const RelatedWindow* RelatedWindowOf(std::int16_t table) {
  for (const RelatedWindow& entry : kRelatedWindows)
    if (entry.table == table) return &entry;
  return nullptr;
}

// The window the factory makes for the type; null (anything else made disposed) when it
// makes no form.
CForm* MadeForm(std::int16_t type) {
  CBureaucrat* made = new_by_enum(type);
  auto* window = dynamic_cast<CForm*>(made);
  if (!window && made) made->Dispose();
  return window;
}

}  // namespace

bool RunRelatedRecordWindow(std::int16_t table, std::int16_t codeField, const std::string& code) {
  const RelatedWindow* related = RelatedWindowOf(table);
  OwnedRecord found = NewRecordOnSelection(table);
  // No match and several matches are both refused: the window must open on exactly one record.
  if (!related || code.empty() || posting_records::SelectText(*found, codeField, code) != 1) {
    SysBeep();
    return false;
  }
  CForm* window = MadeForm(related->type);
  if (!window) return false;
  // The window takes the one-record selection, browsing it.
  CSelection* selection = NewSelection(table);
  selection->UseSelection(found->Selection(), false);
  // With the cursor on no record, CRForm::ModeFor would choose duplicate instead of browse for
  // this one-record selection.
  selection->GoToFirst();
  RecordWindowRequest request;
  request.selection = selection;
  const bool accepted = RunModalForm(window, related->form, &request, nullptr);
  if (request.selection) request.selection->Dispose();
  return accepted;
}

// Consumes the selection even when it returns false, so the caller must not use or dispose it
// afterwards.
bool OpenRecordWindowOn(std::int16_t table, CSelection* selection) {
  const RelatedWindow* related = RelatedWindowOf(table);
  CForm* window = related ? MadeForm(related->type) : nullptr;
  RecordWindowRequest request;
  request.selection = selection;
  const bool opened = window && window->InitForm(related->form, &request, nullptr);
  if (request.selection) request.selection->Dispose();
  return opened;
}
