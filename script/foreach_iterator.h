// Foreach iterators: the loop variable of a foreach loop (scripts) or a For Each loop
// (reports) is an iterator identifier whose value is the current item. The loop start makes
// one, the run time names it and puts it into the scope, and Next advances it before each
// pass: over a numeric range, the items of a delimited text, the records of a selection, the
// lines of a text file or the keys of an array.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "foundation/types.h"
#include "script/identifier.h"
#include "script/loop_field_reading.h"
#include "storage/packed_record.h"

class CAssociativeArray;
class CNameTable;
class CRecord;
class CSelection;
class CTextFile;

// The error value left in a table loop's variable when a record cannot be loaded.
constexpr ScriptErrorCode kErrRecordLoad = 1005;
// Bytes of one file line; a longer line arrives as several items.
constexpr std::int32_t kFileLoopLineBytes = 10000;
// A loop variable bound to a table, 0 .. kLastLoopTable.
constexpr std::int16_t kLastLoopTable = 30;

// The base of every iterator. Owned by the name table it is inserted into (disposed when
// the table's owner disposes it or when another identifier of its name replaces it); each
// subclass releases what it holds in its destructor. Main thread.
class CForLoopIdent : public CVariable {
 public:
  // Named "__forloop" until the run time gives it the loop variable's name; value empty.
  CForLoopIdent(std::int32_t tag, CNameTable* scope);
  // 22 for every iterator (final: an iterator is of the loop-control class).
  std::int32_t IdentifierClass() const final;
  CForLoopIdent* AsLoopIterator() override { return this; }
  // A clone is a plain variable of the same name holding the current item: an iterator's
  // source is owned once.
  CObject* Clone() override;

  // Sets the value to the next item and answers true, or answers false when there is none.
  virtual bool Next() = 0;
  // True when the item just loaded is the last; only table loops answer, any other
  // iterator fails fatally ("IsLast not impl for this loop type").
  virtual bool IsLast();
  // Next where the loop reads only the given fields of its records: a table loop may then
  // load just those (the others: Next).
  virtual bool NextReading(std::span<const std::int16_t> fields);
  // The record object of a table loop, loaded whole; null for the others.
  virtual CRecord* GetRecord();
  // The record object of a table loop for reading one field: loaded whole unless that
  // field is loaded already; null for the others.
  virtual CRecord* RecordForField(std::int16_t field);
  // How this loop reads field of its records (kUnchosen until the reader has chosen); null
  // where the loop keeps no such choice.
  virtual LoopFieldReading* ChosenReading(std::int16_t field);
  // The field of the record just read as the loop read it from the record as stored, when
  // it read only its fields so; null where the field is read from the record object.
  virtual const StoredLoopField* StoredField(std::int16_t field);

  std::int32_t mTag = 0;            // set by the creator (0 from the script run time)
  CNameTable* mScope = nullptr;     // the current scope when the loop started; not owned
};

// start, start + step, ... while not past end; step 0 runs no pass.
class CForLoopNumericRangeIdent final : public CForLoopIdent {
 public:
  CForLoopNumericRangeIdent(std::int64_t start, std::int64_t end, std::int64_t step, std::int32_t tag,
                            CNameTable* scope);
  bool Next() override { return Advance(); }
  // Next without the virtual call (the run time steps range loops through it).
  [[gnu::always_inline]] bool Advance() {
    if (mStep == 0) return false;
    if (mStarted) return AdvanceStarted();
    mStarted = true;
    return Deliver(mStart);
  }
  // Advance once an item has been delivered (the step is then not 0).
  [[gnu::always_inline]] bool AdvanceStarted() {
    std::int64_t next;
    if (__builtin_add_overflow(mCurrent, mStep, &next)) return false;  // beyond any end
    return Deliver(next);
  }

