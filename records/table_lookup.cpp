#include "records/table_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/num_formatter.h"
#include "foundation/number_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"

CodeCacheLookupHook gLookupCodeInCache = nullptr;

namespace {

MayReadSecretFieldsHook sMayReadSecretFields = nullptr;

// Calls of UseCodeCacheForLookup so far (it counts only to 2).
int sCodeCacheCalls = 0;
const ProcessStateReset kResetLookupHooks([] {
  sMayReadSecretFields = nullptr;
  gLookupCodeInCache = nullptr;
  sCodeCacheCalls = 0;
});

// The Login fields that hold the password hash and the privilege set.
constexpr std::int16_t kLoginPasswordField = 6;
constexpr std::int16_t kLoginPrivilegesField = 8;

// Bytes a plain fetch copies; long texts are fetched whole into buffers of at least
// kLongTextBuffer bytes.
constexpr std::int32_t kFetchBytes = 256;
constexpr std::int32_t kLongTextBuffer = 4 * kLongTextChunk;

using SelectionPtr = Owned<CSelection>;
using RecordPtr = Owned<CRecord>;

// The caller's buffer: every write is bounded by its length.
struct LookupBuffer {
  unsigned char* bytes;
  std::int32_t length;

  void Put(const void* source, std::int32_t count) const {
    std::memcpy(bytes, source, std::size_t(std::clamp(count, 0, length)));
  }
  // A Str255, cut to the buffer (whole UTF-8 sequences kept).
  void PutText(ConstStr255Param text) const {
    if (length > 0) PStrCopyMax(text, bytes, std::min(length, 256));
  }
  void Clear() const { std::memset(bytes, 0, std::size_t(std::max(length, 0))); }
  std::int16_t First() const { return length > 0 ? bytes[0] : 0; }
};

// Which of the records holding a key value a fetch reads: the last (the one a key lookup
// lands on) or the first.
enum class Entry { kLast, kFirst };

// A key search value as CSelection::Search takes it: a number by value, a text as a
// pointer to its Str255 (the caller keeps it alive).
struct KeyValue {
  std::intptr_t value;
  static KeyValue Number(std::int32_t number) { return {std::intptr_t(number)}; }
  static KeyValue Text(const Str255& text) { return {reinterpret_cast<std::intptr_t>(text)}; }
};

// The field indexed by key number `key` of the table, -1 when it has none.
std::int16_t FieldOfKey(const TableDescriptor& table, int key) {
  for (std::int16_t f = 0; f < table.fieldCount; ++f) {
    if (table.fields[f].IsIndexed() && table.fields[f].keyNumber == key) return f;
  }
  return -1;
}

// A new selection of the table holding the records whose field equals the value (field
// -1 or a refused search: none).
SelectionPtr SelectEqual(std::int16_t table, std::int16_t field, KeyValue value) {
  SelectionPtr selection(NewSelection(table));
  if (field < 0 || selection->Search(kSearchNew, field, kRelationEqual, value.value) != noErr) selection->Clear();
  return selection;
}

// The record data of a selected record (the first or the last); empty when none.
std::vector<unsigned char> LoadSelected(CSelection& selection, Entry which) {
  std::vector<unsigned char> data(std::size_t(selection.RecordLength() - kRecordHeaderBytes));
  const std::int32_t count = selection.Count();
  if (count == 0 || !selection.LoadRecordAt(which == Entry::kLast ? count - 1 : 0, data.data())) data.clear();
  return data;
}

// One field of a record found by key: at most `maximum` bytes (and at most the field's
// length) of its stored value into the buffer. False when no record has the key value.
// Reads what the selection's key fetches answer (the last record of the key value, or the
// first), through a search of the key's field in a selection of its own, so that the
// document's selections keep their members and cursors.
bool FetchByKey(std::int16_t table, int key, KeyValue value, std::int16_t field, const LookupBuffer& out,
                     std::int32_t maximum, Entry which) {
  SelectionPtr selection = SelectEqual(table, FieldOfKey(*SchemaTable(table), key), value);
  const std::vector<unsigned char> data = LoadSelected(*selection, which);
  if (data.empty()) return false;
  const FieldDescriptor& def = SchemaTable(table)->fields[field];
  std::vector<unsigned char> bytes(std::size_t(def.length), 0);
  const std::int32_t count = std::min<std::int32_t>(maximum, def.length);
  selection->GetFieldValue(data.data(), field, bytes.data(), count);
  // A text (or a long text's first chunk) cut to a short buffer stays a whole Str255.
  if (def.type == kTextField && count <= kFetchBytes) {
    out.PutText(bytes.data());
  } else {
    out.Put(bytes.data(), count);
  }
  return true;
}

// The key value of a code for a text key: the code as a Str255.
void CodeKey(ConstStr255Param code, Str255 key) { PStrCopyMax(code, key, 256); }

bool EndsInAt(ConstStr255Param code) { return code[0] > 0 && code[code[0]] == '@'; }

// The Colour field of a record found by key 1, as the colour's label.
bool FetchColourLabel(std::int16_t table, KeyValue value, std::int16_t field, const LookupBuffer& out) {
  unsigned char bytes[2] = {0, 0};
  if (!FetchByKey(table, 1, value, field, LookupBuffer{bytes, 2}, 2, Entry::kLast)) return false;
  Str255 label;
  GetCategoryLabel(std::int16_t(ReadLittle16(bytes)), label, table);
  out.PutText(label);
  return true;
}

// The code lookup cache's summary for a code, when the table's description field is asked
// for on a server document.
bool FromCodeCache(std::int16_t table, std::int16_t field, std::int16_t cacheField, ConstStr255Param code,
                   const LookupBuffer& out) {
  if (!UseCodeCacheForLookup() || field != cacheField || EndsInAt(code)) return false;
  Str255 summary = {0};
  if (gLookupCodeInCache) gLookupCodeInCache(table, code, summary);
  out.PutText(summary);
  return true;
}

// Name, Product and Job: the cache, the colour label, or the field by code (a long text
// whole when the buffer holds it).
void LookupCodedRecord(std::int16_t table, std::int16_t field, std::int16_t cacheField, ConstStr255Param code,
                       const LookupBuffer& out, Entry shortFieldEntry) {
  if (FromCodeCache(table, field, cacheField, code, out)) return;
  Str255 key;
  CodeKey(code, key);
  if (field == TableColourField(table)) {
    FetchColourLabel(table, KeyValue::Text(key), field, out);
    return;
  }
  const bool whole = SchemaTable(table)->fields[field].length > kFetchBytes && out.length >= kLongTextBuffer;
  FetchByKey(table, 1, KeyValue::Text(key), field, out, whole ? out.length : kFetchBytes,
                  whole ? Entry::kLast : shortFieldEntry);
}

std::int16_t LookupTransaction(std::int16_t field, ConstStr255Param code, const LookupBuffer& out) {
  const KeyValue sequence = KeyValue::Number(ParseInteger(code));
  if (field == TableColourField(kTransactionTable)) {
    FetchColourLabel(kTransactionTable, sequence, field, out);
    return out.First();
  }
  if (SchemaTable(kTransactionTable)->fields[field].length > kFetchBytes && out.length >= kLongTextBuffer) {
    if (!FetchByKey(kTransactionTable, 1, sequence, field, out, out.length, Entry::kLast)) return out.First();
    return FlattenChunkedText(out.bytes);
  }
  if (!FetchByKey(kTransactionTable, 1, sequence, field, out, kFetchBytes, Entry::kLast) && field == 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", -2);
    Str255 marker;
    CToPStr(text, marker);
    out.PutText(marker);
  }
  return out.First();
}

// Info1, Info2 or Info3 of the newest Log entry of a kind.
void LookupLog(std::int16_t field, ConstStr255Param code, const LookupBuffer& out) {
  constexpr std::int16_t kKindField = 4, kInfo1 = 6, kInfo3 = 8;
  if (field < kInfo1 || field > kInfo3) return;
  const FieldDescriptor& kind = SchemaTable(kLogTable)->fields[kKindField];
  unsigned char kindBytes[4] = {0x20, 0x20, 0x20, 0x20};
  schm_scan(kind, code, kindBytes);
  SelectionPtr selection = SelectEqual(kLogTable, kKindField, KeyValue::Number(std::int32_t(ReadLittle32(kindBytes))));
  // Newest first: the entry with the highest SequenceNumber.
  std::vector<unsigned char> newest, data(std::size_t(selection->RecordLength() - kRecordHeaderBytes));
  std::uint32_t newestSequence = 0;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!selection->LoadRecordAt(i, data.data())) continue;
    const std::uint32_t sequence = selection->CurrentSequenceNumber();
    if (newest.empty() || sequence > newestSequence) {
      newest = data;
      newestSequence = sequence;
    }
  }
  Str255 text = {0};
  if (!newest.empty()) selection->GetFieldText(newest.data(), field, text);
  out.PutText(text);
}

