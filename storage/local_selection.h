// CSelection: a set of records of one table with a cursor, through which sub-record lists
// and the string space read and write records, the same way on a local document and on a
// server document. CFilesystemSelection is the local engine over the open database's record
// files (CLFile) and their keys (CKey); the server proxy derives from CSelection too.
#pragma once

#include <cstdint>
#include <vector>

#include <string>

#include "foundation/object.h"
#include "foundation/types.h"

class CLFile;
class CSubFile;
struct FieldDescriptor;
struct TableDescriptor;

// Conjunctions and relations of CSelection::Search.
constexpr std::int16_t kSearchNew = 0;     // make a new selection
constexpr std::int16_t kSearchNarrow = 1;  // keep only the matching members
constexpr std::int16_t kRelationEqual = 258;

// Search refused: a relation, conjunction or field that the engine cannot search.
constexpr OSErr kSearchRefusedErr = -50;

// The interface of every selection. Owned by whoever made it (NewSelection's caller). Used
// by one thread at a time; the record file under a local selection is shared by every
// selection of its table, so each operation positions it before use.
class CSelection : public CObject {
 public:
  // Selects the records whose field stands in the relation to the value. A numeric field's
  // value is passed as the number itself (read at the field's width); a text, money or
  // binary field's value as a pointer to its stored form. Conjunction 0 makes a new
  // selection, 1 narrows the current one. The cursor goes to the first record. 0 or an
  // error (nothing selected then).
  virtual OSErr Search(std::int16_t conjunction, std::int16_t field, std::int16_t relation, std::intptr_t value) = 0;
  virtual void GoToFirst() = 0;
  virtual void NextRecord() = 0;
  // True when the cursor has run past the last record.
  virtual bool EndSelection() = 0;
  // Record data: the record image without its 16-byte header, RecordLength() - 16 bytes.
  virtual OSErr LoadRecord(void* recordData) = 0;
  // Rewrites the cursor's record: every field but the maintained ones (write mode 1).
  virtual OSErr WriteRecord(const void* recordData) = 0;
  // Adds a record; it becomes the cursor's record.
  virtual OSErr AddNewRecord(const void* recordData) = 0;
  // Deletes every selected record; the selection is empty afterwards.
  virtual OSErr DeleteSelection() = 0;
  // True when the selected records may be written (the local engine always grants it).
  virtual bool LockSelection() = 0;
  virtual void UnlockSelection() = 0;
  virtual void Clear() = 0;
  virtual bool IsRemote() const = 0;
  // The cursor's record's SequenceNumber; without one the table's last issued number + 1.
  virtual std::uint32_t CurrentSequenceNumber() = 0;
  // Zeros, with blanks in the four- and two-character code fields from field 4 on.
  virtual void ClearRecordBuffer(void* recordData) = 0;
  // Sub-record `index` (from 0) of the owner in that table when the server proxy already
  // holds it, with the total count in *count (0 when there are none). False otherwise.
  virtual bool FetchReadAheadSubRecord(std::int16_t table, std::uint32_t owner, std::int32_t index,
                                       void* recordData, std::int32_t length, std::int32_t* count) = 0;
  // The server proxy sends the whole list of sub-records of a parent in one request.
  virtual void SendSubRecords(CSubFile* list, std::uint32_t parentSeq) = 0;
  // The server proxy puts its cursor on the owner and asks for its sub-records.
  virtual void RequestSubRecords(std::uint32_t owner) = 0;

  // ---- What record objects call ----
  // Field arguments are field numbers of the bound table; record data excludes the header,
  // and header fields (0-3) are always taken from the stored current record. A field
  // number outside the table is a broken invariant.
  //
  // The server proxy's read-ahead count for the next loads; the previous count (the local
  // engine has none and answers 0).
  virtual std::int32_t SetReadAhead(std::int32_t count) = 0;
  // The number of selected records.
  virtual std::int32_t Count() const = 0;
  // The Slot of the cursor's record, 0 when there is none.
  virtual std::uint32_t CurrentSlot() = 0;
  // Puts the cursor on a position (from 0) and loads that record; false when there is no
  // record there or it cannot be read.
  virtual bool LoadRecordAt(std::int32_t position, void* recordData) = 0;
  // Loads the cursor's record for editing; false when another user holds its lock (the
  // local engine has one user: LoadRecord, then true).
  virtual bool LoadRecordWithLock(void* recordData) = 0;
  // Writes the cursor's record in a CLFile write mode: 0 only the maintained fields, 1
  // every other field, 2 all record data (3 adds a new record).
  virtual OSErr WriteRecordWithMask(const void* recordData, std::int16_t mode) = 0;
  // Deletes the cursor's record and drops it from the selection (the cursor then stands on
  // the record that followed).
  virtual OSErr DeleteRecord() = 0;
  // The display text of a field of the record data (header fields: wire text). Returns text.
  virtual StringPtr GetFieldText(const void* recordData, std::int16_t field, StringPtr text) = 0;
  // Parses display text into a field of the record data (the codec's schm_scan); whether
  // the text was well formed.
  virtual bool FieldToText(void* recordData, std::int16_t field, ConstStr255Param text) = 0;
  // Copies a field's stored bytes out of the record data, at most maximum of them.
  virtual void GetFieldValue(const void* recordData, std::int16_t field, void* bytes, std::int32_t maximum) = 0;
  // Copies stored bytes into a field of the record data, at most the field's length and
  // at most maximum.
  virtual void FieldFromText(void* recordData, std::int16_t field, const void* bytes, std::int32_t maximum) = 0;
  // The field's bytes as stored for the cursor's record, at most maximum and at most the
  // field's length; zeros when there is no current record.
  virtual void GetFieldBytes(std::int16_t field, void* bytes, std::int32_t maximum) = 0;

