// Long texts come in two layouts. Chunked (the current schema): a long field of length L
// holds L / 256 Str255 chunks and the text is their concatenation (at most 1020 bytes in a
// 1024-byte field). String space (the legacy schema, while an older document is
// converted; the record then has a stringSelection): the field holds a Str255 with the
// first bytes and the rest is the string-space entry (table, field, 0) of the record.
// The string space is bound to the owner's SequenceNumber, the number its pieces carry.
#include "records/record.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/encodings.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "foundation/short_move.h"
#include "records/record_services.h"
#include "records/selection.h"
#include "records/string_space.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/file_system.h"
#include "storage/record_file.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/storage_fast_paths.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr int kChunkText = kLongTextChunk - 1;  // text bytes of one Str255 chunk

// The Str255 at p, its length never past capacity.
std::string ChunkText(const unsigned char* p, std::size_t capacity) {
  // The stored length byte is capped, so a length larger than the field allows never reads past
  // it: with capacity 31 and a stored length of 200, 31 bytes are taken.
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], capacity));
}

// The length of text cut to at most limit bytes without splitting a UTF-8 sequence.
std::size_t CutLength(const std::string& text, std::size_t at, std::size_t limit) {
  // The caller keeps at within the text, since the subtraction is unsigned. A remainder that fits
  // is returned whole on the next line; the UTF-8 search is made just for a real cut.
  const std::size_t n = std::min(limit, text.size() - at);
  if (n == text.size() - at) return n;
  return UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data() + at), n);
}

void StoreChunk(unsigned char* chunk, const char* bytes, std::size_t length) {
  // One byte holds the length, so callers limit it to 255 first. Bytes behind the new text keep
  // their old content; readers go by the length byte.
  chunk[0] = static_cast<unsigned char>(length);
  MoveShortBytes(chunk + 1, bytes, length);
}

// Chunks of a text field: 1 for a field of at most 256 bytes.
int ChunkCount(const FieldDescriptor& field) { return field.length > kLongTextChunk ? field.length / kLongTextChunk : 1; }
// Text bytes one chunk of the field holds.
std::size_t ChunkCapacity(const FieldDescriptor& field) {
  // The length byte takes one byte of the chunk: a 32-byte field holds 31 text bytes, and a
  // 1024-byte field holds 255 in each of its four chunks.
  return std::size_t(std::min<int>(kChunkText, std::min<int>(field.length, kLongTextChunk) - 1));
}

}  // namespace

// ---- Life ----

CRecord::CRecord(const CRecord& other)
    : CStructure(other),
      selection(other.selection),
      isNew(other.isNew),
      wireText(other.wireText),
      lockToken(other.lockToken),
      stringRecordNumber(other.stringRecordNumber),
      data(other.data),
      mTable(other.mTable) {
  // Two objects must never dispose one selection, and a copy must outlive its source: the
  // copy of a record that owns its selection owns a clone of it.
  if (other.ownsSelection && other.selection) {
    LogMessage("[ERROR] Copied CRecord with owned selection");
    selection = static_cast<CSelection*>(other.selection->Clone());
    ownsSelection = 1;
  }
  std::memcpy(codeSummary, other.codeSummary, sizeof codeSummary);
  // The string selection is cloned before the string space, because the cloned space must be
  // pointed at the copy's selections and not at the source's.
  if (other.stringSelection) stringSelection = static_cast<CSelection*>(other.stringSelection->Clone());
  if (other.stringSpace) {
    stringSpace = static_cast<CStringSpace*>(other.stringSpace->Clone());
    stringSpace->selection = stringSelection;
    stringSpace->recordSelection = selection;  // the copy's own, which outlives the source's
  }
}

CRecord::~CRecord() {
  // A borrowed selection is left to its owner. The string space goes before stringSelection, which
  // it still points to.
  if (ownsSelection && selection) selection->Dispose();
  if (stringSpace) stringSpace->Dispose();
  if (stringSelection) stringSelection->Dispose();
}

void CRecord::Dispose() { CStructure::Dispose(); }

