// Every record of a table, read in turn: what the checks gather their books from; and the
// one way the repairs change a record they have found.
#pragma once

#include <cstdint>

#include "records/owned_record.h"
#include "records/record.h"
#include "records/selection.h"

// Calls f(record) for every record of the table that can be read.
template <class F>
void ForEachRecord(std::int16_t table, F f) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->SelectAll();
  for (std::int32_t i = 0; i < record->Selection()->Count(); ++i)
    if (record->LoadAt(i)) f(*record);
}

// Changes the record at index of its selection under its lock (a database transaction of
// kind 39) and writes the whole record back.
template <class F>
void ChangeRecordAt(CRecord& record, std::int32_t index, F change) {
  record.Selection()->SetCursor(index);
  StLockedRecord lock(record);
  change(record);
  record.WriteUnlockAndEnd();
}
