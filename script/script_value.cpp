/*
 * Carries out the kind-dependent half of a script value: how its payload is released, duplicated,
 * shown for debugging and turned into an array key. Each of these switches on kind, so a kind that
 * owns or shares storage needs a case in ReleaseHeld and in CopyTo, and in the header's
 * HoldsSomething, which decides whether Clear calls ReleaseHeld. A list's block holds ScriptValue
 * records whose own payloads are released and copied recursively. The setters go through Become,
 * which clears the old contents before the new payload is stored.
 */
#include "script/script_value.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "foundation/builtin_strings.h"
#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/selection.h"
#include "script/data/value_kinds_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_table.h"
#include "script/text_handle_pool.h"
#include "script/value_conversions.h"
#include "storage/schema.h"

using script_data::kValueKindsTable;

namespace {

// The handle's byte size is the only record of a list's length: 96 bytes are three values of 32
// bytes.
std::size_t ListCount(Handle list) { return std::size_t(GetHandleSize(list) / sizeof(ScriptValue)); }
ScriptValue* ListElements(Handle list) { return reinterpret_cast<ScriptValue*>(*list); }

// A new handle holding a copy of the block; out of memory is fatal, as a value that cannot
// be copied cannot be represented.
Handle DuplicateHandle(Handle source) {
  Handle copy = source;
  // HandToHand replaces the handle it is given with one to the new block, so it works on a local
  // variable and source stays as it was.
  if (HandToHand(&copy) != noErr) BV_FAIL("memory error");
  return copy;
}

// A copy of a text handle, in a kept handle when it is short (text_handle_pool.h).
Handle DuplicateText(Handle source) {
  // A handle without a block counts as size 0 and takes the DuplicateHandle route, so the memcpy
  // below never reads through a null pointer.
  const std::uint64_t size = *source ? GetHandleSize(source) : 0;
  if (size == 0) return DuplicateHandle(source);
  Handle copy = TakeTextHandle(size);
  std::memcpy(*copy, *source, size);
  return copy;
}

// Fourteen zero-padded digits from year down to second, so for four-digit years the byte order of
// two results is the order of their dates.
std::string DateDigits(Date1904 date) {
  const DateFields f = DateToFields(date);
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute,
                f.second);
  return text;
}

std::string SelectionTableName(const CSelection* selection) {
  const TableDescriptor* table = SchemaTable(selection->TableNumber());
  if (!table || !table->name) return {};
  return PStrToString(table->name);
}

constexpr std::size_t kDescribeTextLimit = 250;
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026

// At most 255 bytes get through the bounded string, and the limit of 250 then counts escaped
// bytes, where a tab takes two and most other control characters three. On a cut text the ellipsis
// stands in place of the closing quote.
std::string DescribeText(std::string_view text) {
  Str255 bounded;
  StringToPStr(text, bounded);
  std::string escaped = EscapeControlCharacters(bounded);
  const bool cut = escaped.size() > kDescribeTextLimit;
  std::size_t length = cut ? kDescribeTextLimit : escaped.size();
  // The cut moves back to a whole character. With 249 letters and a two-byte é the text has 251
  // bytes, and a cut at 250 would split the é, so 249 are kept.
  length = UTF8CutLength(reinterpret_cast<const unsigned char*>(escaped.data()), length);
  return "\"" + escaped.substr(0, length) + (cut ? kEllipsis : "\"");
}

std::string DescribeNumber(double number) {
  Str255 text;
  StartNumFormatter().FormatNumber(19, number, text);
  return PStrToString(text);
}

void RetainArray(CAssociativeArray* array) {
  if (array) array->Retain();
}

void ReleaseArray(CAssociativeArray* array) {
  if (array) array->Release();
}

// The entries in key order, "[key] = description" joined by "; ", stopping with "…" once
// the text passes 249 bytes.
std::string DescribeArray(const CAssociativeArray* array) {
  std::string text;
  if (!array) return text;
  for (std::int32_t position = 1; position <= array->Count(); ++position) {
    // Tested before an entry is added, so one entry may carry the text well past the limit; the
    // Str255 that Describe fills cuts the rest.
    if (text.size() > 249) {
      text += kEllipsis;
      break;
    }
    CIdentifier* element = array->IdentifierAt(position);
    CVariable* variable = element ? element->AsVariable() : nullptr;
    if (!variable) continue;
    Str255 key, description;
    variable->KeyText(key);
    // A nested array is named but not opened, which also keeps an array that contains itself from
    // recursing without end.
    if (variable->mValue.kind == kValueArray)
      PStrCopy(PStrConstant("array[]"), description);
    else
      variable->Describe(description);
    if (position > 1) text += "; ";
    text += "[" + PStrToString(key) + "] = " + PStrToString(description);
  }
  return text;
}

}  // namespace