// The caller owns the result. It is a plain CRecord, so a record class with state of its own needs
// its own Clone.
CObject* CRecord::Clone() { return new CRecord(*this); }

// ---- Access ----

const TableDescriptor* CRecord::Table() const { return selection ? selection->Table() : nullptr; }

// An unattached record answers -1, which matches neither of the table numbers that
// KeepCodeCacheInStep tests for.
std::int16_t CRecord::TableNumber() const { return selection ? selection->TableNumber() : -1; }

const FieldDescriptor& CRecord::SelectionField(std::int16_t field) const {
  // Both an unattached record and an index outside 0 to fieldCount - 1 end here, so callers can
  // use the returned reference without a test of their own.
  const TableDescriptor* table = Table();
  // Named as the accessor the caller called, which is in line.
  if (!table || field < 0 || field >= table->fieldCount) FailAt("CRecord: no such field", "CRecord::Field", __LINE__);
  return table->fields[field];
}

bool CRecord::IsLongTextField(const FieldDescriptor& field) {
  // The flag matters for fields of at most 256 bytes: a flagged one has a single chunk but may
  // continue in the string space, so it must still take the long-text paths.
  return field.type == kTextField && ((field.flags & kFieldLongText) != 0 || field.length > kLongTextChunk);
}

bool CRecord::IsSettableField(std::int16_t field) const {
  const TableDescriptor* table = Table();
  // The header fields come first in the table and are not for callers to set. Without a table
  // nothing is settable.
  return table && field >= kRecordHeaderFields && field < table->fieldCount;
}

std::uint16_t CRecord::GetColour() {
  const std::int16_t field = TableColourField(TableNumber());
  // A field number of 0 or less means the table has no colour field. The result 0 is then the same
  // as for a record whose stored colour is 0.
  if (field <= 0 || !IsSettableField(field)) return 0;
  return ReadLittle16(FieldBytes(field));
}

// ---- Binding and loading ----

CRecord* CRecord::AttachSelection(CSelection* bound) {
  selection = bound;
  mTable = bound->Table();
  // The data buffer starts after the record header, hence the shorter length here and the
  // subtraction of kRecordHeaderBytes wherever a field offset is turned into a buffer position.
  // ownsSelection is not touched, so attaching does not by itself take ownership.
  selection->BlankRecordInto(data, std::size_t(selection->RecordLength() - kRecordHeaderBytes));
  isNew = 1;
  return this;
}

void CRecord::RebindStringSpace() {
  if (!stringSpace) return;
  // Going through owner 0 makes the second call a change of owner even when the same record, with
  // the same nonzero number, has just been read again.
  stringSpace->SetOwner(0);
  stringSpace->SetOwner(std::int32_t(stringRecordNumber));
}

void CRecord::AfterLoad() {
  isNew = 0;
  // The number must be taken before the string space is rebound, because RebindStringSpace uses it
  // as the new owner.
  if (stringSelection) stringRecordNumber = selection->CurrentSequenceNumber();
  RebindStringSpace();
}

OSErr CRecord::ReadCurrent() {
  const OSErr error = selection->LoadRecord(data.data());
  // After a failed load isNew and the string space binding stay as they were.
  if (error == noErr) AfterLoad();
  return error;
}

bool CRecord::LoadAt(std::int32_t index) {
  if (!selection->LoadRecordAt(index, data.data())) return false;
  AfterLoad();
  return true;
}

bool CRecord::LoadFieldsAt(std::int32_t index, std::span<const std::int16_t> fields) {
  // AfterLoad is not called here: stringRecordNumber and the string space keep their previous
  // owner, so a text continued in the string space needs one of the whole-record loads, such as
  // LoadAt.
  if (!selection->LoadFieldsAt(index, data.data(), fields)) return false;
  isNew = 0;
  return true;
}

bool CRecord::StoredFieldText(std::int16_t, std::string_view&) { return false; }