  std::int64_t mStart, mEnd, mStep;
  std::int64_t mCurrent;  // the item last delivered; start - step before the first
  bool Started() const { return mStarted; }
 private:
  [[gnu::always_inline]] bool Deliver(std::int64_t next) {
    mCurrent = next;
    // The value is the item's number, whatever was assigned to the variable meanwhile.
    if (mValue.kind == kValueNumber)
      mValue.payload.number = double(mCurrent);
    else
      SetNumber(double(mCurrent));
    return mStep > 0 ? mCurrent <= mEnd : mCurrent >= mEnd;
  }
  bool mStarted = false;  // the first Next delivers start (start - step may not be representable)
};

// A range loop's variable: its next item is Advance.
inline bool IsRangeLoop(const CIdentifier& identifier) {
  return identifier.ValueHolding() == CIdentifier::Holding::kRangeLoop;
}

// The loop iterator an identifier is, else null (AsLoopIterator): told by its holding,
// which only iterators have, without a virtual call (each read of a loop field asks).
inline CForLoopIdent* LoopIteratorOf(CIdentifier* identifier) {
  if (!identifier) return nullptr;
  const CIdentifier::Holding holding = identifier->ValueHolding();
  return holding == CIdentifier::Holding::kLoopItem || holding == CIdentifier::Holding::kRangeLoop
             ? static_cast<CForLoopIdent*>(identifier)
             : nullptr;
}

// Plain variables and loop variables hold their value as it is read: no computing class
// stands between the value and a reader (GetValue is a copy of mValue; no iterator
// overrides it).
inline bool HoldsPlainValue(const CIdentifier& identifier) {
  return identifier.ValueHolding() != CIdentifier::Holding::kThroughClass;
}

// Where an identifier holds its number when reading it is a plain copy of its value (plain
// variables and loop variables); null for any other value and for computed classes, whose
// reading may do more.
inline double* StoredNumberOf(CIdentifier* identifier) {
  if (!identifier || identifier->mValue.kind != kValueNumber) return nullptr;
  if (!HoldsPlainValue(*identifier) && !identifier->AsLoopIterator()) return nullptr;
  return &identifier->mValue.payload.number;
}

// The items of a delimited text: split at line feeds when the text holds one, else at
// carriage returns, else at commas; spaces after a delimiter are dropped. Without the table
// flag (the report interpreter's lists) a short text "first...last" of number characters is
// the numeric range first to last.
class CForLoopListIdent : public CForLoopIdent {
 public:
  // Keeps a copy of text (a text value; any other kind gives an empty list).
  CForLoopListIdent(const ScriptValue& text, std::int32_t tag, CNameTable* scope, bool tableFlag);
  ~CForLoopListIdent() override;
  bool Next() override;

  ScriptValue mList;                // the loop's text, owned
  std::size_t mTaken = 0;           // bytes of mList already taken as items
  char mDelimiter = ',';
  bool mNumericRange = false;
  std::int64_t mCurrent = 0, mFirst = 0, mLast = 0;
};

// The records of a selection, loaded one by one into the record object; the value is the
// 1-based number of the record just loaded.
class CForLoopSelectionIdent : public CForLoopIdent {
 public:
  // Takes over record and the selection it is bound to (the loop's own copy).
  CForLoopSelectionIdent(CRecord* record, std::int32_t tag, CNameTable* scope);
  // Disposes the selection, then the record object.
  ~CForLoopSelectionIdent() override;
  bool Next() override;
  // Loads only the fields when the record can read each of them alone.
  bool NextReading(std::span<const std::int16_t> fields) override;
  bool IsLast() override;
  CRecord* GetRecord() override;
  CRecord* RecordForField(std::int16_t field) override;
  LoopFieldReading* ChosenReading(std::int16_t field) override;
  const StoredLoopField* StoredField(std::int16_t field) override;

  CRecord* mRecord = nullptr;   // owned, with its selection
  std::int32_t mNextRecord = 1;

