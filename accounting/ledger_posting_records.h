// Record access shared by the posting units: record objects on selections of their own,
// raw field values and first-match lookups.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/failure.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"

namespace posting_records {


// Selects the records whose field equals value (a number, or a Str255 pointer for a text)
// and reads the first; whether one was found and read.
inline bool FindFirst(CRecord& record, std::int16_t field, std::intptr_t value) {
  CSelection* found = record.Selection();
  if (found->Search(kSearchNew, field, kRelationEqual, value) != noErr || found->Count() < 1) return false;
  found->GoToFirst();
  return record.ReadCurrent() == noErr;
}

}  // namespace posting_records
