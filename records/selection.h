// CSelection: a set of records of one table with a sort order, a cursor and a name,
// through which record objects, sub-record lists and the string space read and write
// records, the same way on a local document and on a server document. NewSelection makes
// one through the installed engine; CPseudoSelection counts where a list is not a table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"

class CLFile;
class CRecord;
class CRecordImage;
class CSet;
class CSubFile;
struct FieldDescriptor;
struct RecordHeader;
struct SchemaDescriptor;
struct TableDescriptor;

// Conjunctions of field searches: replace the selection, keep the matches ("and"), add the
// matches ("or"), remove the matches ("and not"); flag 0x200 asks for a pattern scan.
constexpr std::int16_t kSearchNew = 0;
constexpr std::int16_t kSearchNarrow = 1;
constexpr std::int16_t kSearchAdd = 2;
constexpr std::int16_t kSearchRemove = 3;
constexpr std::int16_t kSearchPatternFlag = 0x200;
// Relations of field searches, 256 to 263.
constexpr std::int16_t kRelationLess = 256;
constexpr std::int16_t kRelationGreater = 257;
constexpr std::int16_t kRelationEqual = 258;
constexpr std::int16_t kRelationNotEqual = 259;
constexpr std::int16_t kRelationAtMost = 260;
constexpr std::int16_t kRelationAtLeast = 261;
constexpr std::int16_t kRelationBetween = 262;
constexpr std::int16_t kRelationHasBits = 263;
// A field specifier with this bit names field (bits 0-15) of a sub-table (bits 16-30).
constexpr std::uint32_t kSubTableFieldBit = 0x80000000u;

// The record at the cursor was deleted through another selection: reported, not read.
constexpr OSErr kRecordMissingErr = 8602;
// Search or sort refused: arguments the engine cannot use (logged, selection unchanged).
constexpr OSErr kSearchRefusedErr = -50;

// Sort directions; the cursor value of "no current record".
constexpr std::uint32_t kDirectionAscending = 999;
constexpr std::uint32_t kDirectionDescending = 1000;
constexpr std::int32_t kNoCursor = -99;
// ServerId of every selection that is not a server proxy.
constexpr std::uint32_t kNoServerId = 0xDEADBEEF;
// A selection's name holds at most this many bytes.
constexpr int kSelectionNameMax = 31;

// The interface of every selection. Owned by whoever made it (NewSelection's caller). Used
// by one thread at a time. Positions seen by callers count in the sort direction from 0;
// the cursor counts in the engine's internal order (999: position = cursor; 1000: position
// = count - 1 - cursor). Record data excludes the 16-byte header; header fields (0-3) are
// always taken from the stored current record.
class CSelection : public CObject {
 public:
  // Destroys and frees the object.
  virtual void DeletingDestroy();
  // Binds a table of the schema (none: the current one): record length from the fields,
  // count 0, both directions 999, cursor -99.
  virtual void SetTable(std::int16_t table, const SchemaDescriptor* schema = nullptr);
  // The locked flag only records that the caller holds the records for writing.
  virtual bool LockSelection();
  virtual void UnlockSelection();
  virtual void Clear() = 0;
  // Every record of the table (within a constriction); answers GoToFirst's result.
  virtual std::int32_t SelectAll() = 0;
  // The explicit order of the selected records (record addresses), built when missing;
  // null for engines without one.
  virtual const std::vector<std::uint32_t>* Tabularise();
  virtual std::int32_t SetReadAheadMode(std::int32_t mode);
  // The records are about to be read one after another: an engine may find the places of
  // its members once for the walk. Reads answer as they would without it.
  virtual void WalkInOrder() {}
  // Whether GetFieldText shows a text field (not a header field) as RecordFieldDisplayText
  // does.
  virtual bool ShowsStoredText() const { return false; }
  // Whether FieldFromText stores a field (not a header field) as schm_scan scans the text
  // into the field's place in the record data, and changes nothing else.
  virtual bool ScansFieldText() const { return false; }
  virtual bool IsServerSelection() const;

