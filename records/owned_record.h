// Record objects held for a scope: a record of a table's class over a selection of its own,
// disposed (selection and all) when the holder goes, and the stored bytes of one field.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/object.h"
#include "records/record.h"

using OwnedRecord = Owned<CRecord>;

// A record object of the table's class bound to a new selection of the table that the
// record owns. A failed allocation is a fatal failure.
OwnedRecord NewRecordOnSelection(std::int16_t table);

// A fixed-width field's value as stored in the record's buffer.
template <class T>
T RawValue(CRecord& record, std::int16_t field) {
  unsigned char bytes[256] = {};
  record.GetRawField(field, bytes);
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
