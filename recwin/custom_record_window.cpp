/*
 * Builds a record window from a definition supplied at run time and ties its edit fields to table
 * fields by name. InitForm takes the table and layout from the request, and Before pairs items
 * with fields in mFields. ShowRecordBuffer copies the record to the window through those pairs,
 * and After copies the writable ones back. The pairs must therefore exist before either copy runs.
 */
#include "recwin/custom_record_window.h"

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "dialogs/record_window_request.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "dialogs/file_list.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/record_field_array.h"
#include "script/builtins/script_windows.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "storage/schema.h"
#include "ui/framework/custom_form.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int16_t kEditTextKind = 8, kOKKind = 1, kCancelKind = 2;
constexpr std::uint16_t kWritableFlags = kFieldMutable | kFieldScriptOnly;

}  // namespace

bool CCustomRecordForm::InitForm(std::int16_t id, void* requestParameter, CBureaucrat* formOwner) {
  // Abandoned as a form that cannot be built is: no window remains, and nothing of it.
  const auto* request = static_cast<RecordWindowRequest*>(requestParameter);
  if (!request || !request->selection) {
    Dispose();
    return false;
  }
  definition = request->customDefinition;
  // A definition carried by the request itself wins, and the lookup by name runs only when that
  // one is empty.
  if (definition.empty() && !FindCustomWindowDefinition(request->customForm, definition)) {
    LogMessage("[ERROR] custom form not found");
    Dispose();
    return false;
  }
  // Set before the base InitForm runs, because MakeRecord and Table() answer with this number.
  mTable = request->selection->TableNumber();
  // Its scripts find the list that opened it.
  ScriptValue* properties = request->parentList ? ScriptWindows().WindowProperties(*this) : nullptr;
  if (properties) {
    // A value that is not yet an array is replaced by an empty one, so the store below has an
    // array to work on. An existing array keeps its other entries.
    if (properties->kind != kValueArray) properties->SetArray(new CAssociativeArray);
    ScriptValue key, parent;
    key.SetText("__parent_list");
    parent.SetHandle(ScriptWindows().HandleForWindow(*request->parentList));
    StoreArrayElement(properties->payload.array, key, parent);
    key.Clear();
  }
  return CRForm::InitForm(id, requestParameter, formOwner);
}

void CCustomRecordForm::AdjustHeader(FormHeader& header) {
  CRForm::AdjustHeader(header);
  // Shown once built, whether or not the definition asks (as custom windows are).
  header.flags = static_cast<std::int16_t>(header.flags | kFormShowAtEnd);
}

CRecord* CCustomRecordForm::MakeRecord() { return NewRecordForTable(mTable); }

bool CCustomRecordForm::Before(void* parameter) {
  ReadRecord();
  // Cleared first, so that running Before again does not pair the same items twice.
  mFields.clear();
  const TableDescriptor* table = record->Table();
  for (std::int16_t item = 1; table && item <= ItemCount(); ++item) {
    if (ItemKind(item) == kEditTextKind) {
      // Starts past the header fields, so an item bearing the name of one of those is not tied to
      // it. An item that matches no field gets no pair: it is neither filled nor stored.
      for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f)
        if (StrCaseEqual(FieldElementName(table->fields[f]), GetItemName(item))) mFields.push_back({item, f});
    } else if (ItemKind(item) == kOKKind) {
      okItem = item;
    }
  }
  ShowRecordBuffer();
  return CRForm::Before(parameter);
}

bool CCustomRecordForm::ShowRecordBuffer() {
  for (const FieldItem& shown : mFields) SetTextString(shown.item, record->GetFieldString(shown.field));
  return true;
}

void CCustomRecordForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // The range is tested before ItemKind is asked. A hit on the cancel item leaves modified alone,
  // as does OK, which saves at once.
  if (item == okItem) SaveAndClose();
  else if (item >= 1 && item <= ItemCount() && ItemKind(item) != kCancelKind) modified = true;
}

void CCustomRecordForm::After() {
  if (!readOnly) {
    const TableDescriptor* table = record->Table();
    // One of the two writable flags is enough. Other fields are shown but not copied back, so
    // edits to them are dropped. The field's own length is passed as the limit for the text.
    for (const FieldItem& shown : mFields)
      if (table && (table->fields[shown.field].flags & kWritableFlags) != 0)
        record->SetTextFromString(shown.field, GetTextString(shown.item), table->fields[shown.field].length);
  }
  WriteRecordAndFinish();
}

void RegisterCustomRecordWindow() {
  RegisterWindowType(kCustomRecordWindowKind, []() -> CBureaucrat* { return new CCustomRecordForm; });
  // The plain record windows of the Assets and Asset Categories lists, whose record FORM is
  // the custom layout the list names.
  for (std::int16_t kind : {kAssetRecordWindowKind, kAssetCategoryRecordWindowKind})
    RegisterWindowType(kind, []() -> CBureaucrat* { return new CCustomRecordForm; });
}
