// Record access shared by the posting units: record objects on selections of their own,
// raw field values and first-match lookups.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/failure.h"
#include "foundation/pstring.h"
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

// The field's text as stored (at most 255 bytes).
inline std::string ShortText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  return PStrToString(record.ShortFieldText(field, text));
}

// Selects the records whose text field equals text; their count (0 when the search failed).
inline std::int32_t SelectText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 key;
  StringToPStr(text, key);
  CSelection* selection = record.Selection();
  if (selection->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key)) != noErr) return 0;
  return selection->Count();
}

}  // namespace posting_records