bool CRecord::StoredTextAsShown(std::int16_t field, std::string_view& text) {
  const TableDescriptor* table = Table();
  if (!table || field < kRecordHeaderFields || field >= table->fieldCount || wireText || !selection ||
      !selection->ShowsStoredText())
    return false;
  const FieldDescriptor& def = Field(field);
  // These fields are shown differently from how they are stored: a long text may be spread over
  // chunks or the string space, and a colour is shown as its category label. For the others the
  // view lies in the record's buffer and holds until that buffer changes.
  if (def.type != kTextField || IsLongTextField(def) || field == TableColourField(TableNumber())) return false;
  text = StoredTextOf(def, data.data());
  return true;
}

bool CRecord::ReadsFieldAlone(std::int16_t field) {
  const TableDescriptor* table = Table();
  return table && field >= kRecordHeaderFields && field < table->fieldCount && !IsLongTextField(Field(field)) &&
         !wireText;
}

bool CRecord::LoadWithLock() {
  // Loaded aside, so that a refusal leaves the buffer as it was.
  std::vector<unsigned char> loaded(data.size());
  if (!selection->LoadRecordWithLock(loaded.data())) return false;
  data.swap(loaded);
  AfterLoad();
  // Made after the swap, so it describes the record as loaded. Write looks at this summary to
  // decide whether the code cache needs attention, and KeepCodeCacheInStep compares the changed
  // record with it.
  MakeCodeSummary(*this, codeSummary);
  return true;
}

void CRecord::ReadWithLock() {
  if (!LoadWithLock()) throw DieException("ReadWithLock failed to get write lock");
}

bool CRecord::LoadedFromCache(std::uint32_t recordNumber) {
  isNew = 0;
  // The number comes from the caller, where AfterLoad would ask the selection for its current
  // record.
  if (stringSelection) stringRecordNumber = recordNumber;
  RebindStringSpace();
  return false;
}

void CRecord::Clear() {
  selection->ClearRecordBuffer(data.data());
  isNew = 1;
  if (stringSpace) {
    // A blank record has no number yet. Owner 0 separates it from the texts of the record that was
    // in the buffer before; Write sets the real number once the record is added.
    stringRecordNumber = 0;
    stringSpace->SetOwner(0);
  }
}

void CRecord::PrepareDuplicate() {
  EnsureStringSpace();
  if (stringSpace) {
    // The texts are loaded while stringRecordNumber still names the source record. Write later
    // adds the duplicate, takes its new number and stores the loaded pieces under that.
    stringSpace->Load(std::int32_t(stringRecordNumber));
    // Changed, so that the new record's write stores the copied texts as its own.
    stringSpace->changed = true;
  }
  isNew = 1;
}

// ---- The maintained-field lock ----

void CRecord::ReadLocked() {
  lockToken = CSession::SessionBeginTransaction(kTransPriorityUpdate);
  // Set as soon as the transaction is open and before anything that can throw, since EndLock does
  // nothing while this flag is false.
  lockOpen = true;
  try {
    // Read-ahead is off for this one load. The old value is put back before the error is examined,
    // so a load that returns an error restores it too.
    const std::int32_t readAhead = selection->SetReadAhead(0);
    const OSErr error = selection->LoadRecord(data.data());
    selection->SetReadAhead(readAhead);
    if (error != noErr) BV_FAIL("CRecord::ReadLocked: no current record");
  } catch (...) {
    EndLock();
    throw;
  }
  isNew = 0;
}

void CRecord::EndLock() {
  if (!lockOpen) return;
  // Cleared before the transaction is ended, so that a second call, such as the one from
  // StLockedRecord's destructor after a write, does not end it twice.
  lockOpen = false;
  CSession::SessionEndTransaction(lockToken);
}

void CRecord::WriteLockedAndEnd(std::int16_t mode) {
  if (!lockOpen) BV_FAIL("CRecord: not read locked");
  OSErr error = noErr;
  try {
    // The result is kept and examined after EndLock, so the transaction is closed whether the
    // write succeeds, returns an error or throws. The file change is noted just for a successful
    // write.
    error = selection->WriteRecordWithMask(data.data(), mode);
  } catch (...) {
    EndLock();
    throw;
  }
  EndLock();
  if (error != noErr) BV_FAIL("CRecord: locked write failed");
  NoteFileChange(TableNumber());
}