 private:
  // Field numbers the tables of bits below cover (the others are looked for in the lists).
  static constexpr std::int16_t kIndexedFields = 256;
  void SetLoadedFields(std::span<const std::int16_t> fields);
  void ClearLoadedFields();
  // Whether each of fields has a reading that reads it from the record as stored.
  bool ReadsStored(std::span<const std::int16_t> fields);
  // Up to kFieldsInWord field numbers in the order of their bytes as one word (0 for more),
  // for ReadsStored's comparison with the fields chosen.
  static constexpr std::size_t kFieldsInWord = 4;
  static std::uint64_t FieldsWord(std::span<const std::int16_t> fields);
  // ReadsStored for fields other than the pass before's: each checked, the choice made.
  bool ChooseStoredFields(std::span<const std::int16_t> fields);
  // The record at index read as stored for the fields ReadsStored accepted: copied and
  // their entries found (their values read at their first read); false where the record
  // must be loaded into the record object instead.
  bool ReadStored(std::int32_t index);
  // NextReading's load of the record at the next index into the record object (all of it,
  // or the fields when each reads alone).
  [[gnu::noinline]] bool LoadNext(std::span<const std::int16_t> fields);

  // The loaded record's fields when only they were loaded (else empty: the whole record),
  // and the same as bits.
  std::vector<std::int16_t> mLoadedFields;
  std::array<std::uint64_t, kIndexedFields / 64> mLoadedBits{};
  // The readings of the fields read so far, in the order first read, and where each field's
  // reading is in the list (1 + its index, 0: none yet).
  std::vector<LoopFieldReading> mReadings;
  std::array<std::uint8_t, kIndexedFields> mReadingAt{};
  // The fields last found to read from the record as stored (ReadsStored), chosen for
  // finding them in stored records.
  std::vector<std::int16_t> mStoredFields;
  std::uint64_t mStoredFieldsWord = 0;  // FieldsWord of mStoredFields
  PackedFieldChoice mChoice;
  // While the record just read was read as stored (the record object not loaded): the
  // loop's copy of it, its fields' entries (mStoredFields' order) and their values, each
  // read when mValueRecord is the record's number (mNextRecord - 1).
  bool mReadStored = false;
  std::vector<std::uint8_t> mStoredBytes;
  std::vector<PackedFieldEntry> mEntries;
  struct StoredValue {
    std::int32_t record = 0;
    StoredLoopField value;
    LoopFieldReading reading;  // the field's, as chosen when the fields were (kept with its place)
    std::uint16_t textLimit = 0;  // a stored text's: its first chunk is shorter (at most 256)
  };
  // StoredField's read of a value through StoredEntryAsChosen (bytes null: no entry); null
  // where it is declined.
  [[gnu::noinline]] const StoredLoopField* DecodeStoredField(StoredValue& stored, const unsigned char* bytes,
                                                             std::size_t length);
  std::vector<StoredValue> mStored;
};

// The lines of a text file, without their line ends; a downloaded resource is read from a
// temporary file deleted at the end.
class CForLoopFileIdent : public CForLoopIdent {
 public:
  // Opens the file at once: "file://path", a download address ("http://", "https://") or
  // a local path. A path that scripts may not use or a file that cannot be opened asks the
  // user for a file (never headless); without one the loop runs no pass.
  CForLoopFileIdent(const char* path, std::int32_t tag, CNameTable* scope);
  // Deletes a downloaded temporary, disposes the file.
  ~CForLoopFileIdent() override;
  bool Next() override;

  CTextFile* mFile = nullptr;   // owned; null when nothing could be opened
  std::string mPath;            // the path or address given
  std::string mLine;            // the line read ahead (kFileLoopLineBytes at most)
  std::uint8_t mDelimiter = '\r';
  std::int32_t mLineLength = -1;  // of the line read ahead; negative once unreadable
  bool mDeleteAtEnd = false;      // the file is a downloaded temporary

 private:
  void Open();
  // Downloads into a new temporary file; false with the loop's value made an error.
  bool Download(std::string& localPath);
  void ReadAhead();
};

