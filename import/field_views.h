// The transaction import's in-place reads of a record's fields: a short text as a view of its
// stored bytes, a number's bytes where they lie, read by the checks many times a
// transaction. Each gives what GetShortFieldText or GetRawField copies out of the record's
// buffer, and declines (false, null) with the import's switch off or for a field it does not
// read so, which the caller then reads through the record as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/import_fast_paths.h"
#include "records/record.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

// The field's descriptor when the record's table has it past the header; null otherwise, with
// the switch off, or for a record holding the server's wire text.
inline const FieldDescriptor* InPlaceFieldOf(CRecord& record, std::int16_t field) {
  const bool inPlace = gFastPaths.import && !record.wireText && record.Selection();
  const TableDescriptor* table = inPlace ? record.Selection()->Table() : nullptr;
  if (!table || field < kRecordHeaderFields || field >= table->fieldCount) return nullptr;
  return &table->fields[field];
}

// A short text field (no long text) as GetShortFieldText copies it: the stored Str255, cut
// (whole UTF-8 sequences) only where its length overruns the field. The view lasts until the
// field changes. The records read so are those whose class keeps GetShortFieldText (the
// transaction, its lines, accounts, names, products, departments, jobs).
inline bool InPlaceText(CRecord& record, std::int16_t field, std::string_view& text) {
  const FieldDescriptor* def = InPlaceFieldOf(record, field);
  if (!def || def->type != kTextField || (def->flags & kFieldLongText) || def->length > kLongTextChunk) return false;
  text = StoredShortText(*def, record.RecordData() + def->offset - kRecordHeaderBytes);
  return true;
}

// The stored bytes of a field that is no text and holds at least size bytes, as GetRawField
// copies them; null where it declines.
inline const unsigned char* InPlaceNumber(CRecord& record, std::int16_t field, int size) {
  const FieldDescriptor* def = InPlaceFieldOf(record, field);
  if (!def || def->type == kTextField || def->length < size) return nullptr;
  return record.RecordData() + def->offset - kRecordHeaderBytes;
}
