// How a loop reads one field of its records, chosen once for the loop: where the field
// lies in the loaded record and how its bytes become a value. The records' class, table
// and engine stay the same for the whole loop, so the choice made at its first read holds
// for every record; what may differ from one record to the next (a record in its wire
// form, a text not in UTF-8) is checked at each read and left to the general reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/encodings.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "script/fast_paths.h"
#include "storage/packed_record.h"
#include "storage/schema.h"

class CRecord;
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
  bool ascii = false;  // a text found ASCII when read: its length in characters is its size
  double number = 0;
  std::string_view text;
};
// Its text into text; false for a number (which a field's read reads as one).
inline bool StoredLoopFieldText(const StoredLoopField& stored, std::string_view& text) {
  if (!stored.isText) return false;
  text = stored.text;
  return true;
}

namespace loop_field_detail {

// Whether a short text (a field's first chunk) is ASCII: byte by byte, inline, as the texts
// a loop reads are mostly a few bytes long (a loop that leaves at the first other byte, which
// the compiler does not widen into vector code whose set-up costs more than such a text).
[[gnu::always_inline]] inline bool IsShortASCII(const unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (bytes[i] >= 0x80) return false;
  return true;
}

}  // namespace loop_field_detail

// The value reading's field has in a stored record, from its entry's value bytes (null:
// the record has no entry for it), as ReadAsChosen reads it from the decoded record; false
// where the record must be decoded for it: a kind not read so (only money and stored texts
// are), money not in the packer's form, a text longer than the field's first chunk holds or
// not in UTF-8. Inline: a loop reads each of its stored fields through it once a record.
inline bool StoredEntryAsChosen(const LoopFieldReading& reading, const unsigned char* bytes, std::size_t length,
                                StoredLoopField& stored) {
  switch (reading.kind) {
    case LoopFieldKind::kMoney: {
      // As the decoded record holds it: cents beyond the money value's range are a zero one.
      std::int64_t cents = 0;
      if (bytes && !PackedMoneyCents(bytes, length, cents)) return false;
      if (cents < kMoney48Min || cents > kMoney48Max) cents = 0;
      stored.isText = false;
      stored.number = double(cents) / 100.0;
      return true;
    }
    case LoopFieldKind::kStoredText: {
      // A first chunk shorter than its field is decoded as its length and bytes.
      if (bytes && length >= std::size_t(std::min<int>(reading.def->length, 256))) return false;
      // An ASCII text is whole and valid as it lies; any other is cut and checked.
      const auto* text = reinterpret_cast<const char*>(bytes);
      std::size_t cut = bytes ? length : 0;
      const bool ascii = gFastPaths.script && (!bytes || loop_field_detail::IsShortASCII(bytes, length));
      if (!ascii && bytes) {
        cut = UTF8CutLength(bytes, length);
        if (cut != 0 && !IsValidUTF8(text, cut)) return false;
      }
      stored.ascii = ascii;
      stored.isText = true;
      stored.text = {cut != 0 ? text : "", cut};
      return true;
    }
    default:
      return false;
  }
}


// The text of a kStoredText reading as it lies in record's loaded data (valid until the
// record is loaded again); false where ReadAsChosen would leave it to the reader.
bool StoredTextAsChosen(const LoopFieldReading& reading, CRecord& record, std::string_view& text);