// Both unlocking writes take the same path and need a preceding ReadLocked; they differ in the
// mode handed to the masked write.
void CRecord::Unlock() { WriteLockedAndEnd(kWriteMaintained); }

void CRecord::WriteUnlockAndEnd() { WriteLockedAndEnd(kWriteWhole); }

StLockedRecord::StLockedRecord(CRecord& record) : mRecord(record) { record.ReadLocked(); }

// Leaving the scope without a write ends the transaction and drops the changes made in the buffer.
// After a write this call has no effect.
StLockedRecord::~StLockedRecord() { mRecord.EndLock(); }

// ---- Writing ----

void CRecord::UpdateCodeCache() {
  const std::int16_t table = TableNumber();
  // A cache that is not loaded is left alone, so no entry is appended to a partial list.
  if (!RecordServices().IsCodeCacheLoaded(table)) return;
  Str255 summary = {0};
  MakeCodeSummary(*this, summary);
  RecordServices().AppendToCodeCache(table, summary);
}

void CRecord::KeepCodeCacheInStep() {
  const std::int16_t table = TableNumber();
  MRecordServices& services = RecordServices();
  if (services.IsCodeCacheLoaded(table)) {
    Str255 summary = {0};
    MakeCodeSummary(*this, summary);
    if (PStrCompare(summary, codeSummary) != 0) {
      // The order matters: the old entry is removed by the summary kept from loading, the new one
      // is appended, and the notice needs both texts. The old summary is overwritten last, with
      // its length byte: 12 characters copy 13 bytes.
      RemoveFromCodeCache(codeSummary, table);
      UpdateCodeCache();
      NoteCodeCacheChange(table, codeSummary, summary);
      std::memcpy(codeSummary, summary, std::size_t(summary[0]) + 1);
    }
  }
  if (table == 0 || table == 3) {
    // Ledger lines combine accounts and departments.
    const Str255 none = {0};
    // This happens even when the record's own summary is unchanged. The two empty summaries in the
    // notice name no single entry.
    services.EmptyCodeCache(1);
    NoteCodeCacheChange(1, none, none);
    if (services.IsCodeCacheEmpty(table)) NoteCodeCacheChange(table, none, none);
  }
}

OSErr CRecord::Write() {
  // A string space that cannot be stored refuses the write before the record changes.
  if (stringSpace && !stringSpace->selection) {
    LogMessage("[ERROR] a record's long texts have no selection to be stored through");
    return kNoSubSelectionErr;
  }
  const bool local = IsLocalDocument();
  // In a local document a transaction is needed when the string space must be written together
  // with the record. Otherwise one is opened unless the server already has one open, in which case
  // this write joins it.
  const bool ownTransaction = local ? stringSpace != nullptr : RecordServices().ServerTransactionDepth() == 0;
  std::optional<StSessionTransaction> transaction;
  // Held in an optional so that the error returns below end it through its destructor, while the
  // successful path can end it before the change is noted.
  if (ownTransaction) transaction.emplace(isNew ? kTransAddRecord : kTransModifyRecord);

  if (isNew) {
    const OSErr error = selection->AddNewRecord(data.data());
    if (error != noErr) return error;
    if (local) UpdateCodeCache();
  } else {
    const OSErr error = selection->WriteRecord(data.data());
    if (error != noErr) return error;
    // The summary is filled by LoadWithLock. When it is empty there is no old entry to compare
    // with, and the cache is left alone.
    if (codeSummary[0] != 0) KeepCodeCacheInStep();
  }
  isNew = 0;
  if (stringSpace) {
    // An added record has its number only after AddNewRecord, so the pieces of its long texts are
    // written after the record itself.
    stringRecordNumber = selection->CurrentSequenceNumber();
    const OSErr error = stringSpace->WriteSubRecords(std::int32_t(stringRecordNumber));
    if (error != noErr) return error;
  }
  // Ended before the notice below. When the write joined an outer transaction the optional is
  // empty and this does nothing.
  transaction.reset();
  NoteFileChange(TableNumber());
  return noErr;
}

