// CRecord: the in-memory image of one record of one table, bound to a selection through
// which every load, lock and write goes. It adds the field buffer, text access to fields
// by field index through the field codec, long texts (chunked, or overflowing into a
// string space), the lock of a maintained-field update and the per-table change counter.
// Every record class of the system derives from it (see record_factory.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/short_move.h"
#include "foundation/types.h"
#include "records/record_image.h"
#include "records/sub_record.h"  // CStructure
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/storage_fast_paths.h"

class CSelection;
class CStringSpace;

// Longest long text: four Str255 chunks of a 1024-byte field.
constexpr std::int32_t kLongTextMax = 1020;
// Bytes that GetFieldTextBounded may write (text and terminating zero).
constexpr std::int32_t kBoundedTextSize = 1024;

// One record of one table. Owns its field buffer (the record data without the 16-byte
// header: the field at descriptor offset o lies at buffer position o - 16), its string
// space and its string-space selection; owns its selection only when ownsSelection is set.
// Used by one thread at a time, with its selection. AttachSelection must come before any
// other operation; the table a selection is bound to does not change once a record is
// attached to it (the buffer is sized to it), so the record keeps it from then on and its
// field reads and writes below are in line.
class CRecord : public CStructure {
 public:
  CRecord() = default;
  // The copy holds its own buffer, a clone of the string space and of the string-space
  // selection. A record that does not own its selection shares it with the copy; copying
  // one that owns its selection logs "[ERROR] Copied CRecord with owned selection" and the
  // copy owns a clone of it, so each disposes its own and the copy outlives the source.
  CRecord(const CRecord& other);
  CRecord& operator=(const CRecord&) = delete;
  ~CRecord() override;

  // ---- CObject ----
  // Disposes the selection when owned, the string space and the string-space selection,
  // then the object.
  void Dispose() override;
  // A copy as the copy constructor makes it.
  CObject* Clone() override;

  // ---- CStructure ----
  // The field's text: empty for a negative index; a long text's first Str255; the colour
  // label of the Colour field; the wire form while wireText is set; otherwise the
  // selection's display text (header fields in wire form from the stored record).
  void GetFieldText(std::int16_t field, StringPtr text) override;
  // Sets a field from text (long texts, colour labels, else the selection's parse). An
  // index outside 4 .. field count - 1 is a broken invariant. A class whose Stash has
  // rules of its own for a field says so in StashesAsScanned.
  void Stash(std::int16_t field, ConstStr255Param text) override;
  // Whether Stash of any text into the field does no more than schm_scan of the text into
  // the field's place in RecordData (a settable field, neither a long text nor the colour,
  // on a selection that ScansFieldText, no rule of the class): a caller may scan into the
  // place itself, once it has decided so for a pass.
  virtual bool StashesAsScanned(std::int16_t field);
  // GetColour as CStructure's colour number.
  std::int16_t Colour() override { return std::int16_t(GetColour()); }