  // ---- Searching and sorting (the local engine: local_search.cpp, local_sort.cpp) ----
  // Field search; numeric values by value at the field's width, text, money and binary as
  // pointers to their stored form; value2 only for relation 262. 0 or an error.
  virtual OSErr Search(std::int16_t conjunction, std::int32_t field, std::int16_t relation, std::intptr_t value,
                       std::intptr_t value2) = 0;
  // The four-argument form used by lookups that never search a range.
  OSErr Search(std::int16_t conjunction, std::int32_t field, std::int16_t relation, std::intptr_t value) {
    return Search(conjunction, field, relation, value, 0);
  }
  virtual void SearchGeneral(CRecord* record, bool (*predicate)(CRecord& record), const char* text) = 0;
  virtual OSErr SearchField(std::int16_t conjunction, std::int32_t field, std::int16_t relation, const void* value,
                            const void* value2) = 0;
  // Pseudo selections only: the count from an expression.
  virtual void SetCountFromExpression(const char* text);
  virtual std::int32_t SortByKey(std::int16_t keyNumber, std::uint32_t direction) = 0;
  virtual OSErr SortByField(std::int16_t levelCount, ...) = 0;
  virtual OSErr VSortByField(std::int16_t levelCount, const std::int16_t* fields, const std::uint32_t* directions) = 0;
  virtual OSErr CalculatedSort(CRecord* record, void (*valueFunction)(CRecord& record, void* value),
                               const FieldDescriptor* valueDescriptor, std::uint32_t direction, const char* text) = 0;
  // On: the current members become the only records that can ever be selected; off: none.
  virtual void Constrict(bool on) = 0;
  virtual std::int32_t CountKeyMatches(std::int16_t keyNumber, const void* value) = 0;
  virtual bool FetchFieldByKey(std::int16_t keyNumber, const void* value, std::int16_t field, void* destination,
                               std::int32_t length) = 0;
  virtual bool FetchFieldByKeyNext(std::int16_t keyNumber, const void* value, std::int16_t field,
                                   void* destination, std::int32_t length) = 0;
  // Selects the records related to the source's records (joins are not built yet: refused).
  virtual OSErr Join(CSelection* source, bool clearFirst, std::int16_t sourceField, std::int16_t destinationField);

  // ---- Deleting and membership ----
  // Deletes the current record with its sub-records and sticky notes.
  virtual OSErr DeleteRecord() = 0;
  // Deletes every selected record; the selection is empty afterwards.
  virtual OSErr DeleteSelection() = 0;
  // As the two above; false when nothing could be deleted.
  virtual bool TryDeleteRecord() = 0;
  virtual bool TryDeleteSelection() = 0;
  virtual void RemoveRecordBySlot(std::int32_t slot) = 0;
  virtual void RemoveCurrentRecordFromSelection() = 0;
  // Adds a live record and puts the cursor on it.
  virtual void AddRecordBySlot(std::int32_t slot) = 0;
  // Takes over the other selection's members, order, cursor and name (disposing of it
  // when asked).
  virtual void UseSelection(CSelection* other, bool disposeOther) = 0;
  virtual void IntersectWith(CSelection* other) = 0;
  virtual void UnionWith(CSelection* other) = 0;
  virtual void Subtract(CSelection* other) = 0;
  virtual bool IsSelected(std::int32_t slot) = 0;
  virtual void SetSelected(std::int32_t slot, bool on) = 0;
  // Keeps only the records at those positions (sort-direction positions), in their order.
  virtual void KeepPositions(const CSet& positions) = 0;

  // ---- Cursor ----
  virtual void NextRecord() = 0;
  virtual void PreviousRecord() = 0;
  // Both answer the new cursor.
  virtual std::int32_t GoToFirst() = 0;
  virtual std::int32_t GoToLast() = 0;

  // Deletes the sub-records and sticky notes of a record of this table.
  virtual void DeleteSubRecords(std::uint32_t parentSequence) = 0;
  // The server proxy writes a parent's whole list of sub-records in one request.
  virtual void WriteSubRecords(CSubFile* list, std::uint32_t parentSequence);
  virtual void AllowWriteRefusal();
  virtual std::int32_t Count() const;
  virtual bool IsRecordCached();
  // The current record's SequenceNumber; without one the number the next record will get.
  virtual std::uint32_t CurrentSequenceNumber() = 0;
  // The current record's LastModifiedTime, 0 without one.
  virtual std::uint32_t CurrentModifiedTime() = 0;
  virtual std::int32_t TableRecordCount() = 0;
  // The capacity of the table's record sets.
  virtual std::int32_t SlotCount() = 0;

