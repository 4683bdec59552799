// Records that hold a code in one field, for the tests of changes that carry a renamed code
// into every record that holds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

// Writes a new record of the table whose field holds code; its SequenceNumber. Items and
// jobs are written only with codes of their own, so each gets one.
inline std::uint32_t WriteCodeHolder(std::int16_t table, std::int16_t field, const std::string& code) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Clear();
  static int coded = 0;
  if (table == kProductTable) SetTextField(*record, ProductFields::Code, "P" + std::to_string(++coded));
  if (table == kJobTable) SetTextField(*record, JobFields::Code, "J" + std::to_string(++coded));
  SetTextField(*record, field, code);
  EXPECT_EQ(record->Write(), noErr);
  return record->Selection()->CurrentSequenceNumber();
}