  // ---- Record operations (overridden by the table classes) ----
  // The table's Colour field's value; 0 when the table has none.
  virtual std::uint16_t GetColour();
  // Binds the record to a selection, sizes the buffer to the selection's record data and
  // blanks it (zeros, blanks in code fields); isNew = 1. Returns the record.
  virtual CRecord* AttachSelection(CSelection* bound);
  // The field buffer (no class keeps its data elsewhere: asked for in line).
  unsigned char* RecordData() { return data.data(); }
  // The buffer itself, for its size and whether it still waits blank.
  const CRecordImage& Buffer() const { return data; }
  virtual bool IsGeneric() const { return false; }
  // Loads the selection's current record; isNew = 0; rebinds the string space.
  virtual OSErr ReadCurrent();
  // Loads the record at a position of the selection; false when it cannot be read.
  virtual bool LoadAt(std::int32_t index);
  // LoadAt of the given fields only (each one ReadsFieldAlone): the other fields keep what
  // they held and the string space is not rebound; isNew = 0. False as LoadAt.
  bool LoadFieldsAt(std::int32_t index, std::span<const std::int16_t> fields);
  // Whether the field's value is its own stored bytes alone (no long text, no header field,
  // nothing the table computes from other fields), so that it can be read without the
  // rest of the record.
  virtual bool ReadsFieldAlone(std::int16_t field);
  // Whether GetFieldText shows field as the text stored in the record, which text then
  // views (until the record changes): readers may take the bytes without the copy. False
  // here; a class whose GetFieldText it knows answers for its fields (StoredTextAsShown).
  virtual bool StoredFieldText(std::int16_t field, std::string_view& text);
  // Loads the current record with its editing lock: false (nothing changed) when refused;
  // else isNew = 0, the string space rebound and codeSummary taken.
  virtual bool LoadWithLock();
  // Stores the buffer: adds it while isNew, else rewrites every field but the maintained
  // ones; keeps the code cache in step, writes the string space, counts the change. 0,
  // or the selection's error (isNew and the counter then unchanged).
  virtual OSErr Write();
  // Blanks the buffer as AttachSelection does; isNew = 1; the string space unbound.
  virtual void Clear();
  // Makes the loaded record ready to be stored as a new copy (long texts carried).
  virtual void PrepareDuplicate();
  // GetFieldText cut to maximum - 1 bytes, a split UTF-8 sequence repaired.
  virtual void GetFieldTextMax(std::int16_t field, StringPtr text, std::int16_t maximum);
  // A text of maximum bytes or more is cut to maximum - 1 (whole UTF-8 sequences); Stash.
  virtual void SetFieldTextCut(std::int16_t field, ConstStr255Param text, std::int16_t maximum);
  // Whether search-and-replace may set a MutableIf field to text: in the base only while
  // the support debug mode is on.
  virtual bool AcceptsFieldText(std::int16_t field, ConstStr255Param text);
  virtual void BeforeFieldChange(std::int16_t field);
  virtual void AfterFieldChange(std::int16_t field);
  // The field's stored bytes, at most 256 of them (header fields from the stored record).
  // Read where the field lies with the storage fast paths on, else through the selection.
  void GetRawField(std::int16_t field, void* bytes) {
    if (const FieldDescriptor* def = InPlaceField(field)) {
      CopyFieldValue(*def, data.data() + (def->offset - kRecordHeaderBytes), bytes, kLongTextChunk);
      return;
    }
    GetRawFieldBySelection(field, bytes);
  }
  // The bytes of a field that is no text and holds at least size bytes, where they lie in
  // the buffer: GetRawField's first size bytes, when GetRawField reads them from there; null
  // otherwise (the caller reads through GetRawField).
  const unsigned char* StoredNumberBytes(std::int16_t field, std::int16_t size) const {
    const FieldDescriptor* def = InPlaceField(field);
    if (!def || def->type == kTextField || def->length < size) return nullptr;
    return data.data() + (def->offset - kRecordHeaderBytes);
  }
  // A short field's stored bytes (a text's Str255); a long text cut to maximum - 1 bytes.
  virtual void GetShortFieldText(std::int16_t field, StringPtr text, std::uint8_t maximum);
  // GetShortFieldText of up to 255 bytes into text (a Str255), returning text.
  StringPtr ShortFieldText(std::int16_t field, StringPtr text) {
    GetShortFieldText(field, text, 255);
    return text;
  }
  // ShortFieldText as a string (read from a cleared Str255); a short text field of the
  // record's own bytes is read where it lies. A class that overrides GetShortFieldText
  // overrides this with ShortFieldTextString.
  virtual std::string ShortFieldString(std::int16_t field);
  std::string ShortFieldTextString(std::int16_t field);
  // Sets a field from its stored bytes (at most 256), where it lies with the storage fast
  // paths on, else through the selection. Index checked as for Stash.
  void SetField(std::int16_t field, const void* bytes) {
    // As the selection's FieldFromText sets it: the field's first 256 bytes at most.
    if (const FieldDescriptor* def = InPlaceField(field)) {
      const auto n = std::size_t(def->length < 0 ? 0 : (def->length > kLongTextChunk ? kLongTextChunk : def->length));
      MoveShortBytes(data.data() + (def->offset - kRecordHeaderBytes), bytes, n);
      return;
    }
    SetFieldBySelection(field, bytes);
  }
  // True when the buffer's value differs from the stored current record's (texts compare
  // ignoring ASCII letter case).
  virtual bool FieldChanged(std::int16_t field);
  virtual bool CanDelete() { return true; }
  virtual bool IsOpenInWindow() { return false; }
  // The whole record as one line, the text that full-text searches match.
  virtual std::string AsText(bool all);