  // ---- Fields (f < 4: the current record's header; otherwise the given record data) ----
  // Display text (header fields: wire text). Returns text.
  virtual StringPtr GetFieldText(const void* recordData, std::int16_t field, StringPtr text) = 0;
  virtual StringPtr GetFieldWireText(const void* recordData, std::int16_t field, StringPtr text);
  // Parses display text into a field of the record data; whether it was well formed.
  virtual bool FieldFromText(void* recordData, std::int16_t field, ConstStr255Param text) = 0;
  // Copies a field's stored value out, at most length bytes.
  virtual void GetFieldValue(const void* recordData, std::int16_t field, void* bytes, std::int32_t length) = 0;
  // Copies a value of the field's type into the record data (text cut to the field).
  virtual void SetFieldValue(void* recordData, std::int16_t field, const void* bytes, std::int32_t length) = 0;
  // The current record's stored bytes of a field, at most the field's length; zeros
  // without a current record.
  virtual void GetFieldBytes(std::int16_t field, void* bytes, std::int32_t length) = 0;
  // Cut to 31 bytes without splitting a UTF-8 sequence.
  virtual void SetName(ConstStr255Param name);
  // Zeros, with blanks in the four- and two-character code fields; answers the field count.
  virtual std::int16_t ClearRecordBuffer(void* recordData);
  // The record data of a new record (length bytes, as ClearRecordBuffer leaves them) made
  // into data: the table's blank record copied once, without zeroing first.
  void BlankRecordInto(std::vector<unsigned char>& data, std::size_t length);
  // The same into a record's buffer; with the fast path, for the selection's own table and
  // record length, the buffer waits blank until its bytes are first used.
  void BlankRecordInto(CRecordImage& data, std::size_t length);
  // The Slot of the current record, 0 when there is none.
  virtual std::uint32_t CurrentSlot() = 0;
  virtual std::uint32_t NextSequenceNumber() = 0;
  virtual void SetCursor(std::int32_t position);
  // The k-th selected slot (from 1) in ascending slot order, -1 when there are fewer.
  virtual std::int32_t SlotAtIndex(std::int32_t k) = 0;
  // The position of a selected record, -1 when absent.
  virtual std::int32_t IndexOfSlot(std::int32_t slot) = 0;
  virtual std::int32_t CursorIndex();