// The stored bytes (text fields: the text) of a field of the current record of a
// selection read through the table's record class. False when there is none.
bool ReadThroughRecord(CSelection* selection, std::int16_t field, const LookupBuffer& out, bool textAsShown) {
  RecordPtr record(NewRecordForTable(selection->TableNumber()));
  if (!record) return false;
  record->AttachSelection(selection);
  if (selection->Count() == 0 || record->ReadCurrent() != noErr) return false;
  const FieldDescriptor& def = record->Field(field);
  if (textAsShown && def.type == kTextField) {
    Str255 text;
    record->GetFieldText(field, text);
    out.PutText(text);
  } else {
    unsigned char bytes[kFetchBytes];
    record->GetRawField(field, bytes);
    out.Put(bytes, std::min<std::int32_t>(def.length, kFetchBytes));
  }
  return true;
}

void LookupTaxRate(std::int16_t field, ConstStr255Param code, const LookupBuffer& out) {
  constexpr std::int16_t kTaxCodeField = 4;
  Str255 key;
  CodeKey(code, key);
  SelectionPtr selection = SelectEqual(kTaxRateTable, kTaxCodeField, KeyValue::Text(key));
  ReadThroughRecord(selection.get(), field, out, false);
}

std::int16_t LookupPayments(std::int16_t field, ConstStr255Param code, const LookupBuffer& out) {
  constexpr std::int16_t kInvoiceField = 4, kCashTransField = 5;
  if (field != kInvoiceField && field != kCashTransField) return 0;
  // A CashTrans lookup counts the payments of the invoice, an InvoiceID lookup those of
  // the cash transaction.
  const int key = field == kCashTransField ? 1 : 2;
  const std::int16_t keyField = FieldOfKey(*SchemaTable(kPaymentsTable), key);
  SelectionPtr selection = SelectEqual(kPaymentsTable, keyField, KeyValue::Number(ParseInteger(code)));
  unsigned char count[4];
  WriteLittle32(count, std::uint32_t(selection->Count()));
  out.Put(count, 4);
  return 4;
}