// ---- String space ----

void CRecord::EnsureStringSpace() {
  // Without a string selection the string space stays null, which is why callers test stringSpace
  // after this call.
  if (!stringSelection) return;
  if (!stringSpace) {
    stringSpace = new CStringSpace;
    stringSpace->Init(stringSelection, stringSelection->TableNumber(), selection);
    // Unlike in ReadLocked, read-ahead is not restored afterwards.
    stringSelection->SetReadAhead(0);
  }
  stringSpace->SetOwner(std::int32_t(stringRecordNumber));
}

void CRecord::ReloadStringSpace() {
  EnsureStringSpace();
  if (!stringSpace) return;
  // EnsureStringSpace has bound the space to the number known so far; the selection may have moved
  // since, so the number is taken again before loading.
  stringRecordNumber = selection->CurrentSequenceNumber();
  stringSpace->SetOwner(std::int32_t(stringRecordNumber));
  stringSpace->Load(std::int32_t(stringRecordNumber));
}

std::string CRecord::StringSpaceText(std::int16_t field) {
  EnsureStringSpace();
  if (!stringSpace) return "";
  char text[kBoundedTextSize];
  std::int32_t length = 0;
  stringSpace->GetString(TableNumber(), field, 0, text, &length, kBoundedTextSize);
  // Built from the returned length, so the text does not depend on a terminating zero.
  return std::string(text, std::size_t(length));
}

void CRecord::PutStringSpaceText(std::int16_t field, const char* bytes, std::size_t length) {
  EnsureStringSpace();
  if (stringSpace) stringSpace->PutString(TableNumber(), field, 0, bytes, std::int32_t(length));
}

// ---- Long texts ----

StringPtr CRecord::GetLongText(const unsigned char* buffer, std::int16_t field, std::int16_t maximum, StringPtr text) {
  const FieldDescriptor& def = Field(field);
  const unsigned char* inline_ = buffer + def.offset - kRecordHeaderBytes;
  // The continuation is joined before the cut to 255 bytes, so a character divided between field
  // and string space is made whole first. In the chunked layout this reads the first chunk;
  // GetFieldString gives the full text. The buffer may be another than the record's own, but the
  // continuation comes from this record.
  std::string whole = ChunkText(inline_, std::min<std::size_t>(ChunkCapacity(def), std::size_t(std::max<int>(maximum, 0))));
  whole += StringSpaceText(field);
  const std::size_t n = CutLength(whole, 0, kChunkText);
  StoreChunk(text, whole.data(), n);
  return text;
}

void CRecord::SetLongText(std::int16_t field, const void* bytes, std::int16_t length) {
  const FieldDescriptor& def = Field(field);
  const auto* text = static_cast<const char*>(bytes);
  const std::size_t total = std::size_t(std::max<int>(length, 0));
  unsigned char* at = FieldBytes(field);
  const std::size_t capacity = ChunkCapacity(def);
  if (stringSelection) {
    const std::size_t first = std::min(total, capacity);
    StoreChunk(at, text, first);
    // Called even when nothing is left over, so that the string space learns of a text that became
    // short. With capacity 31, a 40-byte text puts 31 bytes in the field and 9 here.
    PutStringSpaceText(field, text + first, total - first);
    return;
  }
  std::size_t used = 0;
  for (int chunk = 0; chunk < ChunkCount(def); ++chunk) {
    // Chunks are filled by bytes, without regard to characters, and joined again on reading. In a
    // 1024-byte field 600 bytes become chunks of 255, 255, 90 and 0; text beyond the last chunk is
    // dropped.
    const std::size_t n = std::min(capacity, total - used);
    StoreChunk(at + chunk * kLongTextChunk, text + used, n);
    used += n;
  }
}

