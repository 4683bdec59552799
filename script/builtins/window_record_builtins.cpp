/*
 * Moves field values between scripts and the records behind windows and list rows, with an
 * associative array as the carrier. Each built-in checks document access and argument count,
 * resolves its window or list, obtains the CRecord from the window layer and passes it with the
 * array to ReadRecordIntoArray or WriteArrayIntoRecord. For windows the array lives in a window
 * property, so a read and a later write without an array argument share it. The sticky note
 * built-in only resolves a table name and passes it on.
 */
#include "script/builtins/window_record_builtins.h"

#include <cstdint>

#include "foundation/pstring.h"
#include "records/record.h"
#include "records/table_lookup.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/record_field_array.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_windows.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

namespace {

constexpr char kCurrentRecordProperty[] = "__current_record";
constexpr std::size_t kTableNameBytes = 32;

CForm* OpenWindow(const ScriptValue& value) {
  return value.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(value.payload.scriptHandle) : nullptr;
}

// The window's "__current_record" variable in its property value (made, empty, when
// missing); null in a program without windows.
CVariable* CurrentRecordProperty(CForm& window) {
  ScriptValue* properties = ScriptWindows().WindowProperties(window);
  if (!properties) return nullptr;
  // The variable can only be looked up in an array, so a property value of another kind is
  // replaced by an empty one.
  if (properties->kind != kValueArray) properties->SetArray(new CAssociativeArray);
  Str255 name;
  StringToPStr(kCurrentRecordProperty, name);
  CAssociativeArray* table = properties->payload.array;
  CIdentifier* held = CNameTable::Lookup(table, name, 1);
  // An identifier of that name that is no variable counts as missing, and a new variable is
  // inserted.
  if (CVariable* variable = held ? held->AsVariable() : nullptr) return variable;
  CVariable* made = NewIdentifier(name, kValueEmpty);
  table->Insert(made);
  return made;
}

// The list argument 0 names and the row of argument 1 within its rows; null after the
// error raised.
CListPane* ListAndRow(CParser* parser, ParameterArray* args, std::int32_t& row) {
  const ScriptValue& value = *(*args)[0];
  CListPane* list = value.kind == kValueHandle ? ScriptWindows().FindListForHandle(value.payload.scriptHandle) : nullptr;
  if (!list) {
    ReportObjectNotFound(parser);
    return nullptr;
  }
  if (!TruncatedArgument(parser, args, 1, row)) return nullptr;
  // Rows count from 0: a list of 2 rows takes 0 and 1, while -1 and 2 raise the range error.
  if (row < 0 || row >= ScriptWindows().RowCount(*list)) {
    ReportError(parser, kErrNumberRange);
    return nullptr;
  }
  return list;
}

}  // namespace

// The record is fetched before the property is touched, so a window without a record raises its
// error and gains no property.
void IntrinsicReadCurrentRecordForWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckExactCount(parser, args, 1)) return;
  CForm* window = OpenWindow(*(*args)[0]);
  if (!window) return;
  bool isNew = false;
  CRecord* record = ScriptWindows().WindowRecord(*window, isNew);
  if (!record) return ReportError(parser, kErrPrivilege);
  CVariable* property = CurrentRecordProperty(*window);
  if (!property) return;
  // An array already there is refilled, not replaced, so a script still holding the result of an
  // earlier read sees the new values.
  if (property->mValue.kind != kValueArray) {
    property->mValue.Clear();
    property->mValue.SetArray(new CAssociativeArray);
  }
  CAssociativeArray& array = *property->mValue.payload.array;
  // Tags differ from record to record; one that the new record lacks would otherwise survive the
  // refill.
  RemoveTagElements(array);
  ReadRecordIntoArray(*record, array);
  // Done after the fill, which would otherwise overwrite the 0 with the record's own number.
  if (isNew) {
    ScriptValue key, zero;
    key.SetText("SequenceNumber");
    zero.SetNumber(0);
    StoreArrayElement(&array, key, zero);
    key.Clear();
  }
  result->Clear();
  property->GetValue(*result);  // one more reference of the property's array
}

void IntrinsicWriteCurrentRecordForWindow(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!RequireDocumentAccess(parser) || !CheckArgumentCount(parser, args, 1)) return;
  CForm* window = OpenWindow(*(*args)[0]);
  if (!window) return;
  CAssociativeArray* array = nullptr;
  if (args->Count() > 1) {
    // A second argument that is no array leaves the pointer null and raises the conversion error;
    // the property is used only when no second argument is given.
    if ((*args)[1]->kind == kValueArray) array = (*args)[1]->payload.array;
  } else if (CVariable* property = CurrentRecordProperty(*window); property && property->mValue.kind == kValueArray) {
    array = property->mValue.payload.array;
  }
  if (!array) return ReportError(parser, kErrTypeConversion);
  bool isNew = false;
  CRecord* record = ScriptWindows().WindowRecord(*window, isNew);
  if (!record) return ReportError(parser, kErrPrivilege);
  WriteArrayIntoRecord(*array, *record);
  // By now the record holds the values, so this error does not mean that nothing was written.
  if (!ScriptWindows().ShowWrittenRecord(*window)) ReportError(parser, kErrPrivilege);
}

void IntrinsicGetRecordForListRow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckExactCount(parser, args, 2)) return;
  std::int32_t row = 0;
  CListPane* list = ListAndRow(parser, args, row);
  if (!list) return;
  auto* array = new CAssociativeArray;
  result->Clear();
  // The result owns the array before the record is loaded; when the row has no usable record, the
  // script gets the error and an empty array, and nothing leaks.
  result->SetArray(array);
  CRecord* record = ScriptWindows().ListRowRecord(*list, row);
  if (!record || !record->Selection()) return ReportObjectNotFound(parser);
  ReadRecordIntoArray(*record, *array);
}

void IntrinsicPutRecordForListRow(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!RequireDocumentAccess(parser) || !CheckExactCount(parser, args, 3)) return;
  std::int32_t row = 0;
  CListPane* list = ListAndRow(parser, args, row);
  if (!list) return;
  // Tested before the row's record is asked for, because fetching it may load another row.
  if ((*args)[2]->kind != kValueArray) return ReportError(parser, kErrTypeConversion);
  CRecord* record = ScriptWindows().ListRowRecord(*list, row);
  if (!record || !record->Selection()) return ReportObjectNotFound(parser);
  WriteArrayIntoRecord(*(*args)[2]->payload.array, *record);
}

void IntrinsicDisplayStickyNote(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 3)) return;
  CForm* window = OpenWindow(*(*args)[0]);
  // Unlike the record built-ins above, this one raises an error for a window that is not open.
  if (!window) return ReportObjectNotFound(parser);
  std::string name;
  if (!TextArgument(parser, args, 1, name)) return;
  double sequence = 0;
  if (!NumberArgument(parser, args, 2, sequence)) return;
  Str255 table;
  StringToPStr(CutUTF8(name, kTableNameBytes), table);
  const std::int16_t number = FindTableByName(table);
  if (number >= 0) ScriptWindows().ShowStickyNotes(*window, number, static_cast<std::uint32_t>(sequence));
}
