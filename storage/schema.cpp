// The schema layout and the lookups by table and field.
#include "storage/schema.h"

#include <atomic>
#include <cstring>

#include "foundation/pstring.h"

SchemaDescriptor* gCurrentSchema = nullptr;

namespace {
std::atomic<std::uint64_t> sLayoutGeneration{1};
void NewLayoutGeneration() { sLayoutGeneration.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t SchemaLayoutGeneration() { return sLayoutGeneration.load(std::memory_order_relaxed); }

std::int32_t TableDescriptor::RecordLength() const {
  std::int32_t length = 0;
  for (int i = 0; i < fieldCount; ++i) length += fields[i].length;
  return length;
}

void InitSchema(SchemaDescriptor& schema) {
  std::int16_t total = 0;
  for (int t = 0; t < schema.tableCount; ++t) {
    TableDescriptor& table = schema.tables[t];
    std::int16_t offset = 0;
    std::int16_t key = 0;
    table.linkField = 0;
    for (int f = 0; f < table.fieldCount; ++f) {
      FieldDescriptor& field = table.fields[f];
      field.offset = offset;
      offset = std::int16_t(offset + field.length);
      if (field.flags & kFieldParentLink) table.linkField = std::int16_t(f);
      if (field.flags & kFieldIndexed) {
        field.keyNumber = std::uint8_t(key++);
      } else {
        field.keyNumber = kNoKeyNumber;
      }
    }
    if (table.linkField == 0) table.linkField = 1;
    table.keyCount = key;
    total = std::int16_t(total + key);
  }
  schema.keyCount = total;
  NewLayoutGeneration();
}

void SetCurrentSchema(SchemaDescriptor* schema) {
  gCurrentSchema = schema;
  NewLayoutGeneration();
}

StCurrentSchema::StCurrentSchema(SchemaDescriptor* schema) : mSaved(gCurrentSchema) {
  gCurrentSchema = schema;
  NewLayoutGeneration();
}

StCurrentSchema::~StCurrentSchema() {
  gCurrentSchema = mSaved;
  NewLayoutGeneration();
}

std::string SchemaTableName(std::int16_t table) {
  const TableDescriptor* descriptor = SchemaTable(table);
  return descriptor && descriptor->name ? PStrToString(descriptor->name) : std::string();
}

std::int16_t TableColourField(std::int16_t table) {
  const TableDescriptor* descriptor = SchemaTable(table);
  return descriptor ? descriptor->colourField : 0;
}

std::int16_t FindFieldIndexIn(const SchemaDescriptor& schema, std::int16_t table, ConstStr255Param name) {
  if (!name || name[0] == 0 || table < 0 || table >= schema.tableCount) return -1;
  const TableDescriptor& descriptor = schema.tables[table];
  Str255 wanted;
  PStrCopyMax(name, wanted, 63);  // at most 62 bytes, never splitting a UTF-8 sequence
  // Transaction fields may be named with the table's name in front ("Transaction.Date").
  if (descriptor.name && PStrCompareC(descriptor.name, "Transaction") == 0 && PStrMatchC(wanted, "Transaction.@") == 0) {
    const int rest = wanted[0] - 12;
    std::memmove(wanted + 1, wanted + 13, rest);
    wanted[0] = static_cast<unsigned char>(rest);
    if (rest == 0) return -1;  // the prefix alone names no field
  }
  for (int f = 0; f < descriptor.fieldCount; ++f) {
    const ConstStr255Param fieldName = descriptor.fields[f].name;
    if (fieldName && fieldName[0] == wanted[0] && PStrCompare(fieldName, wanted) == 0) return std::int16_t(f);
  }
  return -1;
}

std::int16_t FindFieldIndex(std::int16_t table, ConstStr255Param name) {
  return gCurrentSchema ? FindFieldIndexIn(*gCurrentSchema, table, name) : -1;
}