  std::int16_t TableNumber() const { return tableNumber; }
  // The bound table's descriptor.
  const TableDescriptor* Table() const { return table; }
  // The record image's length, header included.
  std::int16_t RecordLength() const { return recordLength; }

  // Set by a server proxy's search: records it loads come without their sub-records. The
  // string space clears it before it looks for read-ahead pieces.
  bool noReadAheadSubRecords = false;

 protected:
  std::int16_t tableNumber = 0;
  std::int16_t recordLength = 0;
  const TableDescriptor* table = nullptr;
};

// The local engine's selection: the members are record addresses in ascending Slot order.
// Searches go through the field's key.
class CFilesystemSelection : public CSelection {
 public:
  explicit CFilesystemSelection(CLFile* file);
  CObject* Clone() override;

  OSErr Search(std::int16_t conjunction, std::int16_t field, std::int16_t relation, std::intptr_t value) override;
  void GoToFirst() override;
  void NextRecord() override;
  bool EndSelection() override;
  OSErr LoadRecord(void* recordData) override;
  OSErr WriteRecord(const void* recordData) override;
  OSErr AddNewRecord(const void* recordData) override;
  OSErr DeleteSelection() override;
  bool LockSelection() override { return true; }
  void UnlockSelection() override {}
  void Clear() override;
  bool IsRemote() const override { return false; }
  std::uint32_t CurrentSequenceNumber() override;
  void ClearRecordBuffer(void* recordData) override;
  bool FetchReadAheadSubRecord(std::int16_t, std::uint32_t, std::int32_t, void*, std::int32_t,
                               std::int32_t* count) override;
  void SendSubRecords(CSubFile*, std::uint32_t) override {}
  void RequestSubRecords(std::uint32_t) override {}

  std::int32_t SetReadAhead(std::int32_t) override { return 0; }
  std::int32_t Count() const override { return std::int32_t(members.size()); }
  std::uint32_t CurrentSlot() override;
  bool LoadRecordAt(std::int32_t position, void* recordData) override;
  bool LoadRecordWithLock(void* recordData) override { return LoadRecord(recordData) == noErr; }
  OSErr WriteRecordWithMask(const void* recordData, std::int16_t mode) override;
  OSErr DeleteRecord() override;
  StringPtr GetFieldText(const void* recordData, std::int16_t field, StringPtr text) override;
  bool FieldToText(void* recordData, std::int16_t field, ConstStr255Param text) override;
  void GetFieldValue(const void* recordData, std::int16_t field, void* bytes, std::int32_t maximum) override;
  void FieldFromText(void* recordData, std::int16_t field, const void* bytes, std::int32_t maximum) override;
  void GetFieldBytes(std::int16_t field, void* bytes, std::int32_t maximum) override;

  // The cursor's stored record as full-text search text (CLFile::ReadFullText); empty
  // without a current record.
  std::string ReadFullText();

 private:
  struct Member {
    std::uint32_t slot;           // the record's Slot value
    std::uint32_t recordAddress;  // its address in the record file
  };
  // The members whose indexed field equals the stored value, in ascending Slot order.
  std::vector<Member> KeyMatches(std::int16_t field, const unsigned char* value);
  // Puts the record file on the cursor's record; false when the cursor is on none.
  bool PositionFile();
  // The descriptor of a field of the table; a broken invariant outside it.
  const FieldDescriptor& FieldDef(std::int16_t field) const;
  // The header field (0-3) of the stored current record; 0 without one.
  std::uint32_t HeaderValue(std::int16_t field);

  CLFile* file;  // the open database's, not owned
  std::vector<Member> members;
  std::size_t cursor = 0;
};

// The record files that local selections open by table number: the open database's tables,
// installed by whoever opens it (tests install their own). Main thread.
void InstallLocalRecordFiles(std::vector<CLFile*> files);
// The installed record file of a table; null outside the set.
CLFile* LocalRecordFile(std::int16_t table);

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

// A new selection over the table, owned by the caller: the local engine over the installed
// record file. A table without one is the fatal failure "NewSelection: no table %d".
CSelection* NewSelection(std::int16_t table);
