/*
 * Moves a column value's or saved filter's name, and a filter's scope, between the spec and the
 * dialog's items, with spec.kind deciding which items take part. ShowNamedRecord fills the form,
 * NamedRecordComplete tests it, and TakeNamedRecord writes it back to the spec; they share nothing
 * but their arguments. TableFieldNames stands apart and needs only a table number.
 */
#include "dialogs/calculation_record_kinds.h"

#include "controls/edit_text.h"
#include "controls/popup.h"
#include "foundation/pstring.h"
#include "records/field_list.h"
#include "platform/ui_port.h"

namespace {

constexpr std::size_t kNameLength = 31;
constexpr std::int16_t kGroupScopeItem = 3;

}  // namespace

bool IsNamedRecordKind(std::int16_t kind) { return kind == kColumnValue || kind == kSavedFilter; }

void ShowNamedRecord(CFieldDialog& form, const FieldDialogSpec& spec) {
  using D = CFieldDialog;
  const bool filter = spec.kind == kSavedFilter;
  form.SetTextString(D::T_VIS, filter ? "Search Expr" : "Column Value");
  if (filter) form.SetTextString(D::T_HEADING, "Filter Name:");
  if (auto* name = dynamic_cast<CXEditText*>(form.GetPane(D::E_HEADING))) name->maxLength = kNameLength;
  form.SetTextString(D::E_HEADING, spec.heading.substr(0, kNameLength));
  form.ShowItem(D::T_HEADING);
  form.ShowItem(D::E_HEADING);
  if (!filter || spec.filterScopes == kScopesNone) return;
  auto* scope = dynamic_cast<CPopup*>(form.GetPane(D::M_FILTER));
  if (!scope) return;
  std::int16_t chosen = spec.filterScope >= 1 && spec.filterScope <= kGroupScopeItem ? spec.filterScope : 1;
  if (spec.filterScopes == kScopesViewOnly) {
    // Without view groups the third scope is not offered.
    while (scope->LineCount() >= kGroupScopeItem) scope->DeleteItem(scope->LineCount());
    scope->SetItemText(2, "Current view only");
    if (chosen >= kGroupScopeItem) chosen = 1;
  }
  form.SetPopupItem(D::M_FILTER, chosen);
  form.ShowItem(D::M_FILTER);
}

bool NamedRecordComplete(CFieldDialog& form, const FieldDialogSpec& spec) {
  // Only a filter must have a name; a column value may leave its heading empty.
  if (spec.kind != kSavedFilter || !form.GetTextString(CFieldDialog::E_HEADING).empty()) return true;
  DoAlert("A name is required for the filter", "Please provide a name for your filter in the Filter Name field", 2,
          nullptr, kDefaultButtons, nullptr, nullptr, 0);
  form.SelectItem(CFieldDialog::E_HEADING);
  return false;
}

void TakeNamedRecord(CFieldDialog& form, FieldDialogSpec& spec) {
  spec.heading = form.GetTextString(CFieldDialog::E_HEADING).substr(0, kNameLength);
  if (spec.kind != kSavedFilter) return;
  // With no scopes offered the popup was not set up by ShowNamedRecord, so its item is not read
  // and scope 1 is stored.
  spec.filterScope = spec.filterScopes == kScopesNone ? 1 : form.GetPopupItem(CFieldDialog::M_FILTER);
}

std::vector<std::string> TableFieldNames(std::int16_t table) {
  std::vector<std::string> names;
  auto* list = new CFieldList;
  list->FillFromTable(table);
  list->SortByName();
  // The list counts from 1, and its separator lines are not names.
  for (std::int32_t k = 1; k <= list->Count(); ++k)
    if (const CNameString* name = list->NameAt(k); name && name->value != kFieldListSeparator)
      names.push_back(PStrToString(name->Text()));
  list->DisposeAll();
  return names;
}