  // ---- Records ----
  // Reads the current record into recordData (none: into the table file only). Without
  // a current record a given buffer is blanked and the answer is kNoCurrentRecordErr.
  virtual OSErr LoadRecord(void* recordData) = 0;
  // Cursor to a position and read; false when there is no record there or it cannot be
  // read.
  virtual bool LoadRecordAt(std::int32_t position, void* recordData) = 0;
  // LoadRecordAt where only the given fields of recordData are wanted: those are read, the
  // others may keep what they held. Here the whole record is read.
  virtual bool LoadFieldsAt(std::int32_t position, void* recordData, std::span<const std::int16_t> fields);
  // Cursor to a position and the record there as its table file stores it, a packed record
  // valid until the selection or its file is used again; empty where the selection keeps
  // none so (then LoadFieldsAt reads it). Here none.
  virtual std::span<const std::uint8_t> StoredRecordAt(std::int32_t position);
  virtual void UnlockCurrentRecord();
  // Loads the current record for editing; false when another user holds its lock.
  virtual bool LoadRecordWithLock(void* recordData) = 0;
  // Writes the current record: every field but the maintained ones.
  virtual OSErr WriteRecord(const void* recordData) = 0;
  // In a write mode: 0 only the maintained fields, 1 every other field, 2 all record data
  // (3 adds a new record).
  virtual OSErr WriteRecordWithMask(const void* recordData, std::int16_t mode) = 0;
  // Adds a record; the selection then holds it alone with the cursor on it.
  virtual OSErr AddNewRecord(const void* recordData) = 0;
  // A sub-record list about to store its records under parent (CSubFile::WriteSubRecords):
  // true when the engine knows without a search that no record of this table holds parent
  // in its link field `field`; the selection is then left as Search(kSearchNew, field,
  // kRelationEqual, parent) leaves it when nothing matches. False, nothing changed, where
  // it does not know (the default): the caller searches.
  virtual bool SelectNoneLinkedTo(std::int16_t field, std::int32_t parent);
  // The list then stored, through this selection alone since SelectNoneLinkedTo, records
  // whose link field holds parent or 0, and deleted some: what the engine knows of the
  // link values may take that in. The default knows nothing.
  virtual void NoteLinkedWritten(std::int16_t field, std::int32_t parent);
  // Sub-record `index` (from 0) of the owner when the server proxy already holds it, with
  // the total count in *count. False otherwise.
  virtual bool GetCachedSubRecord(std::int16_t table, std::uint32_t owner, std::int32_t index, void* recordData,
                                  std::int32_t length, std::int32_t* count);
  // Loads the record with that SequenceNumber into the record object (subRecords: the
  // proxy's read-ahead target, ignored locally).
  virtual bool LoadBySequenceNumber(std::uint32_t sequence, CSelection* subRecords, CRecord* record) = 0;
  // Loads the single record whose field equals the value (list and listField serve the
  // proxy's prefetch).
  virtual bool LoadRecordByField(const void* value, CSubFile* list, std::int16_t listField, std::int16_t field,
                                 CRecord* record) = 0;
  virtual void CopyNamedSelection(ConstStr255Param name);
  // Expression searches and sums (the base logs and answers -1; the local engine's are in
  // selection/local_selection.h).
  virtual std::int32_t SearchWithExpression(CSelection* source, const char* text, std::int32_t first,
                                            std::int32_t timeLimit);
  virtual std::int32_t SumExpression(const char* text, std::int32_t first, std::int32_t last, std::int32_t timeLimit,
                                     std::string* output, CSet* mask);
  // A copy of the set of selected slots, owned by the caller (none for a pseudo selection).
  virtual CSet* CopyRecordSet() = 0;
  virtual std::uint32_t ServerId();
  // The server id for a request that hands the selection to the server's own work (posting,
  // stamping, counting): a proxy first sends the searches it holds back, so that the
  // server's selection is what this one says it is.
  virtual std::uint32_t ServerIdForRequest() { return ServerId(); }
  // The server's own work changed the selection's members to count records: a proxy
  // takes the count, and forgets its cursor and the records it held.
  virtual void AdoptServerCount(std::int32_t count) { (void)count; }
  // The selection's own set of selected slots (not a copy).
  virtual CSet* RecordSet() = 0;

  // The current stored record as full-text search text, when this engine keeps the record
  // file itself (the local engine); false otherwise, and the caller builds it from fields.
  virtual bool ReadFullText(std::string& text);

  // ---- Earlier names, kept while their callers move over ----
  // The proxy's read-ahead cache and sub-record requests (local engine: nothing held).
  virtual bool IsRemote() const;
  virtual bool FetchReadAheadSubRecord(std::int16_t table, std::uint32_t owner, std::int32_t index,
                                       void* recordData, std::int32_t length, std::int32_t* count);
  virtual void SendSubRecords(CSubFile* list, std::uint32_t parentSequence);
  virtual void RequestSubRecords(std::uint32_t owner);
  std::int32_t SetReadAhead(std::int32_t count) { return SetReadAheadMode(count); }
  bool FieldToText(void* recordData, std::int16_t field, ConstStr255Param text) {
    return FieldFromText(recordData, field, text);
  }
  // Copies raw bytes into a field of the record data: at most the field's length and at
  // most maximum (long texts are written chunk by chunk this way).
  void FieldFromText(void* recordData, std::int16_t field, const void* bytes, std::int32_t maximum);

  // ---- Shared, not virtual ----
  // True when the cursor has run past the last record in the sort direction, or the
  // selection is empty. A direction other than 999 and 1000 is a broken invariant.
  bool EndSelection() const;
  // True when the cursor stands on the last record in sort order.
  bool AtLastRecord() const;
  std::int16_t TableNumber() const { return tableNumber; }
  // The bound table's descriptor (null for a pseudo selection).
  const TableDescriptor* Table() const { return table; }
  // The record image's length, header included.
  std::int16_t RecordLength() const { return recordLength; }
  std::uint32_t SortDirection() const { return sortDirection; }
  std::uint32_t FirstLevelDirection() const { return firstLevelDirection; }
  bool IsLocked() const { return locked; }
  // The name as a Str255 (length byte first).
  const unsigned char* Name() const { return name; }

