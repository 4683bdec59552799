/*
 * Walks one text key's index and measures each stored code as it would be in UTF-8.
 * CountKeyOverflows picks the field and hands a Walk to CheckEntry through ForEach's untyped
 * context; the tally comes back in that same Walk, which lives only for the call.
 */
#include "documents/key_code_expansion.h"

#include <algorithm>

#include "foundation/encodings.h"
#include "storage/file_system.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/schema.h"

namespace {

struct Walk {
  const TableDescriptor* table;
  const FieldDescriptor* field;
  TextToUTF8 convert;
  const std::function<void(const TableDescriptor&, const FieldDescriptor&, const std::string&)>* overflow;
  std::int32_t count = 0;
};

void CheckEntry(std::uint32_t, std::uint32_t, const unsigned char* key, void* context) {
  Walk& walk = *static_cast<Walk*>(context);
  const std::size_t length = std::size_t(walk.field->length);
  // The stored length byte is capped at the field's capacity, so a bad length can't read past the
  // field; a zero-length field gives n = 0.
  const std::size_t n = std::min<std::size_t>(key[0], length > 0 ? length - 1 : 0);
  if (IsValidUTF8(key + 1, n)) return;
  const std::string converted = walk.convert(key + 1, n);
  // The length byte takes one of the field's bytes: with length 16, 15 converted bytes fit and 16
  // overflow.
  if (converted.size() < length) return;
  ++walk.count;
  // An empty callback is allowed; the value has been counted already.
  if (*walk.overflow) (*walk.overflow)(*walk.table, *walk.field, converted);
}

}  // namespace

std::int32_t CountKeyOverflows(
    std::int16_t table, std::int16_t keyNumber, TextToUTF8 convert,
    const std::function<void(const TableDescriptor&, const FieldDescriptor&, const std::string&)>& overflow) {
  const TableDescriptor* descriptor = SchemaTable(table);
  CLFile* file = gFileSys ? gFileSys->Table(table) : nullptr;
  if (!descriptor || !file || keyNumber < 0 || keyNumber >= descriptor->keyCount) return 0;
  Walk walk{descriptor, nullptr, convert, &overflow};
  for (std::int16_t field = 0; field < descriptor->fieldCount; ++field) {
    if (descriptor->fields[field].keyNumber == keyNumber) walk.field = &descriptor->fields[field];
  }
  if (!walk.field || walk.field->type != kTextField) return 0;
  file->Key(keyNumber)->ForEach(CheckEntry, &walk);
  return walk.count;
}

bool KeyCodesFitUnicode(std::int16_t table, std::int16_t keyNumber) {
  // Also true when nothing could be checked, as with no open file or a non-text key, since the
  // count is then 0.
  return CountKeyOverflows(table, keyNumber, MacRomanToUTF8, {}) == 0;
}
