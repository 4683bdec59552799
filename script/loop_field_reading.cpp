/*
 * Turns a loaded record's field bytes into a number or text by a switch on the loop's chosen kind,
 * with the text case going through the same check that callers can use alone.
 */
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
  // On invalid UTF-8 text is already set, so it may be used only after true.
  return IsValidUTF8(text.data(), text.size());
}

bool ReadAsChosen(const LoopFieldReading& reading, CRecord& record, ScriptValue& value) {
  // Relies on kUnchosen and kGeneral coming first in the enum; a new in-place kind must follow
  // them.
  if (reading.kind <= LoopFieldKind::kGeneral || record.wireText) return false;
  const unsigned char* at = record.RecordData() + reading.offset;
  switch (reading.kind) {
    case LoopFieldKind::kLong:
      // The signed cast keeps negatives: bytes FF FF FF FF give -1, not 4294967295.
      value.SetNumber(double(std::int32_t(ReadLittle32(at))));
      return true;
    case LoopFieldKind::kMoney:
      value.SetNumber(double(MoneyToCents(LoadMoneyValue(at))) / 100.0);
      return true;
    case LoopFieldKind::kDouble: {
      double number;
      // Copied bytewise, as at need not be aligned for a double.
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