void CRecord::SetTextFromString(std::int16_t field, const std::string& text, std::int16_t maximum) {
  const FieldDescriptor& def = Field(field);
  unsigned char* at = FieldBytes(field);
  const std::size_t capacity = ChunkCapacity(def);
  if (stringSelection) {
    // The maximum limits the part kept in the field; the rest goes to the string space. The
    // chunked layout below does not use it.
    const std::size_t first = std::min({std::size_t(std::max<int>(maximum, 0)), text.size(), capacity});
    StoreChunk(at, text.data(), first);
    PutStringSpaceText(field, text.data() + first, text.size() - first);
    return;
  }
  std::size_t used = 0;
  const int chunks = ChunkCount(def);
  for (int chunk = 0; chunk < chunks; ++chunk) {
    unsigned char* const into = at + chunk * kLongTextChunk;
    // Past the text's end a chunk is only its zero length (most of a long text's chunks).
    if (used == text.size()) {
      into[0] = 0;
      continue;
    }
    // Unlike SetLongText, this keeps characters whole, so a chunk may be short: in a 300-byte text
    // with a two-byte character at offset 254, the first chunk takes 254 bytes and the second 46.
    const std::size_t n = CutLength(text, used, capacity);
    StoreChunk(into, text.data() + used, n);
    used += n;
  }
}

std::string CRecord::GetFieldString(std::int16_t field) {
  const FieldDescriptor& def = Field(field);
  const unsigned char* at = FieldBytes(field);
  std::string text;
  if (def.length > kLongTextChunk) {
    for (int chunk = 0; chunk < ChunkCount(def); ++chunk) text += ChunkText(at + chunk * kLongTextChunk, kChunkText);
  } else {
    text = ChunkText(at, ChunkCapacity(def));
    // A text continued in the string space is whole only with its continuation (which may
    // finish a character the field began, or hold an older encoding's bytes).
    if (stringSelection) {
      text += StringSpaceText(field);
    } else {
      // A single chunk has no continuation here, so an incomplete character at its end can be
      // dropped.
      text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    }
  }
  text.resize(CutLength(text, 0, kLongTextMax));
  return text;
}

char* CRecord::GetFieldTextBounded(std::int16_t field, char* text, std::int16_t* length) {
  std::string whole;
  if (stringSelection) {
    whole = ChunkText(FieldBytes(field), ChunkCapacity(Field(field))) + StringSpaceText(field);
    // One byte is kept for the terminating zero.
    whole.resize(CutLength(whole, 0, kBoundedTextSize - 1));
  } else {
    whole = GetFieldString(field);
  }
  // The caller's buffer must hold the text and its zero: up to kBoundedTextSize bytes with a
  // string space, otherwise up to kLongTextMax + 1. The reported length leaves out the zero.
  std::memcpy(text, whole.data(), whole.size());
  text[whole.size()] = 0;
  if (length) *length = std::int16_t(whole.size());
  return text;
}

void CRecord::PutFieldText(unsigned char* buffer, std::int16_t field, ConstStr255Param text, std::int16_t maximum) {
  const FieldDescriptor& def = Field(field);
  unsigned char* at = buffer + def.offset - kRecordHeaderBytes;
  const auto* bytes = reinterpret_cast<const char*>(text + 1);
  const std::size_t capacity = ChunkCapacity(def);
  if (def.length <= kLongTextChunk) {
    const std::size_t first = std::min({std::size_t(text[0]), std::size_t(std::max<int>(maximum, 0)), capacity});
    StoreChunk(at, bytes, first);
    if (stringSelection) PutStringSpaceText(field, bytes + first, text[0] - first);
    return;
  }
  // A Str255 fits in the first chunk. Without the clearing, the later chunks would keep the old
  // text and GetFieldString would append it to the new one.
  std::memset(at, 0, std::size_t(def.length));
  StoreChunk(at, bytes, std::min<std::size_t>(text[0], capacity));
}

// ---- Field text ----

void CRecord::GetFieldText(std::int16_t field, StringPtr text) {
  text[0] = 0;
  if (field < 0) return;
  const FieldDescriptor& def = Field(field);
  if (IsLongTextField(def)) {
    // Long texts are sorted out first, because the selection's call further down knows nothing of
    // this record's string space.
    GetLongText(data.data(), field, std::int16_t(def.length - 1), text);
  } else if (field == TableColourField(TableNumber()) && field > 0) {
    GetCategoryLabel(std::int16_t(ReadLittle16(FieldBytes(field))), text, TableNumber());
  } else if (wireText && field >= kRecordHeaderFields) {
    schm_print_wire(def, text, FieldBytes(field));
  } else {
    selection->GetFieldText(data.data(), field, text);
  }
}