Handle NewTextHandle(std::string_view text) {
  Handle handle = TakeTextHandle(text.size() + 1);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(*handle, text.data(), text.size());
  (*handle)[text.size()] = 0;
  return handle;
}

// Clear calls this while kind still tells what the payload is, and resets both afterwards, so no
// pointer is nulled here.
void ScriptValue::ReleaseHeld() {
  switch (kind) {
    case kValueText:
    case kValueUneval:
    case kValueExpr:
      GiveBackTextHandle(payload.handle);
      break;
    case kValueList:
      if (payload.handle) {
        ScriptValue* elements = ListElements(payload.handle);
        // The elements go first: disposing of the block frees only its bytes and would leak the
        // texts, tables and nested lists they refer to.
        for (std::size_t i = ListCount(payload.handle); i-- > 0;) elements[i].Clear();
        DisposeHandle(payload.handle);
      }
      break;
    case kValueTable:
      if (payload.table && --payload.table->refCount <= 0) delete payload.table;
      break;
    case kValueSelection:
      if (payload.selection) payload.selection->Dispose();
      break;
    case kValueArray:
      ReleaseArray(payload.array);
      break;
    default:
      break;
  }
}

// After the byte copy, target aliases this value's storage. The switch then gives it a claim of
// its own: a new handle, a cloned selection or one more reference. For the kinds under default the
// bytes are the whole copy.
void ScriptValue::CopyTo(ScriptValue& target) const {
  std::memcpy(static_cast<void*>(&target), this, sizeof(ScriptValue));
  switch (kind) {
    case kValueText:
    case kValueUneval:
    case kValueExpr:
      if (payload.handle) target.payload.handle = DuplicateText(payload.handle);
      break;
    case kValueList:
      if (payload.handle) {
        target.payload.handle = DuplicateHandle(payload.handle);
        const ScriptValue* from = ListElements(payload.handle);
        ScriptValue* to = ListElements(target.payload.handle);
        // The duplicated block starts as an alias of every element, and CopyTo overwrites each
        // slot without clearing it. Clearing would release what the source list still owns.
        for (std::size_t i = ListCount(payload.handle); i-- > 0;) from[i].CopyTo(to[i]);
      }
      break;
    case kValueTable:
      if (payload.table) ++payload.table->refCount;
      break;
    case kValueSelection:
      if (payload.selection) target.payload.selection = static_cast<CSelection*>(payload.selection->Clone());
      break;
    case kValueArray:
      RetainArray(payload.array);
      break;
    default:
      break;
  }
}

// Kinds without a case, and tables, selections and arrays with a null payload, give an empty
// string.
void ScriptValue::Describe(Str255 out) const {
  std::string text;
  char buffer[64];
  switch (kind) {
    case kValueText:
      text = DescribeText(Text());
      break;
    case kValueNumber:
      text = DescribeNumber(payload.number);
      break;
    case kValueDate:
      text = "'" + DateDigits(payload.date) + "'";
      break;
    case kValueHandle:
      if (payload.scriptHandle == 0) {
        text = "NULL";
      } else {
        std::snprintf(buffer, sizeof buffer, "%016" PRIx64, payload.scriptHandle);
        text = buffer;
      }
      break;
    case kValueTable:
      if (payload.table) {
        std::snprintf(buffer, sizeof buffer, "[rows:%d x cols:%d]", int(payload.table->Rows()),
                      int(payload.table->valueColumns.size()));
        text = buffer;
      }
      break;
    case kValueSelection:
      if (payload.selection) {
        std::snprintf(buffer, sizeof buffer, ": numSel = %d", int(payload.selection->Count()));
        text = SelectionTableName(payload.selection) + buffer;
      }
      break;
    case kValueArray:
      text = DescribeArray(payload.array);
      break;
    case kValueError:
      std::snprintf(buffer, sizeof buffer, "ERROR %d", int(payload.code));
      text = buffer;
      break;
    default:
      break;
  }
  StringToPStr(text, out);
}