std::int16_t LookupJobSheet(std::int16_t field, ConstStr255Param code, const LookupBuffer& out) {
  SelectionPtr selection = SelectEqual(kJobSheetTable, 1, KeyValue::Number(ParseInteger(code)));
  RecordPtr record(NewRecordForTable(kJobSheetTable));
  if (!record) return out.First();
  record->AttachSelection(selection.get());
  if (selection->Count() == 0 || record->ReadCurrent() != noErr) return out.First();
  Str255 text;
  record->GetFieldText(field, text);
  const FieldDescriptor& def = record->Field(field);
  if (def.type == kTextField) {
    out.PutText(text);
    return out.First();
  }
  std::vector<unsigned char> bytes(std::size_t(def.length), 0);
  schm_scan(def, text, bytes.data());
  out.Put(bytes.data(), def.length);
  return def.length;
}

void LookupOffLedger(std::int16_t field, ConstStr255Param code, const LookupBuffer& out) {
  constexpr std::int16_t kKindField = 4, kNameField = 5;
  const std::int16_t slash = PStrFindChar(code, '/', 1);
  if (slash > 1) {
    Str255 kind, name;
    kind[0] = static_cast<unsigned char>(slash - 1);
    std::memcpy(kind + 1, code + 1, kind[0]);
    name[0] = static_cast<unsigned char>(code[0] - slash);
    std::memcpy(name + 1, code + slash + 1, name[0]);
    SelectionPtr selection = SelectEqual(kOffLedgerTable, kKindField, KeyValue::Text(kind));
    const KeyValue nameValue = KeyValue::Text(name);
    if (selection->Count() > 0 &&
        selection->Search(kSearchNarrow, kNameField, kRelationEqual, nameValue.value) != noErr) {
      selection->Clear();
    }
    // Texts as the record shows them; other fields as stored, which the caller reads by
    // the field's type as in every other form.
    ReadThroughRecord(selection.get(), field, out, true);
    return;
  }
  Str255 key;
  CodeKey(code, key);
  FetchByKey(kOffLedgerTable, 2, KeyValue::Text(key), field, out, kFetchBytes, Entry::kFirst);
}

}  // namespace

void InstallCodeCacheLookup(CodeCacheLookupHook lookup) { gLookupCodeInCache = lookup; }