void CRecord::Stash(std::int16_t field, ConstStr255Param text) {
  // Header fields are refused here, although GetFieldText can show them.
  if (!IsSettableField(field)) BV_FAIL("");
  const FieldDescriptor& def = Field(field);
  if (IsLongTextField(def)) {
    PutFieldText(data.data(), field, text, std::int16_t(def.length - 1));
  } else if (field == TableColourField(TableNumber())) {
    // The reverse of the label lookup in GetFieldText: the label is turned into its category
    // index, which is stored as 16 bits.
    WriteLittle16(FieldBytes(field), std::uint16_t(FindCategoryIndex(text, TableNumber())));
  } else {
    // Despite its name, the call here carries the given text into the field.
    selection->FieldToText(data.data(), field, text);
  }
}

bool CRecord::StashesAsScanned(std::int16_t field) {
  if (!IsSettableField(field) || !selection || !selection->ScansFieldText()) return false;
  // Excludes the two kinds of field that Stash handles itself, leaving those it passes to the
  // selection.
  return !IsLongTextField(Field(field)) && field != TableColourField(TableNumber());
}

void CRecord::GetFieldTextMax(std::int16_t field, StringPtr text, std::int16_t maximum) {
  GetFieldText(field, text);
  // The maximum counts the length byte: 32 allows 31 text bytes, and 0 or less gives an empty
  // text. The cut may divide a character, hence the repair after it.
  const int limit = std::max(maximum - 1, 0);
  if (text[0] > limit) {
    text[0] = static_cast<unsigned char>(limit);
    RepairUTF8(text + 1, text[0]);
  }
}

void CRecord::SetFieldTextCut(std::int16_t field, ConstStr255Param text, std::int16_t maximum) {
  // With a maximum of 32, a text of 31 bytes is stored as it is, while one of 32 is cut to at most
  // 31 at a character boundary.
  if (text[0] < maximum) {
    Stash(field, text);
    return;
  }
  Str255 cut;
  const std::size_t n = UTF8CutLength(text + 1, std::size_t(std::max(maximum - 1, 0)));
  StoreChunk(cut, reinterpret_cast<const char*>(text + 1), n);
  Stash(field, cut);
}

// No field has a rule of its own at this level, so the answer depends on the debug mode alone.
bool CRecord::AcceptsFieldText(std::int16_t, ConstStr255Param) { return SupportDebugMode(); }

void CRecord::BeforeFieldChange(std::int16_t) {}

void CRecord::AfterFieldChange(std::int16_t) {}

// A stored field's bytes lie in the record's data where its table places them, and every
// selection with a table reads them from there (InPlaceField); the selection's call is
// what the storage fast paths off, a header field and an unattached record take.
void CRecord::GetRawFieldBySelection(std::int16_t field, void* bytes) {
  // The limit passed is a full chunk whatever the field's length, so the caller's buffer must have
  // 256 bytes, as those in the raw field readers do.
  selection->GetFieldValue(data.data(), field, bytes, kLongTextChunk);
}

void CRecord::GetShortFieldText(std::int16_t field, StringPtr text, std::uint8_t maximum) {
  if (field < 0) {  // a computed field this record class does not answer
    text[0] = 0;
    return;
  }
  if (const FieldDescriptor* def = InPlaceField(field); def && !IsLongTextField(*def)) {
    CopyFieldValue(*def, data.data() + (def->offset - kRecordHeaderBytes), text, kLongTextChunk);
    return;
  }
  if (!IsLongTextField(Field(field))) {
    GetRawField(field, text);
    return;
  }
  // The maximum applies to long texts alone; the paths above are bounded by the chunk size, so
  // text must have room for a full Str255.
  GetFieldTextMax(field, text, maximum);
}