void TextSortKey(std::string_view text, Str255 out) {
  const std::size_t length =
      text.size() > 63 ? UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), 63) : text.size();
  StringToPStr(text.substr(0, length), out);
}

// Keys carry no mark of their kind: the number 7 and the text 00000000000007 produce the same key,
// and the kinds under default all share one.
void ScriptValue::SortKey(Str255 out) const {
  char buffer[64];
  switch (kind) {
    case kValueText:
      TextSortKey(Text(), out);
      return;
    case kValueNumber: {
      // "%014d" written directly: every array subscript makes a key.
      const std::int32_t number = SaturatingInt32(payload.number);
      // Negating as unsigned is defined even for the lowest value: -2147483648 becomes 2147483648,
      // which a signed 32-bit number cannot hold.
      std::uint32_t magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
      out[0] = 14;
      for (int i = 14; i >= 1; --i) {
        out[i] = static_cast<unsigned char>('0' + magnitude % 10);
        magnitude /= 10;
      }
      // A magnitude has at most ten digits, so the first of the fourteen places is a padding zero
      // that the sign can replace: -10 is filled in as 00000000000010 and becomes -0000000000010.
      if (number < 0) out[1] = '-';
      return;
    }
    case kValueDate:
      StringToPStr(DateDigits(payload.date), out);
      return;
    case kValueHandle:
      // Only the low 32 bits enter the key, so 0x100000005 and 5 give the same one.
      std::snprintf(buffer, sizeof buffer, "%020lu", static_cast<unsigned long>(payload.scriptHandle & 0xFFFFFFFFu));
      break;
    default:
      std::snprintf(buffer, sizeof buffer, "noname");
      break;
  }
  StringToPStr(buffer, out);
}

void ScriptValue::SetText(std::string_view text) {
  Handle handle = NewTextHandle(text);  // made first: the text may be this value's own
  Become(kValueText).handle = handle;
}

char* ScriptValue::SetTextOfSize(std::size_t size) {
  // The extra byte is for the closing zero; Text takes its length as the handle size less one.
  Handle handle = TakeTextHandle(size + 1);
  (*handle)[size] = 0;
  Become(kValueText).handle = handle;
  return *handle;
}

void ScriptValue::SetDate(Date1904 value) { Become(kValueDate).date = value; }
void ScriptValue::SetError(std::int16_t errorCode) { Become(kValueError).code = errorCode; }
void ScriptValue::SetHandle(ScriptHandle value) { Become(kValueHandle).scriptHandle = value; }
// Become releases the old payload first, so the selection passed in must not be the one this value
// already owns. The same goes for the last reference in SetTable and SetArray.
void ScriptValue::SetSelection(CSelection* selection) { Become(kValueSelection).selection = selection; }
void ScriptValue::SetTable(ScriptTable* table) { Become(kValueTable).table = table; }
void ScriptValue::SetArray(CAssociativeArray* array) { Become(kValueArray).array = array; }

// Column 0 holds the kind number as text, so rows are found by parsing it and their order does not
// matter. The result points at the table's cell and is not the caller's to free.
const char* KindName(std::int32_t kind) {
  const std::size_t column = kValueKindsTable.Column("name");
  for (std::size_t row = 0; row < kValueKindsTable.rows; ++row)
    if (std::atoi(kValueKindsTable.Cell(row, 0)) == kind) return kValueKindsTable.Cell(row, column);
  return "";
}

const char* KindTypeWord(std::int32_t kind) {
  const std::size_t column = kValueKindsTable.Column("word");
  for (std::size_t row = 0; row < kValueKindsTable.rows; ++row)
    if (std::atoi(kValueKindsTable.Cell(row, 0)) == kind) return kValueKindsTable.Cell(row, column);
  return "-";
}

std::string EscapeControlCharacters(ConstStr255Param text) {
  std::string out;
  // The length byte sets the end, so a zero byte inside the text does not stop the loop and is
  // written as #00.
  for (int i = 1; i <= text[0]; ++i) {
    const unsigned char c = text[i];
    switch (c) {
      case '\f': out += "\\v"; break;  // form feed is written \v
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // The byte is unsigned, so the bytes of multi-byte UTF-8 characters, all 0x80 or above,
        // fail this test and pass through unchanged.
        if (c < 32) {
          char hex[4];
          std::snprintf(hex, sizeof hex, "#%02x", c);
          out += hex;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}
