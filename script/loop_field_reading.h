// How a loop reads one field of its records, chosen once for the loop: where the field
// lies in the loaded record and how its bytes become a value. The records' class, table
// and engine stay the same for the whole loop, so the choice made at its first read holds
// for every record; what may differ from one record to the next (a record in its wire
// form, a text not in UTF-8) is checked at each read and left to the general reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class CRecord;
struct FieldDescriptor;
struct ScriptValue;

enum class LoopFieldKind : std::uint8_t {
  kUnchosen,    // not chosen yet
  kGeneral,     // through the installed field reader
  kLong,        // a 32-bit integer in place
  kMoney,       // money in place, as a number of units
  kDouble,      // a double in place
  kStoredText,  // a short text as it is stored
};

struct LoopFieldReading {
  std::int16_t field = -1;
  LoopFieldKind kind = LoopFieldKind::kUnchosen;
  const FieldDescriptor* def = nullptr;  // the field's (of the table's schema)
  std::int32_t offset = 0;               // of the field in the record data
};

// The field's value from record's loaded data as reading says, into value; false (value
// untouched) where the installed reader must read it: kGeneral, a record in its wire form,
// a text that is not UTF-8.
bool ReadAsChosen(const LoopFieldReading& reading, CRecord& record, ScriptValue& value);

// A field's value as a loop read it from the record as stored: a number, or a text that is
// a view of the loop's copy of the record (valid until the loop reads its next record).
struct StoredLoopField {
  bool isText = false;
  double number = 0;
  std::string_view text;
};

// The value reading's field has in a stored record, from its entry's value bytes (null:
// the record has no entry for it), as ReadAsChosen reads it from the decoded record; false
// where the record must be decoded for it: a kind not read so (only money and stored texts
// are), money not in the packer's form, a text longer than the field's first chunk holds or
// not in UTF-8.
bool StoredEntryAsChosen(const LoopFieldReading& reading, const unsigned char* bytes, std::size_t length,
                         StoredLoopField& stored);

// The text of a kStoredText reading as it lies in record's loaded data (valid until the
// record is loaded again); false where ReadAsChosen would leave it to the reader.
bool StoredTextAsChosen(const LoopFieldReading& reading, CRecord& record, std::string_view& text);
