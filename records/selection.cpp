/*
 * Gives selection engines their shared defaults, a counting selection without records, the hooks
 * that choose an engine and its record files, and the text form in which records travel.
 * NewSelection hands out whatever the installed factory makes, so a factory must be in place
 * before the first call. Binding a table resets count, cursor and directions, and the cursor
 * arithmetic then rests on those fields alone. Record data is passed without its header while
 * descriptor offsets include it, hence the repeated subtraction of kRecordHeaderBytes. The
 * installed files, factory and count evaluator are process-wide state with no locking here.
 */
#include "records/selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/blank_record.h"
#include "records/record_image.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/schema.h"

namespace {

// A static inside the function is built on the first call, so the set can be used even while other
// statics are still being initialised. The pointers are only held: replacing the set deletes no
// file.
std::vector<CLFile*>& InstalledFiles() {
  static std::vector<CLFile*> files;
  return files;
}

// Constant-initialised, so an engine installed during static initialisation stays.
SelectionFactory gSelectionFactory = nullptr;
// Null means PlainNumber. It is tested at each evaluation, so installing null brings the default
// back.
CountExpressionProc gCountExpression = nullptr;

// The default count evaluator: a plain decimal number, nothing after it but blanks.
bool PlainNumber(const char* text, double* value) {
  if (!text) return false;
  char* end = nullptr;
  *value = std::strtod(text, &end);
  // strtod leaves end at the start when it converted nothing; without this test an empty or blank
  // text would pass as 0.
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

// The packed text of a record travels with at most this many bytes (its length is i16).
constexpr std::size_t kMaxWireRecordBytes = 0x7FFC;
constexpr char kHexDigits[] = "0123456789abcdef";

// The bytes must be unsigned: a negative char shifted right would index before the digit table.
// Byte 47 gives 47 >> 4 = 2 and 47 & 15 = 15, written as "2f". Text already in out stays in front.
void AppendHex(const unsigned char* bytes, std::size_t n, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    out += kHexDigits[bytes[i] >> 4];
    out += kHexDigits[bytes[i] & 0xF];
  }
}

// Takes both letter cases, although AppendHex writes lower case only. The -1 lies outside 0 to 15,
// so ReadHex can tell a bad character from the digit 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes an even number of hexadecimal digits; false for any other character.
bool ReadHex(std::string_view text, std::vector<unsigned char>& bytes) {
  // An odd length is refused before bytes is touched, whereas a bad digit further on leaves bytes
  // resized and partly filled. An empty text is valid and gives no bytes.
  if (text.size() % 2 != 0) return false;
  bytes.resize(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // The first digit is the high half: "4f" gives 4 << 4 | 15 = 79.
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

}  // namespace

// ---- Shared base behaviour ----

void CSelection::DeletingDestroy() { delete this; }

// Everything that depended on the former table is reset here, but the name and the locked flag are
// kept. The descriptor is pointed to, not copied, so the schema must outlive the binding.
void CSelection::SetTable(std::int16_t number, const SchemaDescriptor* schema) {
  if (!schema) schema = gCurrentSchema;
  if (!schema || number < 0 || number >= schema->tableCount) BV_FAIL("CSelection::SetTable: no such table");
  tableNumber = number;
  table = &schema->tables[number];
  recordLength = std::int16_t(table->RecordLength());
  count = 0;
  sortDirection = firstLevelDirection = kDirectionAscending;
  cursor = kNoCursor;
}

bool CSelection::LockSelection() {
  locked = true;
  return true;
}

void CSelection::UnlockSelection() { locked = false; }

const std::vector<std::uint32_t>* CSelection::Tabularise() { return nullptr; }

std::int32_t CSelection::SetReadAheadMode(std::int32_t) { return 0; }

// The newer names forward to the earlier ones, here and in WriteSubRecords and GetCachedSubRecord,
// so an engine that overrides only the earlier name is reached through both. Forwarding back the
// other way would recurse without end.
bool CSelection::IsServerSelection() const { return IsRemote(); }

void CSelection::SetCountFromExpression(const char*) {}

OSErr CSelection::Join(CSelection*, bool, std::int16_t, std::int16_t) {
  LogMessage("[ERROR] Join: joins are not available (table %d)", int(tableNumber));
  return kSearchRefusedErr;
}

void CSelection::WriteSubRecords(CSubFile* list, std::uint32_t parentSequence) { SendSubRecords(list, parentSequence); }

void CSelection::AllowWriteRefusal() {}

bool CSelection::SelectNoneLinkedTo(std::int16_t, std::int32_t) { return false; }

void CSelection::NoteLinkedWritten(std::int16_t, std::int32_t) {}

std::int32_t CSelection::Count() const { return count; }

bool CSelection::IsRecordCached() { return false; }

StringPtr CSelection::GetFieldWireText(const void* recordData, std::int16_t field, StringPtr text) {
  return GetFieldText(recordData, field, text);
}

void CSelection::SetName(ConstStr255Param text) {
  // The name field has 32 bytes, one for the length and 31 for text. If a 40-byte name has a
  // two-byte character at bytes 31 and 32, 30 bytes are kept. No terminator is written.
  const std::size_t length = UTF8CutLength(text + 1, std::min<std::size_t>(text[0], kSelectionNameMax));
  name[0] = static_cast<unsigned char>(length);
  std::memcpy(name + 1, text + 1, length);
}

// The caller's buffer must hold recordLength less the header, since the whole blank record is
// copied. Without a table nothing is written and the answer is 0.
std::int16_t CSelection::ClearRecordBuffer(void* recordData) {
  if (!table) return 0;
  const std::vector<unsigned char>& blank = TableBlankRecord(table, std::size_t(recordLength - kRecordHeaderBytes));
  std::memcpy(recordData, blank.data(), blank.size());
  return table->fieldCount;
}

void CSelection::BlankRecordInto(std::vector<unsigned char>& data, std::size_t length) {
  if (table && std::size_t(recordLength - kRecordHeaderBytes) == length) {
    const std::vector<unsigned char>& blank = TableBlankRecord(table, length);
    data.assign(blank.begin(), blank.end());
    return;
  }
  // Without a table the base ClearRecordBuffer writes nothing, so these zeros are the result; a
  // pseudo selection gets its blank data this way.
  data.assign(length, 0);
  ClearRecordBuffer(data.data());
}

void CSelection::BlankRecordInto(CRecordImage& data, std::size_t length) {
  if (gFastPaths.blankRecordsAtFirstUse && table && std::size_t(recordLength - kRecordHeaderBytes) == length) {
    data.BlankOf(table, length);
    return;
  }
  BlankRecordInto(data.Bytes(), length);
}

// Out-of-range positions are clamped to one step beyond either end, so a walk can leave the
// records and still be detected. With 5 records descending, position 0 gives cursor 4, position 5
// gives -1 (past the last) and position -1 gives 5 (before the first).
void CSelection::SetCursor(std::int32_t position) {
  if (sortDirection == kDirectionDescending) position = count - 1 - position;
  cursor = position < 0 ? -1 : position > count - 1 ? count : position;
}

// Undoes the conversion of SetCursor: with 5 records descending, cursor 4 gives 5 - 4 - 1 = 0.
std::int32_t CSelection::CursorIndex() { return sortDirection == kDirectionDescending ? count - cursor - 1 : cursor; }

void CSelection::UnlockCurrentRecord() {}

bool CSelection::GetCachedSubRecord(std::int16_t subTable, std::uint32_t owner, std::int32_t index, void* recordData,
                                    std::int32_t length, std::int32_t* total) {
  return FetchReadAheadSubRecord(subTable, owner, index, recordData, length, total);
}

void CSelection::CopyNamedSelection(ConstStr255Param) {}

std::int32_t CSelection::SearchWithExpression(CSelection*, const char*, std::int32_t, std::int32_t) {
  LogMessage("[ERROR] SearchWithExpression: expression searches are not available (table %d)", int(tableNumber));
  return -1;
}

std::int32_t CSelection::SumExpression(const char*, std::int32_t, std::int32_t, std::int32_t, std::string*, CSet*) {
  LogMessage("[ERROR] SumExpression: sums are not available (table %d)", int(tableNumber));
  return -1;
}

std::uint32_t CSelection::ServerId() { return kNoServerId; }

bool CSelection::IsRemote() const { return false; }

bool CSelection::FetchReadAheadSubRecord(std::int16_t, std::uint32_t, std::int32_t, void*, std::int32_t,
                                         std::int32_t* total) {
  // A total of -1 says that nothing is known, which a total of 0 sub-records would not.
  if (total) *total = -1;
  return false;
}

void CSelection::SendSubRecords(CSubFile*, std::uint32_t) {}

void CSelection::RequestSubRecords(std::uint32_t) {}

void CSelection::FieldFromText(void* recordData, std::int16_t field, const void* bytes, std::int32_t maximum) {
  // Header fields are refused because they lie in front of recordData: their offset less the
  // header size would point before the buffer.
  if (!table || field < kRecordHeaderFields || field >= table->fieldCount) return;
  const FieldDescriptor& def = table->fields[field];
  // A negative maximum copies nothing. For a field of 20 bytes, a maximum of 50 copies 20 and a
  // maximum of 8 copies 8, leaving the other 12 as they were.
  const std::size_t n = std::size_t(std::clamp<std::int32_t>(std::min<std::int32_t>(maximum, def.length), 0, def.length));
  std::memcpy(static_cast<unsigned char*>(recordData) + def.offset - kRecordHeaderBytes, bytes, n);
}

// A descending walk moves the internal cursor down, so its end is below 0 and not at count.
bool CSelection::EndSelection() const {
  if (sortDirection == kDirectionAscending) return count == 0 || cursor >= count;
  if (sortDirection == kDirectionDescending) return count == 0 || cursor < 0;
  BV_FAIL("sortdir n/k");
}

bool CSelection::AtLastRecord() const {
  // The count test matters for an empty selection: descending, SetCursor(-1) with count 0 leaves
  // the cursor at 0, which would otherwise pass as a last record. Ascending, cursor >= 0 does the
  // same for cursor -1, which equals count - 1.
  if (sortDirection == kDirectionDescending) return cursor == 0 && count >= 1;
  return cursor >= 0 && cursor == count - 1;
}

// ---- The pseudo selection ----

CPseudoSelection::CPseudoSelection() { CPseudoSelection::SetTable(-1); }

CObject* CPseudoSelection::Clone() { return new CPseudoSelection(*this); }

// Both arguments are ignored. The cursor starts at 0 instead of kNoCursor, because a counter has
// no unread state, and the null table makes the inherited raw FieldFromText return at once.
void CPseudoSelection::SetTable(std::int16_t, const SchemaDescriptor*) {
  recordLength = 0;
  tableNumber = -1;
  table = nullptr;
  count = 0;
  cursor = 0;
  sortDirection = firstLevelDirection = kDirectionAscending;
}

void CPseudoSelection::SetCountFromExpression(const char* text) {
  double value = 0;
  // The range test below precedes the cast, since converting a double that does not fit an int32
  // is undefined. A fraction is cut off: "7.9" counts 7.
  const bool number = (gCountExpression ? gCountExpression : PlainNumber)(text, &value);
  // Not a number, or one no count can be: no records.
  count = number && value >= 0 && value <= double(INT32_MAX) ? std::int32_t(value) : 0;
  cursor = 0;
}

StringPtr CPseudoSelection::GetFieldText(const void*, std::int16_t, StringPtr text) {
  text[0] = 0;
  return text;
}

CountExpressionProc InstallCountExpression(CountExpressionProc proc) {
  return std::exchange(gCountExpression, proc);
}

// ---- Record files and the factory ----

void InstallLocalRecordFiles(std::vector<CLFile*> files) { InstalledFiles() = std::move(files); }

// A table number inside the set can still answer null when its entry is null, so callers must test
// the result. The -1 of a pseudo selection also answers null.
CLFile* LocalRecordFile(std::int16_t table) {
  const std::vector<CLFile*>& files = InstalledFiles();
  if (table < 0 || std::size_t(table) >= files.size()) return nullptr;
  return files[std::size_t(table)];
}

std::int16_t LocalRecordFileCount() { return std::int16_t(InstalledFiles().size()); }

// mSaved copies the current set before the body replaces it. Nested scopes must end in reverse
// order, or an older set is put back too early.
StLocalRecordFiles::StLocalRecordFiles(std::vector<CLFile*> files) : mSaved(InstalledFiles()) {
  InstallLocalRecordFiles(std::move(files));
}

StLocalRecordFiles::~StLocalRecordFiles() { InstallLocalRecordFiles(std::move(mSaved)); }

BV_STARTUP_CODE SelectionFactory InstallSelectionFactory(SelectionFactory factory) {
  return std::exchange(gSelectionFactory, factory);
}

CSelection* NewSelection(std::int16_t table) {
  if (!gSelectionFactory) BV_FAIL("NewSelection: no selection engine installed");
  return gSelectionFactory(table);
}

std::string_view StoredTextOf(const FieldDescriptor& def, const void* recordData) {
  // The field's own Str255 (the first chunk of a long text), never past the field.
  const auto* at = static_cast<const unsigned char*>(recordData) + def.offset - kRecordHeaderBytes;
  // The length byte is limited to the field less that byte, and to 255. In a field of 21 bytes a
  // stored length of 200 is read as 20. The view returned points into recordData and lasts only as
  // long as that buffer.
  const std::size_t length = std::min<std::size_t>(at[0], std::size_t(std::min<int>(def.length, 256) - 1));
  return {reinterpret_cast<const char*>(at + 1), UTF8CutLength(at + 1, length)};
}

StringPtr RecordFieldDisplayText(const FieldDescriptor& def, const void* recordData, StringPtr text) {
  text[0] = 0;
  const auto* at = static_cast<const unsigned char*>(recordData) + def.offset - kRecordHeaderBytes;
  if (def.type == kTextField) {
    const std::string_view stored = StoredTextOf(def, recordData);
    text[0] = static_cast<unsigned char>(stored.size());
    std::memcpy(text + 1, stored.data(), stored.size());
    return text;
  }
  schm_print(def, text, at);
  return text;
}

// ---- Record wire text ----

void EncodeRecordText(const void* recordData, std::int32_t length, const RecordHeader& header, std::string& out,
                      const TableDescriptor* table) {
  unsigned char head[kRecordHeaderBytes];
  WriteRecordHeader(head, header);
  AppendHex(head, sizeof head, out);
  const auto* data = static_cast<const unsigned char*>(recordData);
  if (!table) {
    AppendHex(data, std::size_t(std::max<std::int32_t>(length, 0)), out);
    return;
  }
  // A packed record fits one block; the packer fails rather than pass this bound.
  std::vector<unsigned char> packed(kMaxWireRecordBytes, 0);
  // The text is packed behind room left for the packed header, which is written afterwards because
  // its length field needs the packed size. With a table the length argument is not used.
  const std::uint16_t textLength =
      PackRecord(*table, data, packed.data() + kPackedHeaderSize, packed.size() - kPackedHeaderSize);
  PackedHeader packedHeader;
  packedHeader.flags = kPackedWriteFlags;
  packedHeader.length = std::int16_t(textLength + kPackedHeaderSize);
  packedHeader.slot = header.Slot;
  packedHeader.sequenceNumber = header.SequenceNumber;
  packedHeader.lastModifiedTime = header.LastModifiedTime;
  WritePackedHeader(packed.data(), packedHeader);
  AppendHex(packed.data(), std::size_t(packedHeader.length), out);
}

bool DecodeRecordText(std::string_view text, void* recordData, std::int32_t length, RecordHeader& header,
                      const TableDescriptor* table) {
  std::vector<unsigned char> bytes;
  // The size is tested first because substr quietly shortens: a short text would otherwise give
  // fewer bytes than ReadRecordHeader needs.
  if (text.size() < 2 * kRecordHeaderBytes || !ReadHex(text.substr(0, 2 * kRecordHeaderBytes), bytes)) return false;
  header = ReadRecordHeader(bytes.data());
  // A caller wanting only the header passes no buffer; whatever follows the header digits is then
  // not checked.
  if (!recordData) return true;
  if (!table || !ReadHex(text.substr(2 * kRecordHeaderBytes), bytes)) return false;
  if (bytes.size() < kPackedHeaderSize) return false;
  const PackedHeader packed = ReadPackedHeader(bytes.data());
  // Going through uint16 keeps a negative length from widening to a huge size: -1 becomes 65535.
  // The total must cover its own header and fit the decoded bytes; bytes after it are ignored.
  const std::size_t total = std::uint16_t(packed.length);
  if (!IsPackedMagic(packed.flags) || total < kPackedHeaderSize || total > bytes.size()) return false;
  return UnpackFields(packed.flags, *table, bytes.data() + kPackedHeaderSize, total - kPackedHeaderSize,
                      static_cast<std::uint8_t*>(recordData), std::size_t(std::max<std::int32_t>(length, 0)));
}

bool CSelection::LoadFieldsAt(std::int32_t position, void* recordData, std::span<const std::int16_t>) {
  return LoadRecordAt(position, recordData);
}

std::span<const std::uint8_t> CSelection::StoredRecordAt(std::int32_t) { return {}; }

bool CSelection::ReadFullText(std::string&) { return false; }