  // ---- Non-virtual ----
  // A money field in units, a double as stored, a float widened; any other type is a
  // broken invariant.
  double GetNumber(std::int16_t field) {
    const FieldDescriptor& def = Field(field);
    const unsigned char* at = data.data() + (def.offset - kRecordHeaderBytes);
    switch (def.type) {
      case kMoneyField:
        return MoneyToDouble(LoadMoneyValue(at));
      case kDoubleField: {
        double value;
        std::memcpy(&value, at, sizeof value);
        return value;
      }
      case kFloatField: {
        float value;
        std::memcpy(&value, at, sizeof value);
        return value;
      }
      default:
        NoNumberField();
    }
  }
  // LoadWithLock; a refusal throws DieException "ReadWithLock failed to get write lock".
  void ReadWithLock();
  // Begins the lock transaction (kind 39, kept in lockToken) and loads the current record
  // with read-ahead off; isNew = 0. End it with Unlock or WriteUnlockAndEnd.
  void ReadLocked();
  // Writes only the maintained fields (mode 0), then ends the lock transaction.
  void Unlock();
  // Writes the whole buffer (mode 2), then ends the lock transaction.
  void WriteUnlockAndEnd();
  // Ends the lock transaction without writing (nothing when none is open).
  void EndLock();
  // The server proxy filled the buffer from its cache: isNew = 0, string space rebound.
  bool LoadedFromCache(std::uint32_t recordNumber);
  // With a stringSelection: makes the string space when missing and binds it to
  // stringRecordNumber. Nothing without one.
  void EnsureStringSpace();
  // EnsureStringSpace, then loads the string space for the current record.
  void ReloadStringSpace();
  // Runs the record's code-list summary into its table's code cache when that is loaded.
  void UpdateCodeCache();

  // ---- Long texts ----
  // The inline Str255 of the field in buffer cut to maximum, then the string-space entry
  // appended up to 255 bytes in all. Returns text.
  StringPtr GetLongText(const unsigned char* buffer, std::int16_t field, std::int16_t maximum, StringPtr text);
  // With a stringSelection: 255 bytes inline, the rest in the string space; otherwise four
  // chunks of at most 255 bytes (bytes beyond 1020 dropped).
  void SetLongText(std::int16_t field, const void* bytes, std::int16_t length);
  // The text into the field, never splitting a UTF-8 sequence (see the header comment of
  // the two layouts in record.cpp).
  void SetTextFromString(std::int16_t field, const std::string& text, std::int16_t maximum);
  // The field's whole text (four chunks, or inline text and string-space entry), at most
  // 1020 bytes.
  std::string GetFieldString(std::int16_t field);
  // The whole text zero-terminated into text (kBoundedTextSize bytes), its length in
  // *length. Returns text.
  char* GetFieldTextBounded(std::int16_t field, char* text, std::int16_t* length);
  // A short field: the text cut to maximum, the rest into the string space when there is
  // one; a chunked field: the text into the first chunk, the other chunks emptied.
  void PutFieldText(unsigned char* buffer, std::int16_t field, ConstStr255Param text, std::int16_t maximum);

  // No byte below 32 (empty counts as true) / only line feed, vertical tab and carriage
  // return below 32.
  static bool PStrHasNoControls(ConstStr255Param text);
  static bool PStrHasOnlyLineControls(ConstStr255Param text);

