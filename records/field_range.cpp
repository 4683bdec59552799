#include "records/field_range.h"

#include "storage/field_codec.h"

bool FieldRangeHolds(const FieldDescriptor& field, ConstStr255Param text) {
  if (field.type != kLongField && field.type != kShortField && field.type != kByteField) return true;
  unsigned char scratch[4];
  return schm_scan(field, text, scratch);
}
