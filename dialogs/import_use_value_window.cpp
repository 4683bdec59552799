/*
 * Edits one import map entry in a modal form that reaches the caller's entry through a pointer.
 * RunImportUseValueWindow turns away kinds that take no value and hands the form an
 * ImportUseValue; Before turns the entry's kind and text into radio buttons and fields,
 * EnableItems follows the chosen kind after each hit, and After writes the controls back. Nothing
 * is stored in the entry before After runs.
 */
#include "dialogs/import_use_value_window.h"

#include <string>

#include "controls/edit_text.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/importer.h"
#include "dialogs/calculation_dialog.h"
#include "dialogs/import_map_options.h"
#include "storage/schema.h"
#include "records/schema_tables.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kValueMost = 128, kTextMost = 255;

}  // namespace

std::vector<std::string> UseValueNames(std::int16_t mapTable) {
  std::vector<std::string> names;
  // Numbering starts after the record header fields, and a field whose Pascal name has length zero
  // is left out. For an unknown table the list holds just the source columns.
  if (const TableDescriptor* table = SchemaTable(mapTable))
    for (std::int16_t field = kRecordHeaderFields; field < table->fieldCount; ++field)
      if (table->fields[field].name && table->fields[field].name[0] != 0) names.push_back(PStrToString(table->fields[field].name));
  for (std::int32_t column = 1; column <= kColumnIdentifiers; ++column) names.push_back("_" + std::to_string(column));
  return names;
}

bool TakesUseValue(const CMapEntry& entry) {
  return entry.kind == kMapFixedValue || entry.kind == kMapWorkItOut || entry.kind == kMapCalculatedBefore ||
         entry.kind == kMapCalculatedAfter;
}

bool CImpFieldForm::Before(void* parameter) {
  mUse = static_cast<ImportUseValue*>(parameter);
  if (!mUse || !mUse->entry) return CForm::Before(parameter);
  const CMapEntry& entry = *mUse->entry;
  const std::string text = entry.text.value_or("");
  if (auto* value = dynamic_cast<CXEditText*>(GetPane(E_VALUE))) value->maxLength = kValueMost;
  // Gives the before/after pair a choice even when the entry is not calculated, so a user who
  // switches to the expression finds one already set.
  SelectRadio(R_PRE);
  if (entry.kind == kMapCalculatedBefore || entry.kind == kMapCalculatedAfter) {
    SelectRadio(R_CALC);
    SelectRadio(entry.kind == kMapCalculatedBefore ? R_PRE : R_POST);
    SetTextString(E_CALC, text);
  } else if (entry.kind == kMapWorkItOut) {
    SelectRadio(R_SMART);
  } else {
    SelectRadio(R_VALUE);
    SetTextString(E_VALUE, text.substr(0, kValueMost));
  }
  if (!CanWorkItOut(mUse->mapTable, entry.table, entry.field)) HideItem(R_SMART);
  SetChecked(C_FORCE, entry.force != 0);
  if (entry.table == kTransactionTable || entry.table == kDetailTable || entry.table == kJobSheetTable) HideItem(C_FORCE);
  const bool built = CForm::Before(parameter);
  EnableItems();
  return built;
}

void CImpFieldForm::EnableItems() {
  const bool value = IsSet(R_VALUE), calculated = IsSet(R_CALC);
  value ? EnableItem(E_VALUE) : DisableItem(E_VALUE);
  for (const std::int16_t item : {E_CALC, R_PRE, R_POST, T_BLURB}) calculated ? EnableItem(item) : DisableItem(item);
}

void CImpFieldForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  // The expression dialog works on a copy in spec, so cancelling it leaves the field's text as it
  // was.
  if (item == B_EDIT && mUse && IsSet(R_CALC)) {
    FieldDialogSpec spec;
    spec.kind = kResultExpression;
    spec.fields = UseValueNames(mUse->mapTable);
    spec.names = spec.fields;
    spec.text = GetTextString(E_CALC, kTextMost);
    if (RunCalculationDialog(spec)) SetTextString(E_CALC, spec.text);
  }
  EnableItems();
}

void CImpFieldForm::After() {
  if (mUse && mUse->entry) {
    CMapEntry& entry = *mUse->entry;
    // Cleared first because a worked-out entry carries no text; otherwise the old value or
    // expression would stay with it.
    entry.text.reset();
    if (IsSet(R_SMART)) {
      entry.kind = kMapWorkItOut;
    } else if (IsSet(R_CALC)) {
      entry.kind = IsSet(R_POST) ? kMapCalculatedAfter : kMapCalculatedBefore;
      entry.text = GetTextString(E_CALC, kTextMost);
    } else {
      entry.kind = kMapFixedValue;
      entry.text = GetTextString(E_VALUE, kTextMost);
    }
    entry.force = IsSet(C_FORCE) ? 1 : 0;
  }
  CForm::After();
}

bool RunImportUseValueWindow(CMapEntry& entry, std::int16_t mapTable) {
  if (!TakesUseValue(entry)) return false;
  Str255 name;
  StringToPStr(ImportFieldName(entry.table, entry.field), name);
  ParamText(name, nullptr, nullptr, nullptr);
  // Lives on this stack frame, which is enough because the form runs modally and is finished
  // before the function returns.
  ImportUseValue use{&entry, mapTable};
  return RunModalForm(new CImpFieldForm, kImportUseValueForm, &use, nullptr);
}