  // ---- Access ----
  CSelection* Selection() const { return selection; }
  // The bound table's descriptor and number (the selection's).
  const TableDescriptor* Table() const;
  std::int16_t TableNumber() const;
  // The descriptor of a field of the bound table; an unknown field is a broken invariant.
  const FieldDescriptor& Field(std::int16_t field) const {
    if (mTable && field >= 0 && field < mTable->fieldCount) return mTable->fields[field];
    return SelectionField(field);
  }
  // A text field held as a long text (flag LongText, or longer than 256 bytes).
  static bool IsLongTextField(const FieldDescriptor& field);

  // ---- State (members as the record model describes them) ----
  CSelection* selection = nullptr;
  std::uint16_t isNew = 0;
  std::uint8_t ownsSelection = 0;
  std::uint8_t wireText = 0;
  Str255 codeSummary = {0};
  std::int32_t lockToken = 0;
  CStringSpace* stringSpace = nullptr;  // owned
  CSelection* stringSelection = nullptr;  // owned
  std::uint32_t stringRecordNumber = 0;

 protected:
  // Binds the string space to number 0 and then to stringRecordNumber (emptying it).
  void RebindStringSpace();
  // After a load: stringRecordNumber from the current record; the string space rebound.
  void AfterLoad();
  // Checks the index of Stash and SetField (broken invariant in the caller otherwise).
  bool IsSettableField(std::int16_t field) const;
  // The string-space entry (table, field, 0) / stores or (length 0) removes it; nothing
  // without a string space.
  std::string StringSpaceText(std::int16_t field);
  void PutStringSpaceText(std::int16_t field, const char* bytes, std::size_t length);
  // StoredFieldText as GetFieldText here shows field: a short text field of the table (not
  // a header, long text or colour field, no wire text) through a selection that shows
  // stored texts as they are.
  bool StoredTextAsShown(std::int16_t field, std::string_view& text);
  // Write's code-cache step for a record loaded with a lock.
  void KeepCodeCacheInStep();
  void WriteLockedAndEnd(std::int16_t mode);
  // In the buffer itself: no class places its fields elsewhere (RecordData is data's).
  unsigned char* FieldBytes(std::int16_t field) { return data.data() + FieldOffset(field); }
  std::size_t FieldOffset(std::int16_t field) const { return std::size_t(Field(field).offset - kRecordHeaderBytes); }
  // The field's descriptor when its bytes are read and set where they lie in data: on with
  // the storage fast paths, for a field of the kept table past the header (the selection's);
  // null otherwise (a field out of range then meets the selection's message).
  const FieldDescriptor* InPlaceField(std::int16_t field) const {
    if (!gFastPaths.storage || !mTable || field < kRecordHeaderFields || field >= mTable->fieldCount) return nullptr;
    return &mTable->fields[field];
  }

  CRecordImage data;  // the field buffer
  bool lockOpen = false;            // lockToken names an open transaction
  // The selection's table, kept by AttachSelection (null before, and for a selection
  // without a table).
  const TableDescriptor* mTable = nullptr;

 private:
  // Field through the selection's table, for a record not attached (or a field the kept
  // table has not, which is a broken invariant).
  const FieldDescriptor& SelectionField(std::int16_t field) const;
  [[noreturn]] static void NoNumberField();
  void GetRawFieldBySelection(std::int16_t field, void* bytes);
  void SetFieldBySelection(std::int16_t field, const void* bytes);
};

// ReadLocked for a scope: a lock that Unlock or WriteUnlockAndEnd did not end (an
// exception on the way) is ended without writing when the guard goes.
class StLockedRecord {
 public:
  explicit StLockedRecord(CRecord& record);
  ~StLockedRecord();
  StLockedRecord(const StLockedRecord&) = delete;
  StLockedRecord& operator=(const StLockedRecord&) = delete;

 private:
  CRecord& mRecord;
};

// Adds the Clone of a concrete record class: a copy made by the class's copy constructor
// (which runs CRecord's). Record classes derive from CRecordOf<TheClass>.
template <class Derived>
class CRecordOf : public CRecord {
 public:
  CObject* Clone() override { return new Derived(static_cast<const Derived&>(*this)); }
};