  // Set by a server proxy's search: records it loads come without their sub-records. The
  // string space clears it before it looks for read-ahead pieces.
  bool noReadAheadSubRecords = false;

 protected:
  std::int16_t tableNumber = 0;
  std::int16_t recordLength = 0;
  const TableDescriptor* table = nullptr;
  std::int32_t count = 0;
  std::int32_t cursor = kNoCursor;
  std::uint32_t sortDirection = kDirectionAscending;
  std::uint32_t firstLevelDirection = kDirectionAscending;
  bool locked = false;
  unsigned char name[kSelectionNameMax + 1] = {0};
};

// A counter standing in for a selection where a list is not a table: a count and a
// cursor, no records. Walks, positions and EndSelection work on them alone; every record,
// search and sort operation does nothing and answers 0 or false.
class CPseudoSelection : public CSelection {
 public:
  CPseudoSelection();
  CObject* Clone() override;
  void SetTable(std::int16_t table, const SchemaDescriptor* schema = nullptr) override;
  void Clear() override {}
  std::int32_t SelectAll() override { return 0; }
  OSErr Search(std::int16_t, std::int32_t, std::int16_t, std::intptr_t, std::intptr_t) override { return 0; }
  using CSelection::Search;
  void SearchGeneral(CRecord*, bool (*)(CRecord&), const char*) override {}
  OSErr SearchField(std::int16_t, std::int32_t, std::int16_t, const void*, const void*) override { return 0; }
  // The value of the expression (0 when it is not a number) becomes the count; cursor 0.
  void SetCountFromExpression(const char* text) override;
  std::int32_t SortByKey(std::int16_t, std::uint32_t) override { return 0; }
  OSErr SortByField(std::int16_t, ...) override { return 0; }
  OSErr VSortByField(std::int16_t, const std::int16_t*, const std::uint32_t*) override { return 0; }
  OSErr CalculatedSort(CRecord*, void (*)(CRecord&, void*), const FieldDescriptor*, std::uint32_t,
                       const char*) override {
    return 0;
  }
  void Constrict(bool) override {}
  std::int32_t CountKeyMatches(std::int16_t, const void*) override { return 0; }
  bool FetchFieldByKey(std::int16_t, const void*, std::int16_t, void*, std::int32_t) override { return false; }
  bool FetchFieldByKeyNext(std::int16_t, const void*, std::int16_t, void*, std::int32_t) override { return false; }
  OSErr DeleteRecord() override { return 0; }
  OSErr DeleteSelection() override { return 0; }
  bool TryDeleteRecord() override { return false; }
  bool TryDeleteSelection() override { return false; }
  void RemoveRecordBySlot(std::int32_t) override {}
  void RemoveCurrentRecordFromSelection() override {}
  void AddRecordBySlot(std::int32_t) override {}
  void UseSelection(CSelection*, bool) override {}
  void IntersectWith(CSelection*) override {}
  void UnionWith(CSelection*) override {}
  void Subtract(CSelection*) override {}
  bool IsSelected(std::int32_t) override { return true; }
  void SetSelected(std::int32_t, bool) override {}
  void KeepPositions(const CSet&) override {}
  void NextRecord() override { ++cursor; }
  void PreviousRecord() override { --cursor; }
  std::int32_t GoToFirst() override { return cursor = 0; }
  std::int32_t GoToLast() override { return cursor = count - 1; }
  void DeleteSubRecords(std::uint32_t) override {}
  bool IsRecordCached() override { return true; }
  // The cursor.
  std::uint32_t CurrentSequenceNumber() override { return std::uint32_t(cursor); }
  std::uint32_t CurrentModifiedTime() override { return 0; }
  std::int32_t TableRecordCount() override { return 0; }
  std::int32_t SlotCount() override { return 0; }
  StringPtr GetFieldText(const void*, std::int16_t, StringPtr text) override;
  bool FieldFromText(void*, std::int16_t, ConstStr255Param) override { return false; }
  using CSelection::FieldFromText;
  void GetFieldValue(const void*, std::int16_t, void*, std::int32_t) override {}
  void SetFieldValue(void*, std::int16_t, const void*, std::int32_t) override {}
  void GetFieldBytes(std::int16_t, void*, std::int32_t) override {}
  void SetName(ConstStr255Param) override {}
  std::int16_t ClearRecordBuffer(void*) override { return 0; }
  std::uint32_t CurrentSlot() override { return 0; }
  std::uint32_t NextSequenceNumber() override { return 0; }
  void SetCursor(std::int32_t) override {}
  std::int32_t SlotAtIndex(std::int32_t) override { return 0; }
  std::int32_t IndexOfSlot(std::int32_t) override { return 0; }
  OSErr LoadRecord(void*) override { return 0; }
  bool LoadRecordAt(std::int32_t, void*) override { return false; }
  bool LoadRecordWithLock(void*) override { return false; }
  OSErr WriteRecord(const void*) override { return 0; }
  OSErr WriteRecordWithMask(const void*, std::int16_t) override { return 0; }
  OSErr AddNewRecord(const void*) override { return 0; }
  bool LoadBySequenceNumber(std::uint32_t, CSelection*, CRecord*) override { return false; }
  bool LoadRecordByField(const void*, CSubFile*, std::int16_t, std::int16_t, CRecord*) override { return false; }
  std::int32_t SearchWithExpression(CSelection*, const char*, std::int32_t, std::int32_t) override { return 0; }
  std::int32_t SumExpression(const char*, std::int32_t, std::int32_t, std::int32_t, std::string*, CSet*) override {
    return 0;
  }
  CSet* CopyRecordSet() override { return nullptr; }
  CSet* RecordSet() override { return nullptr; }
};