std::int16_t FindTableByName(ConstStr255Param name) {
  if (!gCurrentSchema || !name) return -1;
  for (std::int16_t t = 0; t < gCurrentSchema->tableCount; ++t) {
    ConstStr255Param tableName = gCurrentSchema->tables[t].name;
    if (tableName && tableName[0] == name[0] && PStrCompare(tableName, name) == 0) return t;
  }
  return -1;
}

bool UseCodeCacheForLookup() {
  // The first lookups of a process come before a server document's cache can be loaded.
  if (sCodeCacheCalls < 2) {
    ++sCodeCacheCalls;
    return false;
  }
  return ServerClientMode;
}

void ResetCodeCacheForLookup() { sCodeCacheCalls = 0; }

std::int16_t FlattenChunkedText(unsigned char* text) {
  unsigned char joined[4 * kLongTextChunk];
  std::size_t length = 0;
  for (int chunk = 0; chunk < 4; ++chunk) {
    const unsigned char* piece = text + chunk * kLongTextChunk;
    if (piece[0] == 0) break;
    std::memcpy(joined + length, piece + 1, piece[0]);
    length += piece[0];
  }
  if (length >= std::size_t(kLongTextChunk)) {
    std::memcpy(text, joined, length);
    text[length] = 0;
  } else {
    // Shorter texts stay a Str255 in the first chunk, joined should they span chunks.
    std::memcpy(text + 1, joined, length);
    text[0] = static_cast<unsigned char>(length);
  }
  return std::int16_t(length);
}

std::int16_t LookupRecordByCode(std::int16_t table, std::int16_t field, ConstStr255Param code, void* buffer,
                                std::int16_t bufferLength) {
  const LookupBuffer out{static_cast<unsigned char*>(buffer), bufferLength};
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor || !code || field < 0 || field >= descriptor->fieldCount || bufferLength <= 0) return out.First();
  if (IsSecretField(table, field) && !MayReadSecretFields()) {
    out.Clear();
    return 0;
  }
  Str255 key;
  CodeKey(code, key);
  switch (table) {
    case kAccountTable:
      if (FromCodeCache(table, field, 8, code, out)) break;
      FetchByKey(table, 1, KeyValue::Text(key), field, out, kFetchBytes, Entry::kFirst);
      break;
    case kLedgerTable:
      // An account code alone names the ledger without a department.
      if (PStrFindChar(key, '-', 1) == 0 && key[0] < 255) key[++key[0]] = '-';
      FetchByKey(table, 5, KeyValue::Text(key), field, out, kFetchBytes, Entry::kFirst);
      break;
    case kGeneralTable:
    case kDepartmentTable:
    case kUserTable:
    case kLoginTable:
    case kAssetTable:
    case kAssetCatTable:
      FetchByKey(table, 1, KeyValue::Text(key), field, out, kFetchBytes, Entry::kFirst);
      break;
    case kTransactionTable:
      return LookupTransaction(field, code, out);
    case kLogTable:
      LookupLog(field, code, out);
      break;
    case kTaxRateTable:
      LookupTaxRate(field, code, out);
      break;
    case kNameTable:
      LookupCodedRecord(table, field, 5, code, out, Entry::kLast);
      break;
    case kPaymentsTable:
      return LookupPayments(field, code, out);
    case kProductTable:
      LookupCodedRecord(table, field, 7, code, out, Entry::kLast);
      break;
    case kJobTable:
      LookupCodedRecord(table, field, 5, code, out, Entry::kFirst);
      break;
    case kJobSheetTable:
      return LookupJobSheet(field, code, out);
    case kBankRecsTable:
      FetchByKey(table, 1, KeyValue::Number(PStrToInt(code)), field, out, kFetchBytes, Entry::kFirst);
      break;
    case kOffLedgerTable:
      LookupOffLedger(field, code, out);
      break;
    default:
      break;
  }
  return out.First();
}

bool IsSecretField(std::int16_t table, std::int16_t field) {
  return table == kLoginTable && (field == kLoginPasswordField || field == kLoginPrivilegesField);
}

MayReadSecretFieldsHook SetMayReadSecretFieldsHook(MayReadSecretFieldsHook hook) {
  const MayReadSecretFieldsHook previous = sMayReadSecretFields;
  sMayReadSecretFields = hook;
  return previous;
}

bool MayReadSecretFields() { return sMayReadSecretFields && sMayReadSecretFields(); }
