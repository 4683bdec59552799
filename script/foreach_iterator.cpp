// Foreach iterators: ranges, delimited texts, selections, text files and array keys.
#include "script/foreach_iterator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/app_flags.h"
#include "foundation/encodings.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/selection.h"
#include "script/fast_paths.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "storage/file.h"
#include "storage/temp_folder.h"
#include "storage/text_file.h"

FileLoopDownloader gFileLoopDownloader = nullptr;
ScriptPathCheck gScriptPathCheck = nullptr;
ChooseTextFileHook gChooseTextFile = nullptr;
const ProcessStateReset kResetLoopHooks([] {
  gFileLoopDownloader = nullptr;
  gScriptPathCheck = nullptr;
  gChooseTextFile = nullptr;
});

namespace {

const unsigned char kLoopName[] = "\x09__forloop";

// Marks a declared loop variable's value as bound to the table in its auxiliary bytes.
constexpr std::size_t kBoundMarkByte = 2;

std::int16_t ReadAux16(const ScriptValue& value, std::size_t at) {
  std::int16_t number;
  std::memcpy(&number, value.auxiliary.bytes + at, sizeof number);
  return number;
}

void WriteAux16(ScriptValue& value, std::size_t at, std::int16_t number) {
  std::memcpy(value.auxiliary.bytes + at, &number, sizeof number);
}

// Without the function library's check: no "." or ".." component.
bool PathHasNoDotComponents(const char* path) {
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

bool MayScriptsRead(const char* path) {
  return gScriptPathCheck ? gScriptPathCheck(path) : PathHasNoDotComponents(path);
}

// The characters a number of the current locale is written with, for the report lists'
// "first...last" ranges.
bool IsRangeText(std::string_view text) {
  if (text.size() > 29) return false;
  const std::size_t dots = text.find("...");
  if (dots == std::string_view::npos || dots == 0) return false;
  Str255 sample;
  StartNumFormatter().FormatNumber(8, -1234567.089, sample);
  std::string allowed(reinterpret_cast<const char*>(sample + 1), sample[0]);
  allowed += ".-\xE2\x80\x94";  // and the em dash
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

std::int64_t RoundedNumber(std::string_view text) {
  Str255 pascal;
  const std::string copy(text);
  CToPStr(copy.c_str(), pascal, 255);
  const double number = CNumFormatter::ParseNumber(0, pascal);
  if (!std::isfinite(number)) return 0;
  return std::llround(std::fmax(std::fmin(number, 2147483647.0), -2147483648.0));
}

}  // namespace

// ---- CForLoopIdent ----

CForLoopIdent::CForLoopIdent(std::int32_t tag, CNameTable* scope) : mTag(tag), mScope(scope) {
  mHolding = Holding::kLoopItem;  // its item is read as it is held
  SetName(kLoopName);
}

std::int32_t CForLoopIdent::IdentifierClass() const { return kClassLoopControl; }

CObject* CForLoopIdent::Clone() {
  auto* copy = new CVariable(CVariable::kPlain);
  copy->SetName(mName);
  mValue.CopyTo(copy->mValue);
  return copy;
}

bool CForLoopIdent::IsLast() {
  FailAt("IsLast not impl for this loop type", "CForLoopIdent::IsLast", __LINE__);
}

bool CForLoopIdent::NextReading(std::span<const std::int16_t>) { return Next(); }

CRecord* CForLoopIdent::GetRecord() { return nullptr; }

CRecord* CForLoopIdent::RecordForField(std::int16_t) { return GetRecord(); }

LoopFieldReading* CForLoopIdent::ChosenReading(std::int16_t) { return nullptr; }

const StoredLoopField* CForLoopIdent::StoredField(std::int16_t) { return nullptr; }

// ---- Range ----

CForLoopNumericRangeIdent::CForLoopNumericRangeIdent(std::int64_t start, std::int64_t end, std::int64_t step,
                                                     std::int32_t tag, CNameTable* scope)
    : CForLoopIdent(tag, scope), mStart(start), mEnd(end), mStep(step), mCurrent(start) {
  mHolding = Holding::kRangeLoop;
  // start - step as the loop defines it, where it can be represented.
  std::int64_t before;
  if (!__builtin_sub_overflow(start, step, &before)) mCurrent = before;
}

// ---- List ----

bool TakeListItem(std::string_view& list, std::string_view& item, char delimiter, bool skipSpaces) {
  const std::size_t at = list.find(delimiter);
  if (at == std::string_view::npos) {
    item = list;
    list = {};
    return !item.empty();
  }
  item = list.substr(0, at);
  list.remove_prefix(at + 1);
  if (skipSpaces)
    while (!list.empty() && list.front() == ' ') list.remove_prefix(1);
  return true;
}

CForLoopListIdent::CForLoopListIdent(const ScriptValue& text, std::int32_t tag, CNameTable* scope, bool tableFlag)
    : CForLoopIdent(tag, scope) {
  if (text.kind == kValueText) text.CopyTo(mList);
  const std::string_view list = mList.Text();
  if (list.find('\n') != std::string_view::npos)
    mDelimiter = '\n';
  else if (list.find('\r') != std::string_view::npos)
    mDelimiter = '\r';
  if (tableFlag || !IsRangeText(list)) return;
  const std::size_t dots = list.find("...");
  mNumericRange = true;
  mFirst = RoundedNumber(list.substr(0, dots));
  mLast = RoundedNumber(list.substr(dots + 3));
  mCurrent = mFirst - 1;
}

CForLoopListIdent::~CForLoopListIdent() { mList.Clear(); }

bool CForLoopListIdent::Next() {
  if (mNumericRange) {
    ++mCurrent;
    SetNumber(double(mCurrent));
    return mLast >= mCurrent;
  }
  const std::string_view list = mList.Text();
  std::string_view rest = list.substr(std::min(mTaken, list.size()));
  const std::size_t before = rest.size();
  std::string_view item;
  const bool taken = TakeListItem(rest, item, mDelimiter, true);
  mTaken += before - rest.size();
  mValue.SetText(item);  // a view of the loop's own copy of the list
  return taken;
}

// ---- Table ----

CForLoopSelectionIdent::CForLoopSelectionIdent(CRecord* record, std::int32_t tag, CNameTable* scope)
    : CForLoopIdent(tag, scope), mRecord(record) {}

CForLoopSelectionIdent::~CForLoopSelectionIdent() {
  if (!mRecord) return;
  if (!mRecord->ownsSelection && mRecord->selection) {
    mRecord->selection->Dispose();
    mRecord->selection = nullptr;
  }
  mRecord->Dispose();  // with its selection, when it owns it
}

bool CForLoopSelectionIdent::Next() { return NextReading({}); }

[[gnu::always_inline]] inline bool CForLoopSelectionIdent::ReadStored(std::int32_t index) {
  const std::span<const std::uint8_t> stored = mRecord->selection->StoredRecordAt(index);
  if (stored.empty() || !LocateFieldEntries(stored.data(), stored.size(), mChoice, mEntries)) return false;
  // The block may change in the loop's body: the record is copied into the loop's buffer,
  // which grows for a longer record only.
  if (mStoredBytes.size() < stored.size()) mStoredBytes.resize(stored.size());
  std::memcpy(mStoredBytes.data(), stored.data(), stored.size());
  return true;
}

bool CForLoopSelectionIdent::NextReading(std::span<const std::int16_t> fields) {
  CSelection* selection = mRecord ? mRecord->selection : nullptr;
  if (!selection || selection->Count() < mNextRecord) return false;
  if (mNextRecord == 1 && gFastPaths.script) selection->WalkInOrder();
  mReadStored = false;
  if (gFastPaths.script && ReadsStored(fields) && ReadStored(mNextRecord - 1)) {
    if (!mLoadedFields.empty()) ClearLoadedFields();  // no list, no bits
    mReadStored = true;
    // The value is the record's number, whatever was assigned to the variable meanwhile.
    if (mValue.kind == kValueNumber)
      mValue.payload.number = mNextRecord;
    else
      mValue.SetNumber(mNextRecord);
    ++mNextRecord;
    return true;
  }
  return LoadNext(fields);
}

bool CForLoopSelectionIdent::LoadNext(std::span<const std::int16_t> fields) {
  // The fields of the pass before were asked about then, and stay the loaded ones.
  const bool same = !fields.empty() && std::equal(fields.begin(), fields.end(), mLoadedFields.begin(),
                                                  mLoadedFields.end());
  const bool alone = same || (!fields.empty() && std::all_of(fields.begin(), fields.end(), [this](std::int16_t field) {
                                return mRecord->ReadsFieldAlone(field);
                              }));
  if (!(alone ? mRecord->LoadFieldsAt(mNextRecord - 1, fields) : mRecord->LoadAt(mNextRecord - 1))) {
    ClearLoadedFields();
    mValue.SetError(kErrRecordLoad);
    return false;
  }
  if (!alone)
    ClearLoadedFields();
  else if (!same)
    SetLoadedFields(fields);
  mValue.SetNumber(mNextRecord);
  ++mNextRecord;
  return true;
}

bool CForLoopSelectionIdent::IsLast() {
  return mRecord && mRecord->selection && mNextRecord == mRecord->selection->Count() + 1;
}

CRecord* CForLoopSelectionIdent::GetRecord() {
  if (mReadStored || !mLoadedFields.empty()) {
    mReadStored = false;
    // The rest of the record, for whatever reads more than the loop's own fields.
    ClearLoadedFields();
    if (!mRecord->LoadAt(mNextRecord - 2)) mValue.SetError(kErrRecordLoad);
  }
  return mRecord;
}

void CForLoopSelectionIdent::SetLoadedFields(std::span<const std::int16_t> fields) {
  ClearLoadedFields();
  mLoadedFields.assign(fields.begin(), fields.end());
  for (const std::int16_t field : fields)
    if (field >= 0 && field < kIndexedFields) mLoadedBits[field / 64] |= std::uint64_t(1) << (field % 64);
}

void CForLoopSelectionIdent::ClearLoadedFields() {
  mLoadedFields.clear();
  mLoadedBits.fill(0);
}

CRecord* CForLoopSelectionIdent::RecordForField(std::int16_t field) {
  if (mReadStored) return GetRecord();
  const bool loaded = field >= 0 && field < kIndexedFields
                          ? (mLoadedBits[field / 64] >> (field % 64) & 1) != 0
                          : std::find(mLoadedFields.begin(), mLoadedFields.end(), field) != mLoadedFields.end();
  return loaded ? mRecord : GetRecord();
}

LoopFieldReading* CForLoopSelectionIdent::ChosenReading(std::int16_t field) {
  const bool indexed = field >= 0 && field < kIndexedFields;
  if (indexed && mReadingAt[field] != 0) return &mReadings[mReadingAt[field] - 1];
  if (!indexed || mReadings.size() >= 0xFF)  // beyond the index: in the list
    for (LoopFieldReading& reading : mReadings)
      if (reading.field == field) return &reading;
  LoopFieldReading& added = mReadings.emplace_back();
  added.field = field;
  if (indexed && mReadings.size() <= 0xFF) mReadingAt[field] = std::uint8_t(mReadings.size());
  return &added;
}

[[gnu::always_inline]] inline bool CForLoopSelectionIdent::ReadsStored(std::span<const std::int16_t> fields) {
  if (fields.empty() || !mRecord || mRecord->wireText) return false;
  // The loop's fields as at its pass before: up to four compared as one word, more in turn.
  if (fields.size() == mStoredFields.size() &&
      (fields.size() <= kFieldsInWord ? FieldsWord(fields) == mStoredFieldsWord
                                      : std::equal(fields.begin(), fields.end(), mStoredFields.begin())))
    return true;
  return ChooseStoredFields(fields);
}

[[gnu::always_inline]] inline std::uint64_t CForLoopSelectionIdent::FieldsWord(std::span<const std::int16_t> fields) {
  std::uint64_t word = 0;
  std::uint32_t low = 0;
  std::uint16_t high = 0;
  switch (fields.size()) {
    case 4: std::memcpy(&word, fields.data(), 8); break;
    case 3:
      std::memcpy(&low, fields.data(), 4);
      std::memcpy(&high, fields.data() + 2, 2);
      word = low | std::uint64_t(high) << 32;
      break;
    case 2: std::memcpy(&low, fields.data(), 4); word = low; break;
    case 1: std::memcpy(&high, fields.data(), 2); word = high; break;
    default: break;
  }
  return word;
}

bool CForLoopSelectionIdent::ChooseStoredFields(std::span<const std::int16_t> fields) {
  for (const std::int16_t field : fields) {
    // Chosen at the field's first read, from a record loaded into the record object.
    if (field < 0 || field >= kIndexedFields || mReadingAt[field] == 0 || !mRecord->ReadsFieldAlone(field))
      return false;
    const LoopFieldKind kind = mReadings[mReadingAt[field] - 1].kind;
    if (kind != LoopFieldKind::kMoney && kind != LoopFieldKind::kStoredText) return false;
  }
  if (!mChoice.Choose(fields)) return false;
  mStoredFields.assign(fields.begin(), fields.end());
  mStoredFieldsWord = FieldsWord(fields);
  mEntries.resize(fields.size());
  mStored.assign(fields.size(), {});
  for (std::size_t k = 0; k < fields.size(); ++k) {
    StoredValue& stored = mStored[k];
    stored.reading = mReadings[mReadingAt[fields[k]] - 1];
    if (stored.reading.kind == LoopFieldKind::kStoredText)
      stored.textLimit = std::uint16_t(std::min<int>(stored.reading.def->length, 256));
  }
  return true;
}

const StoredLoopField* CForLoopSelectionIdent::StoredField(std::int16_t field) {
  // One look at the choice: a field beyond one byte or not chosen has no place.
  const std::uint8_t place = mReadStored && field >= 0 && field <= 0xFF ? mChoice.PlaceOf(std::uint8_t(field)) : 0;
  if (place == 0) return nullptr;
  StoredValue& stored = mStored[place - 1u];
  const std::int32_t record = mNextRecord - 1;
  if (stored.record == record) return &stored.value;
  const PackedFieldEntry& entry = mEntries[place - 1u];
  const unsigned char* bytes = mStoredBytes.data() + entry.offset;
  // The texts these loops read most, short and ASCII, as StoredEntryAsChosen reads them,
  // without a frame: whole and valid as they lie.
  if (stored.reading.kind == LoopFieldKind::kStoredText && entry.present && entry.length != 0 &&
      entry.length < stored.textLimit && gFastPaths.script && loop_field_detail::IsShortASCII(bytes, entry.length)) {
    stored.value.isText = true;
    stored.value.ascii = true;
    stored.value.text = {reinterpret_cast<const char*>(bytes), entry.length};
    stored.record = record;
    return &stored.value;
  }
  // A money value of a few digits as the same decode reads it, without its calls.
  std::int64_t cents;
  if (stored.reading.kind == LoopFieldKind::kMoney && entry.present && gFastPaths.script &&
      PackedMoneyCentsShort(bytes, entry.length, cents)) {
    stored.value.isText = false;
    stored.value.number = double(cents) / 100.0;
    stored.record = record;
    return &stored.value;
  }
  return DecodeStoredField(stored, entry.present ? bytes : nullptr, entry.length);
}

const StoredLoopField* CForLoopSelectionIdent::DecodeStoredField(StoredValue& stored, const unsigned char* bytes,
                                                                 std::size_t length) {
  // Declined: the record object is loaded for it (RecordForField).
  if (!StoredEntryAsChosen(stored.reading, bytes, length, stored.value)) return nullptr;
  stored.record = mNextRecord - 1;
  return &stored.value;
}

// ---- File ----

bool IsDownloadAddress(std::string_view path) {
  return path.substr(0, 7) == "http://" || path.substr(0, 8) == "https://";
}

CForLoopFileIdent::CForLoopFileIdent(const char* path, std::int32_t tag, CNameTable* scope)
    : CForLoopIdent(tag, scope), mPath(path ? path : "") {
  Open();
}

CForLoopFileIdent::~CForLoopFileIdent() {
  if (mFile) {
    if (mDeleteAtEnd)
      mFile->Delete();
    mFile->Dispose();
  }
}

bool CForLoopFileIdent::Download(std::string& localPath) {
  mValue.SetError(kErrFileAccess);
  if (!gFileLoopDownloader) {
    LogMessage("[ERROR] foreach textfile: downloads are not available");
    return false;
  }
  const std::string folder = PrivateTempFolder();
  if (folder.empty()) return false;  // logged by the folder
  static std::int32_t sCounter = 0;
  struct stat info {};
  do {
    localPath = folder + "From Brantovale (" + std::to_string(++sCounter) + ").tmp";
  } while (lstat(localPath.c_str(), &info) == 0);
  const std::int32_t transferError = gFileLoopDownloader(mPath.c_str(), localPath.c_str());
  if (transferError == 0) {
    mValue.Clear();
    return true;
  }
  unlink(localPath.c_str());
  // 100,000 + the transfer's code does not fit an error code: the loop's value is "File
  // access error" and the transfer's code goes to the log (the address may hold secrets).
  LogMessage("[ERROR] foreach textfile: the download failed (transfer error %ld)", long(transferError));
  return false;
}

void CForLoopFileIdent::Open() {
  std::string localPath = mPath;
  if (mPath.compare(0, 7, "file://") == 0) {
    localPath = mPath.substr(7);
  } else if (IsDownloadAddress(mPath)) {
    if (!Download(localPath)) return;
    mDeleteAtEnd = true;
  }
  auto* file = new CTextFile;
  file->Init();
  bool opened = (mDeleteAtEnd || MayScriptsRead(localPath.c_str())) && file->SetPath(localPath.c_str()) == noErr &&
                file->Open(GENERIC_READ) == noErr;
  std::string chosen;
  if (!opened && !mDeleteAtEnd && !HeadlessFlag && gChooseTextFile && gChooseTextFile(chosen))
    opened = file->SetPath(chosen.c_str()) == noErr && file->Open(GENERIC_READ) == noErr;
  mFile = file;
  if (!opened) return;  // the read-ahead length stays negative: no pass
  file->SetBufferSize(kFileLoopLineBytes);
  // LF when the first bytes hold a line feed and no carriage return, else CR.
  std::string sniff(std::size_t(kFileLoopLineBytes), '\0');
  file->ReadSome(sniff.data(), std::uint32_t(sniff.size()));
  const bool lf = sniff.find('\n') != std::string::npos && sniff.find('\r') == std::string::npos;
  mDelimiter = lf ? '\n' : '\r';
  file->SetMark(0, kMarkFromStart);
  ReadAhead();
}

void CForLoopFileIdent::ReadAhead() {
  mLine.resize(std::size_t(kFileLoopLineBytes));
  mLineLength = mFile->ReadLine(mLine.data(), kFileLoopLineBytes, mDelimiter);
  mLine.resize(std::size_t(std::max(mLineLength, 0)));
}

bool CForLoopFileIdent::Next() {
  if (mValue.IsError() || mLineLength < 0 || !mFile) return false;
  const std::int32_t delivered = mLineLength;
  std::size_t length = mLine.size();
  while (length > 0) {
    const unsigned char last = static_cast<unsigned char>(mLine[length - 1]);
    if (last >= 32 || last == '\t') break;
    --length;
  }
  SetText(EnsureUTF8String(mLine.data(), length));
  ReadAhead();
  return delivered > 0 || mLineLength > 0;
}

// ---- Array ----

CForLoopArrayIdent::CForLoopArrayIdent(CAssociativeArray* array, std::int32_t tag, CNameTable* scope)
    : CForLoopIdent(tag, scope), mArray(array) {
  if (mArray) mArray->Retain();
}

CForLoopArrayIdent::~CForLoopArrayIdent() {
  if (mArray) mArray->Release();
}

namespace {

// A byte the number reader keeps as it is in a key of digits: neither separator is it.
bool KeptByReader(unsigned char byte) {
  return byte != DecimalSeparator && !(ThousandsSeparator[0] > 0 && byte == ThousandsSeparator[1]);
}

// Neither separator is a digit.
bool SeparatorsAreNoDigits() {
  const auto digit = [](unsigned char byte) { return byte >= '0' && byte <= '9'; };
  return !digit(static_cast<unsigned char>(DecimalSeparator)) &&
         !(ThousandsSeparator[0] > 0 && digit(static_cast<unsigned char>(ThousandsSeparator[1])));
}

// The length of a number key's text as SortKey writes it ("%014d").
constexpr int kNumberKeyDigits = 14;

// The number of eight digit bytes, eight at a time in one word (the first byte the lowest);
// false when any byte is no digit.
bool EightDigits(const unsigned char* bytes, std::uint64_t& out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  // Each byte's high half is 3 and the byte plus 6 stays below 0x40: '0' to '9'.
  if ((word & 0xF0F0F0F0F0F0F0F0) != 0x3030303030303030 ||
      ((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) != 0x3030303030303030)
    return false;
  word -= 0x3030303030303030;
  word = word * 10 + (word >> 8);  // pairs of digits, in every other byte
  out = (((word & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((word >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >> 32;
  return true;
}

// A number key's text as SortKey writes it (a minus or none, then digits) read back as the
// number reader reads it, without the reader; false for any other text, which the reader
// reads.
bool ReadDigitKey(ConstStr255Param key, double& out) {
  if (!gFastPaths.script || key[0] == 0 || key[0] > 18 || !KeptByReader('-')) return false;
  // A separator that is a digit leaves every key to the reader.
  if (!SeparatorsAreNoDigits()) return false;
  if (std::uint64_t high, low; key[0] == kNumberKeyDigits && EightDigits(key + 1, high) && EightDigits(key + 7, low)) {
    // The key of a number at or above 0 (SortKey's width): its first six digits, then the
    // eight from the seventh (two of them read twice).
    out = double((high / 100) * 100000000 + low);
    return true;
  }
  const bool negative = key[1] == '-';
  std::int64_t number = 0;
  for (int i = negative ? 2 : 1; i <= key[0]; ++i) {
    const unsigned char digit = key[i];
    if (digit < '0' || digit > '9') return false;
    number = number * 10 + (digit - '0');
  }
  if (negative && key[0] == 1) return false;
  out = negative ? -double(number) : double(number);
  return true;
}

}  // namespace

bool CForLoopArrayIdent::Next() {
  if (!mArray) return false;
  ++mVisited;
  // The keys of compact elements are consecutive numbers in key order: read without making
  // the elements, which the loop's body then reads in place.
  if (gFastPaths.script && mArray->Compact()) {
    std::int32_t key;
    if (!mArray->CompactKeyAt(mVisited, &key)) return false;
    mValue.SetNumber(double(key));
    return true;
  }
  CIdentifier* element = mArray->IdentifierAt(mVisited);
  if (!element) return false;
  // Read where it is: the item goes into this variable, which no array holds.
  const unsigned char* key = element->mName;
  switch (element->mKeyKind) {
    case kValueNumber: {
      double number;
      SetNumber(ReadDigitKey(key, number) ? number : CNumFormatter::ParseNumber(9, key));
      break;
    }
    case kValueDate: mValue.SetDate(StartNumFormatter().ParseDate(key)); break;
    case kValueHandle: mValue.SetHandle(std::strtoull(PStrToString(key).c_str(), nullptr, 10)); break;
    default: SetText(PStrToString(key)); break;
  }
  return true;
}

// ---- Loop variables in expressions ----

std::int16_t LoopVariableTable(CIdentifier* identifier) {
  if (!identifier) return -1;
  if (identifier->mValue.kind == kValueLoopControl) {
    if (!identifier->mValue.auxiliary.bytes[kBoundMarkByte]) return -1;
    const std::int16_t table = identifier->mValue.auxiliary.tableNumber;
    return table >= 0 && table <= kLastLoopTable ? table : -1;
  }
  CForLoopIdent* loop = identifier->AsLoopIterator();
  CRecord* record = loop ? loop->GetRecord() : nullptr;
  if (!record) return -1;
  const std::int16_t table = record->TableNumber();
  return table >= 0 && table <= kLastLoopTable ? table : -1;
}

void BindLoopVariableTable(CIdentifier* loopVariable, std::int16_t table) {
  loopVariable->mValue.auxiliary.tableNumber = table;
  loopVariable->mValue.auxiliary.bytes[kBoundMarkByte] = 1;
}

void MakeLoopFieldReference(ScriptValue& value, CIdentifier* loopVariable, std::int16_t table, std::int16_t field) {
  value.Clear();
  value.kind = kValueRecord;
  value.payload.identifier = loopVariable;
  value.auxiliary = {};
  WriteAux16(value, 0, table);
  WriteAux16(value, kLoopFieldNumberByte, field);
  SetReferenceName(value, loopVariable);
}

std::int16_t LoopFieldTable(const ScriptValue& value) { return ReadAux16(value, 0); }