// The number a pseudo selection's count expression gives: installed by the expression
// language; the default reads a plain decimal number. False when the text is not one.
using CountExpressionProc = bool (*)(const char* text, double* value);
// Installs the evaluator and returns the previous one (null: the default).
CountExpressionProc InstallCountExpression(CountExpressionProc proc);

// The record files that local selections open by table number: the open database's tables,
// installed by whoever opens it (tests install their own). Main thread.
void InstallLocalRecordFiles(std::vector<CLFile*> files);
// The installed record file of a table; null outside the set.
CLFile* LocalRecordFile(std::int16_t table);
// One more than the highest table number with an installed file (0 when none).
std::int16_t LocalRecordFileCount();

// Installs a set of record files for a scope and puts the previous set back.
class StLocalRecordFiles {
 public:
  explicit StLocalRecordFiles(std::vector<CLFile*> files);
  ~StLocalRecordFiles();
  StLocalRecordFiles(const StLocalRecordFiles&) = delete;
  StLocalRecordFiles& operator=(const StLocalRecordFiles&) = delete;

 private:
  std::vector<CLFile*> mSaved;
};

// Makes a selection over a table; installed by the selection engine at start-up.
using SelectionFactory = CSelection* (*)(std::int16_t table);
// Installs the factory NewSelection calls and returns the previous one.
SelectionFactory InstallSelectionFactory(SelectionFactory factory);

// A new selection over the table, owned by the caller, made by the installed engine. No
// engine, or a table the engine cannot open, is a fatal failure.
CSelection* NewSelection(std::int16_t table);

// The display text of a field (not a header field) of record data without its header:
// a text field's own Str255 (the first chunk of a long text, cut at a whole UTF-8
// sequence), any other field by its type. Returns text.
StringPtr RecordFieldDisplayText(const FieldDescriptor& field, const void* recordData, StringPtr text);
// A text field's display text where it lies in record data without its header.
std::string_view StoredTextOf(const FieldDescriptor& field, const void* recordData);

// Record wire text: the 16-byte header as lower-case hexadecimal, then the record: without
// a table the first `length` bytes of recordData; with one the packed record (a 16-byte
// packed header: u16 0x4440, u16 total length, u32 slot, sequence number, modified time,
// little-endian; then the packed field text). Appended to out.
void EncodeRecordText(const void* recordData, std::int32_t length, const RecordHeader& header, std::string& out,
                      const TableDescriptor* table);
// The reverse: the first 32 digits give the header; with recordData the packed record that
// follows fills it (length bytes of record data). False for a malformed or damaged text
// (the header and record data are then unspecified).
bool DecodeRecordText(std::string_view text, void* recordData, std::int32_t length, RecordHeader& header,
                      const TableDescriptor* table);
