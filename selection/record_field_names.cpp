/*
 * Turns a record's fields into identifiers that read the record when asked. AddRecordFields walks
 * the table's descriptors and inserts an identifier for each named field; its GetValue then goes
 * through RecordFieldValue, which picks a conversion by the field's type. Names beyond the stored
 * fields come from a single process-wide hook, which must be set before AddRecordMoreNames has any
 * effect.
 */
#include "selection/record_field_names.h"

#include <cstring>
#include <string>

#include "foundation/byte_order.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "storage/schema.h"

namespace {

RecordMoreNamesAdder sMoreNames = nullptr;
const ProcessStateReset kResetMoreNames([] { sMoreNames = nullptr; });

}  // namespace

void SetRecordMoreNamesAdder(RecordMoreNamesAdder adder) { sMoreNames = adder; }

void AddRecordMoreNames(CNameTable* names, CRecord* record) {
  if (sMoreNames) sMoreNames(names, record);
}

// mValue carries only the field's index, not its contents. GetValue goes to mRecord on each call,
// so a Rebind shows in the next read.
CRecordFieldIdent::CRecordFieldIdent(CRecord* record, std::int16_t field) : mRecord(record), mField(field) {
  mValue.kind = kValueField;
  mValue.payload.number = field;
}

std::int32_t CRecordFieldIdent::IdentifierClass() const { return kClassField; }

void CRecordFieldIdent::GetValue(ScriptValue& value) { RecordFieldValue(mRecord, mField, value); }

void RecordFieldValue(CRecord* record, std::int16_t field, ScriptValue& value) {
  value.Clear();
  const FieldDescriptor& def = record->Field(field);
  if (def.type == kTextField) {
    value.SetText(record->GetFieldString(field));
    return;
  }
  // The buffer holds eight bytes, so a longer field is not read raw. The zero fill keeps the bytes
  // defined in that case.
  unsigned char at[8] = {};
  if (def.length <= 8) record->GetRawField(field, at);
  switch (def.type) {
    case kDateField:
    case kDateTimeField:
      value.SetDate(ReadLittle32(at));
      return;
    case kMoneyField:
    case kDoubleField:
    case kFloatField:
      value.SetNumber(record->GetNumber(field));
      return;
    case kLongField:
      // Signedness decides the number: bytes FF FF FF FF give 4294967295 when unsigned, -1
      // otherwise. A double holds both exactly.
      value.SetNumber(def.IsUnsigned() ? double(ReadLittle32(at)) : double(std::int32_t(ReadLittle32(at))));
      return;
    case kShortField:
    case kBooleanField:
      value.SetNumber(def.IsUnsigned() ? double(ReadLittle16(at)) : double(std::int16_t(ReadLittle16(at))));
      return;
    case kByteField:
      value.SetNumber(def.IsUnsigned() ? double(at[0]) : double(std::int8_t(at[0])));
      return;
    default: {
      Str255 text;
      record->GetFieldText(field, text);
      value.SetText(PStrToString(text));
    }
  }
}

void AddRecordFields(CNameTable* names, CRecord* record, bool skipHidden, const char* prefix,
                     const RecordFieldMaker& make) {
  const TableDescriptor* table = record->Table();
  for (std::int16_t field = 0; field < table->fieldCount; ++field) {
    const FieldDescriptor& def = table->fields[field];
    // A skipped field still uses up its index, so identifiers keep the table's own numbering.
    if (!def.name || def.name[0] == 0) continue;
    if (skipHidden && (def.flags & kFieldHidden)) continue;
    std::string name = prefix ? prefix : "";
    name += PStrToString(def.name);
    Str255 pname;
    CToPStr(name.c_str(), pname);
    CRecordFieldIdent* identifier = make ? make(record, field) : new CRecordFieldIdent(record, field);
    // The name, prefix included, is set before Insert, whichever way the identifier was made.
    identifier->SetName(pname);
    names->Insert(identifier);
  }
}

void NameTableDisposer::operator()(CNameTable* names) const {
  if (names) names->DisposeAll();
}
