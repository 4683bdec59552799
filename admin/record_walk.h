// Every record of a table, read in turn: what the checks gather their books from.
#pragma once

#include <cstdint>

#include "records/owned_record.h"
#include "records/selection.h"

// Calls f(record) for every record of the table that can be read.
template <class F>
void ForEachRecord(std::int16_t table, F f) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->SelectAll();
  for (std::int32_t i = 0; i < record->Selection()->Count(); ++i)
    if (record->LoadAt(i)) f(*record);
}