// The keys of an array in key order (not the element values), each turned back into a
// value of the kind it was set with: a number, a date, a handle or a text.
class CForLoopArrayIdent : public CForLoopIdent {
 public:
  // Retains the array.
  CForLoopArrayIdent(CAssociativeArray* array, std::int32_t tag, CNameTable* scope);
  // Releases the array.
  ~CForLoopArrayIdent() override;
  bool Next() override;

  CAssociativeArray* mArray = nullptr;
  std::int32_t mVisited = 0;
};

// Takes the next item of a delimited list: the text before the first delimiter, which is
// removed from the front of list with the delimiter (and, with skipSpaces, the spaces after
// it); without a delimiter the whole rest, leaving list empty. False only when the list had
// no delimiter and the item is empty. Spaces before a delimiter stay in the item, a view of
// the list's bytes.
bool TakeListItem(std::string_view& list, std::string_view& item, char delimiter, bool skipSpaces);

// Whether a file loop's path is a web address to download: it begins "http://" or
// "https://". The one test for both the opener and the file-access check of the loop start.
bool IsDownloadAddress(std::string_view path);

// A loop variable bound to a record table: the table of a table loop's iterator, or the
// table that the compiler bound a declared loop variable to; -1 for any other identifier.
std::int16_t LoopVariableTable(CIdentifier* identifier);
// Binds a declared loop variable (value kind 22) to a table, so that its name, a dot and a
// field name read as a field of that table.
void BindLoopVariableTable(CIdentifier* loopVariable, std::int16_t table);
// A loop-variable field reference (kind 24): the loop variable, its table and the field.
void MakeLoopFieldReference(ScriptValue& value, CIdentifier* loopVariable, std::int16_t table, std::int16_t field);
std::int16_t LoopFieldTable(const ScriptValue& value);
// Field references keep the field number after the table number. Inline: every read of a
// loop field asks for it.
constexpr std::size_t kLoopFieldNumberByte = 2;
inline std::int16_t LoopFieldNumber(const ScriptValue& value) {
  std::int16_t number;
  std::memcpy(&number, value.auxiliary.bytes + kLoopFieldNumberByte, sizeof number);
  return number;
}
// The field a reference names of the record its loop (found) read as stored; null where
// the field is read from the record object. Inline: a compiled loop's field reads take it
// without a call.
inline const StoredLoopField* StoredLoopFieldOf(CIdentifier* found, std::int16_t field) {
  CForLoopIdent* loop = LoopIteratorOf(found);
  return loop ? loop->StoredField(field) : nullptr;
}
inline const StoredLoopField* StoredLoopFieldOf(CIdentifier* found, const ScriptValue& reference) {
  return StoredLoopFieldOf(found, LoopFieldNumber(reference));
}
// The same field's value into out (empty); false where it is read from the record object
// (ReadLoopFieldOf).
inline bool ReadStoredLoopField(CIdentifier* found, const ScriptValue& reference, ScriptValue& out) {
  const StoredLoopField* stored = StoredLoopFieldOf(found, reference);
  if (!stored) return false;
  if (stored->isText)
    out.SetText(stored->text);
  else
    out.SetNumber(stored->number);
  return true;
}

// Services of later subsystems that file loops call, installed by them; null until then.
// Fetches url into the file at path with an HTTP GET: 0, or the transfer's error code.
using FileLoopDownloader = std::int32_t (*)(const char* url, const char* path);
extern FileLoopDownloader gFileLoopDownloader;
// Whether scripts may read the path (the folders allowed to scripts). Null: any path
// without "." or ".." components.
using ScriptPathCheck = bool (*)(const char* path);
extern ScriptPathCheck gScriptPathCheck;
// Asks the user for a text file ("Please choose a text file"); true with path set when one
// was chosen. Never called headless; null: nobody to ask.
using ChooseTextFileHook = bool (*)(std::string& path);
extern ChooseTextFileHook gChooseTextFile;
