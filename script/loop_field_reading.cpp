#include "script/loop_field_reading.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/selection.h"
#include "script/fast_paths.h"
#include "script/script_value.h"
#include "storage/field_codec.h"
#include "storage/packed_record.h"

bool StoredTextAsChosen(const LoopFieldReading& reading, CRecord& record, std::string_view& text) {
  if (reading.kind != LoopFieldKind::kStoredText || record.wireText) return false;
  text = StoredTextOf(*reading.def, record.RecordData());
  return IsValidUTF8(text.data(), text.size());
}

namespace {

// Whether a short text (a field's first chunk) is ASCII: byte by byte, inline, as the texts
// a loop reads are mostly a few bytes long.
[[gnu::always_inline]] inline bool IsShortASCII(const unsigned char* bytes, std::size_t length) {
  unsigned char bits = 0;
  for (std::size_t i = 0; i < length; ++i) bits |= bytes[i];
  return bits < 0x80;
}

}  // namespace

bool StoredEntryAsChosen(const LoopFieldReading& reading, const unsigned char* bytes, std::size_t length,
                         StoredLoopField& stored) {
  switch (reading.kind) {
    case LoopFieldKind::kMoney: {
      // Through the money value, as the decoded record holds it.
      std::int64_t cents = 0;
      if (bytes && !PackedMoneyCents(bytes, length, cents)) return false;
      Money48 money{};
      CentsToMoney(cents, money);
      stored.isText = false;
      stored.number = double(MoneyToCents(money)) / 100.0;
      return true;
    }
    case LoopFieldKind::kStoredText: {
      // A first chunk shorter than its field is decoded as its length and bytes.
      if (bytes && length >= std::size_t(std::min<int>(reading.def->length, 256))) return false;
      // An ASCII text is whole and valid as it lies; any other is cut and checked.
      const auto* text = reinterpret_cast<const char*>(bytes);
      std::size_t cut = 0;
      if (bytes && gScriptFastPaths && IsShortASCII(bytes, length)) {
        cut = length;
      } else if (bytes) {
        cut = UTF8CutLength(bytes, length);
        if (cut != 0 && !IsValidUTF8(text, cut)) return false;
      }
      stored.isText = true;
      stored.text = {cut != 0 ? text : "", cut};
      return true;
    }
    default:
      return false;
  }
}

bool ReadAsChosen(const LoopFieldReading& reading, CRecord& record, ScriptValue& value) {
  if (reading.kind <= LoopFieldKind::kGeneral || record.wireText) return false;
  const unsigned char* at = record.RecordData() + reading.offset;
  switch (reading.kind) {
    case LoopFieldKind::kLong:
      value.SetNumber(double(std::int32_t(ReadLittle32(at))));
      return true;
    case LoopFieldKind::kMoney:
      value.SetNumber(double(MoneyToCents(LoadMoneyValue(at))) / 100.0);
      return true;
    case LoopFieldKind::kDouble: {
      double number;
      std::memcpy(&number, at, sizeof number);
      value.SetNumber(number);
      return true;
    }
    case LoopFieldKind::kStoredText: {
      std::string_view text;
      if (!StoredTextAsChosen(reading, record, text)) return false;
      value.SetText(text);
      return true;
    }
    default:
      return false;
  }
}
