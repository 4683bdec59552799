/*
 * Holds one record's field data in a byte vector and moves it to and from the selection it is
 * bound to. Binding comes first: it sizes the data, and the field accessors fail while the data is
 * too short for their field. Field offsets count from the start of the whole record, so each
 * access subtracts the header's length.
 */
#include "records/sub_record.h"

#include <algorithm>
#include <cstring>

#include "foundation/failure.h"
#include "records/selection.h"
#include "storage/block_header.h"
#include "storage/schema.h"

void CStructure::GetFieldText(std::int16_t, StringPtr text) {
  if (text) text[0] = 0;
}

void CStructure::Stash(std::int16_t, ConstStr255Param) {}

std::int16_t CStructure::Colour() { return 0; }

CSubRecord::CSubRecord(std::int16_t tableNumber) : table(tableNumber) {}

CObject* CSubRecord::Clone() { return new CSubRecord(*this); }

// Data already present is kept, so a filled record can be bound to another selection without
// losing its values.
void CSubRecord::AttachSelection(CSelection* bound) {
  selection = bound;
  // Loading a record does not reset this flag, so a caller that means to overwrite the cursor
  // record clears it before Write.
  isNew = true;
  if (data.empty() && selection) {
    selection->BlankRecordInto(data, std::size_t(selection->RecordLength() - kRecordHeaderBytes));
  }
}

OSErr CSubRecord::ReadCurrent() {
  if (!selection) BV_FAIL("CSubRecord::ReadCurrent without a selection");
  return selection->LoadRecord(data.data());
}

OSErr CSubRecord::Write() {
  if (!selection) BV_FAIL("CSubRecord::Write without a selection");
  return isNew ? selection->AddNewRecord(data.data()) : selection->WriteRecord(data.data());
}

const FieldDescriptor& CSubRecord::FieldOf(std::int16_t tableNumber, std::int16_t field) {
  const TableDescriptor* descriptor = SchemaTable(tableNumber);
  // Header fields are refused along with numbers out of range, because the data starts after the
  // header.
  if (!descriptor || field < kRecordHeaderFields || field >= descriptor->fieldCount) {
    BV_FAIL("CSubRecord: no such field");
  }
  return descriptor->fields[field];
}

const FieldDescriptor& CSubRecord::Field(std::int16_t field) const {
  const FieldDescriptor& def = FieldOf(table, field);
  // With the 16-byte header, a 2-byte field at offset 20 occupies data bytes 4 and 5, so at least
  // 6 bytes are needed.
  if (std::size_t(def.offset - kRecordHeaderBytes + def.length) > data.size()) BV_FAIL("CSubRecord: record not bound");
  return def;
}

unsigned char* CSubRecord::At(const FieldDescriptor& def) {
  if (std::size_t(def.offset - kRecordHeaderBytes + def.length) > data.size()) BV_FAIL("CSubRecord: record not bound");
  return data.data() + def.offset - kRecordHeaderBytes;
}

void CSubRecord::GetRawField(std::int16_t field, void* value, std::int32_t length) const {
  const FieldDescriptor& def = Field(field);
  std::memcpy(value, data.data() + def.offset - kRecordHeaderBytes, std::size_t(std::min<std::int32_t>(length, def.length)));
}

void CSubRecord::SetField(std::int16_t field, const void* value, std::int32_t length) {
  const FieldDescriptor& def = Field(field);
  std::memcpy(data.data() + def.offset - kRecordHeaderBytes, value, std::size_t(std::min<std::int32_t>(length, def.length)));
}

std::int32_t CSubRecord::GetNumber(std::int16_t field) const {
  const FieldDescriptor& def = Field(field);
  const unsigned char* at = data.data() + def.offset - kRecordHeaderBytes;
  switch (def.length) {
    // A stored 0xFF reads as 255 from an unsigned field and as -1 from a signed one.
    case 1: return def.IsUnsigned() ? at[0] : static_cast<signed char>(at[0]);
    case 2: return def.IsUnsigned() ? ReadLittle16(at) : static_cast<std::int16_t>(ReadLittle16(at));
    case 4: return static_cast<std::int32_t>(ReadLittle32(at));
    default: BV_FAIL("CSubRecord::GetNumber: not a whole-number field");
  }
}

void CSubRecord::SetNumber(std::int16_t field, std::int32_t value) { SetNumber(Field(field), value); }

void CSubRecord::SetNumber(const FieldDescriptor& def, std::int32_t value) {
  unsigned char* at = At(def);
  switch (def.length) {
    // Values too wide for the field keep only their low bytes: 300 in a 1-byte field is stored as
    // 44.
    case 1: at[0] = static_cast<unsigned char>(value); return;
    case 2: WriteLittle16(at, static_cast<std::uint16_t>(value)); return;
    case 4: WriteLittle32(at, static_cast<std::uint32_t>(value)); return;
    default: BV_FAIL("CSubRecord::SetNumber: not a whole-number field");
  }
}
