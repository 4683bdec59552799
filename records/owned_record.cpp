/*
 * Creates a record and its selection together, checking the record before use and marking the
 * selection as owned.
 */
#include "records/owned_record.h"

#include "foundation/failure.h"
#include "records/record_factory.h"
#include "records/selection.h"

OwnedRecord NewRecordOnSelection(std::int16_t table) {
  OwnedRecord record(NewRecordForTable(table));
  if (!record) BV_FAIL("no memory for a record");
  record->AttachSelection(NewSelection(table));
  record->ownsSelection = 1;
  return record;
}