std::string CRecord::ShortFieldString(std::int16_t field) {
  const FieldDescriptor* def = field < 0 ? nullptr : InPlaceField(field);
  // Short text fields are read straight from the buffer. Numbers, long texts, computed fields and
  // fields not readable in place go through a Str255 instead.
  if (!def || def->type != kTextField || IsLongTextField(*def)) return ShortFieldTextString(field);
  return std::string(StoredShortText(*def, data.data() + (def->offset - kRecordHeaderBytes)));
}

std::string CRecord::ShortFieldTextString(std::int16_t field) {
  Str255 text = {0};
  return PStrToString(ShortFieldText(field, text));
}

void CRecord::SetFieldBySelection(std::int16_t field, const void* bytes) {
  if (!IsSettableField(field)) FailAt("", "CRecord::SetField", __LINE__);
  selection->FieldFromText(data.data(), field, bytes, kLongTextChunk);
}

bool CRecord::FieldChanged(std::int16_t field) {
  const FieldDescriptor& def = Field(field);
  if (field < kRecordHeaderFields) return false;
  const std::int32_t n = std::min<std::int32_t>(def.length, kBoundedTextSize);
  std::vector<unsigned char> stored(std::size_t(n), 0);
  // The stored value is fetched from the selection beside the buffer, which stays unchanged. The
  // vector starts zeroed, so bytes the call does not fill compare as zero.
  selection->GetFieldBytes(field, stored.data(), n);
  const unsigned char* value = FieldBytes(field);
  if (def.type == kTextField && def.length > kLongTextChunk) {
    // Every chunk counts, not only the first that a text comparison reads.
    for (int chunk = 0; chunk < ChunkCount(def); ++chunk) {
      // Compared as texts, so bytes left behind the end of a shortened chunk do not count as a
      // change.
      if (PStrCompare(value + chunk * kLongTextChunk, stored.data() + chunk * kLongTextChunk) != 0) return true;
    }
    return false;
  }
  return schm_cmp(def, value, stored.data(), n, true) != 0;
}

void CRecord::NoNumberField() { FailAt("", "CRecord::GetNumber", __LINE__); }

std::string CRecord::AsText(bool all) {
  std::string full;
  // A selection that is not remote may supply the text itself. If it declines, or is remote, the
  // text is assembled field by field, leaving out the record header.
  if (!selection->IsRemote() && selection->ReadFullText(full)) return full;
  // With the leading space and one after each value, every value stands between spaces: the values
  // Oslo and 12 give " Oslo 12 ".
  std::string text = " ";
  const TableDescriptor* table = Table();
  for (std::int16_t field = kRecordHeaderFields; field < table->fieldCount; ++field) {
    const FieldDescriptor& def = table->fields[field];
    // Long, double and float fields are left out unless all is set; other number types, such as
    // short, still appear.
    if (!all && (def.type == kLongField || def.type == kDoubleField || def.type == kFloatField)) continue;
    std::string value;
    if (def.length <= kLongTextChunk) {
      Str255 out;
      GetFieldText(field, out);
      value.assign(reinterpret_cast<const char*>(out + 1), out[0]);
    } else {
      value = GetFieldString(field);
    }
    if (value.empty()) continue;
    for (char& c : value) {
      // The cast keeps UTF-8 bytes from 128 up: as signed characters they would be negative and be
      // replaced by spaces.
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    text += value;
    text += ' ';
  }
  return text;
}

// ---- Text checks ----

bool CRecord::PStrHasNoControls(ConstStr255Param text) {
  // An empty text passes. Bytes from 128 up count as text, so UTF-8 is accepted.
  return std::none_of(text + 1, text + 1 + text[0], [](unsigned char c) { return c < 32; });
}

bool CRecord::PStrHasOnlyLineControls(ConstStr255Param text) {
  // Newline, vertical tab and carriage return are allowed; a tab is refused like the other control
  // characters.
  return std::all_of(text + 1, text + 1 + text[0],
                     [](unsigned char c) { return c >= 32 || c == '\n' || c == '\v' || c == '\r'; });
}
