// Tests' look-ups of job sheet items and record counts.
#pragma once

#include <cstdint>

#include "accounting/allocation_records.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace job_sheet_test {

// The Status of the job sheet item of that sequence number (0 when it is gone).
inline std::uint16_t StatusOf(std::uint32_t item) {
  OwnedRecord record = FindBySequence(kJobSheetTable, std::int32_t(item));
  return record ? RawField16(*record, JobSheetFields::Status) : 0;
}

// How many records the table holds.
inline std::int32_t Count(std::int16_t table) {
  Owned<CSelection> all(NewSelection(table));
  all->SelectAll();
  return all->Count();
}

}  // namespace job_sheet_test
