// CFilesystemSelection: the local selection engine over the open database's record files
// (CLFile) and their keys (CKey). It keeps the selected records as a set of slot numbers,
// orders them by a key or by an order table of record addresses, and resolves positions to
// records on demand. NewSelection makes these once InstallSelectionEngine has run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/selection.h"
#include "selection/key_entries.h"

class CKey;

// The local engine. Several selections of one table share its record file, its current
// record and its keys; each keeps its own resolved position and re-resolves after another
// has moved the file, and catches up with records added or deleted elsewhere (Synchronise)
// before it moves, reads or writes.
class CFilesystemSelection : public CSelection {
 public:
  // ---- Searching (local_search.cpp) and sorting (local_sort.cpp) ----
  // Field searches compare one field with a value under a relation (256 < to 263 has
  // bits) and combine the matches with the selection by a conjunction (0 replace, 1 keep,
  // 2 add, 3 remove; 0x200 asks for a wildcard scan). An indexed field is searched along
  // its key, any other by a scan of key 0. A field specifier with bit 31 set names field
  // (bits 0-15) of a sub-table (bits 16-30) of this table: the parents of the matching
  // sub-records are selected. Arguments a script may pass wrongly (an unknown relation or
  // conjunction, a float field, more than ten sort levels, a direction other than 999 or
  // 1000, a field outside its table) are refused with an "[ERROR] " log line and
  // kSearchRefusedErr; the selection is then left as it was.

  // A numeric value comes by value in `value`, read at the field's width (32 bits for long,
  // date, date-time and four-character codes, 16 for short, two-character codes and
  // booleans, the double's bits for a double, 8 for character and byte); text, money and
  // binary values come as pointers to their stored form. value2 is read only for relation
  // 262 (between). 0 or the refusal.
  OSErr Search(std::int16_t conjunction, std::int32_t field, std::int16_t relation, std::intptr_t value,
               std::intptr_t value2) override;
  // As Search with both values as pointers to their stored form.
  OSErr SearchField(std::int16_t conjunction, std::int32_t field, std::int16_t relation, const void* value,
                    const void* value2) override;
  // Keeps the selected records, in their order, for which the predicate holds, or with the
  // text "*deletable" those whose record object allows deletion (CRecord::CanDelete), or
  // those for which the expression text is true (a bad expression: logged, unchanged).
  void SearchGeneral(class CRecord* record, bool (*predicate)(class CRecord& record), const char* text) override;
  // ---- Joins and expression searches (local_join.cpp, expression_search.cpp) ----
  // Adds to this selection (table D) the records related to the source's records (table
  // T): the fixed rules of the join table for known pairs, otherwise an equality search of
  // destination field fd for each source record's field fs (adjusted by AdjustJoinValue).
  // An unknown pair without fields (-1) is logged and refused (kSearchRefusedErr); the
  // destination is cleared first when clearFirst is set, refusal or not.
  OSErr Join(CSelection* source, bool clearFirst, std::int16_t sourceField, std::int16_t destinationField) override;
  // Walks the source from record `first`, evaluating the expression per record, and adds
  // the matching records (or, for a parent destination over its sub-table: Transaction
  // over Detail, Name over Memo, Product over Build, the parents) to this selection.
  // "#fulltext1 pattern" matches each record's full text (with its sticky notes, and a
  // line's transaction); "#fulltext2:pattern" the full texts of each record's sub-records.
  // Answers -1 when the walk reached the end, -2 for an expression that does not
  // evaluate, else the index to continue from once timeLimit ms (0: none) passed.
  std::int32_t SearchWithExpression(CSelection* source, const char* text, std::int32_t first,
                                    std::int32_t timeLimit) override;
  // Sums ("+" first), lists ("#": every item an expression; plain: fields by name or
  // "@number") or lists by slot ("?": the slots follow the first line break, one per
  // record, each ended by a tab) up to 30 items separated by tabs or line feeds over the
  // records first to last (downwards when last < first), one output line per record (sums:
  // one line of "%lf" totals at the end). A mask selects by bit k the k-th record of the
  // range, and each listed line then begins with its record index and a tab. Answers the
  // records processed, or -1 when a record of the range does not load.
  std::int32_t SumExpression(const char* text, std::int32_t first, std::int32_t last, std::int32_t timeLimit,
                             std::string* output, CSet* mask) override;
  // SearchGeneral's expression form.
  void KeepExpressionMatches(const char* text);
  // Selects one more slot (nothing when selected already); with an order table the record
  // address goes at its end.
  void AppendSlot(std::int32_t slot, std::uint32_t recordAddress);
  // AppendSlot of each slot with its address, in order, the selection brought up to date
  // once for all of them.
  void AppendSlots(const std::vector<std::int32_t>& slots, const std::vector<std::uint32_t>& addresses);

  // Records of the whole table whose key keyNumber equals the stored value.
  std::int32_t CountKeyMatches(std::int16_t keyNumber, const void* value) override;
  // Field `field` of the last (FetchFieldByKeyNext: the first) record whose key equals the
  // value, copied into destination (at most length bytes, at most the field's length).
  // False when no record has that key value. Members, order and cursor are untouched; the
  // table file's current record moves.
  bool FetchFieldByKey(std::int16_t keyNumber, const void* value, std::int16_t field, void* destination,
                       std::int32_t length) override;
  bool FetchFieldByKeyNext(std::int16_t keyNumber, const void* value, std::int16_t field, void* destination,
                           std::int32_t length) override;
  // Scans every record of this table (key 0) and updates target: a matching record's slot
  // is selected, a failing one removed (restrict: only records already in target are
  // examined). When this table is a sub-table of callerFile's table, a match selects its
  // parents' slots in target instead. pattern switches text comparisons to wildcards.
  virtual void FldSearch(std::int16_t field, const void* value, const void* value2, class CSet* target,
                         std::int16_t relation, bool restrict, CLFile* callerFile, bool pattern);

  // Follows key keyNumber in a direction (999 ascending, 1000 descending) without an order
  // table; the cursor goes to the first record. Answers the cursor. A one-level field sort
  // on an indexed field does the same; other field sorts build an order table (records
  // equal at every level end in no defined order).
  std::int32_t SortByKey(std::int16_t keyNumber, std::uint32_t direction) override;
  // Up to ten levels, each passed as an int field number (negative: a field of the parent
  // table) followed by an unsigned direction.
  OSErr SortByField(std::int16_t levelCount, ...) override;
  OSErr VSortByField(std::int16_t levelCount, const std::int16_t* fields, const std::uint32_t* directions) override;
  // Sorts by a value per record, valueFunction(record, value place); the descriptor gives
  // the value's type and width. The walk stops after 5000 ms. An expression text without
  // a function cannot be evaluated by the engine yet: logged, key 0 order.
  OSErr CalculatedSort(class CRecord* record, void (*valueFunction)(class CRecord& record, void* value),
                       const struct FieldDescriptor* valueDescriptor, std::uint32_t direction,
                       const char* text) override;

  // A record image as searches and sorts hold it (header, then the record data). Makes
  // the record at the address current and brings field `field` into the image (the whole
  // record for a fixed-slot table or when whole is set, otherwise that field alone
  // unpacked), with the header words; false when the record cannot be read.
  static bool ReadRecordImage(CLFile* file, std::uint32_t recordAddress, std::int16_t field, bool whole,
                              std::vector<unsigned char>& image);
  // As ReadRecordImage (not whole) from a packed record found by a CPackedRecordReader;
  // the table file's current record does not move.
  static bool DecodeRecordImage(const CLFile* file, const unsigned char* packed, std::int16_t field,
                                std::vector<unsigned char>& image);


 private:
  // The search of an indexed field along its key, and the scan of any field.
  OSErr KeySearchDispatch(std::int16_t conjunction, std::int32_t field, std::int16_t relation, const void* value,
                          const void* value2);
  OSErr ScanSearchDispatch(std::int16_t conjunction, std::int32_t field, std::int16_t relation, const void* value,
                           const void* value2, bool pattern);
  // Selects into target the entries of key keyNumber (of this table) standing in the
  // relation to the value, or their parents in parentFile's table when parentFile is given.
  void KeySearch(std::int16_t keyNumber, const void* value, class CSet* target, std::int16_t relation,
                 CLFile* parentFile);
  // Empties target and selects the entries between the two values (either order).
  void KeyRangeSearch(std::int16_t keyNumber, const void* value, const void* value2, class CSet* target,
                      CLFile* parentFile);


 public:

  // Binds the selection to an open table file (OpenOnTable's work for a known file).
  explicit CFilesystemSelection(CLFile* file);
  CFilesystemSelection(const CFilesystemSelection& other);
  CFilesystemSelection& operator=(const CFilesystemSelection&) = delete;
  ~CFilesystemSelection() override;
  // A selection of the table in the installed record files (LocalRecordFile); null when
  // the table has no file there.
  static CFilesystemSelection* OpenOnTable(std::int16_t table);

  CObject* Clone() override;
  void Clear() override;
  std::int32_t SelectAll() override;
  const std::vector<std::uint32_t>* Tabularise() override;
  using CSelection::Search;
  void Constrict(bool on) override;

  OSErr DeleteRecord() override;
  OSErr DeleteSelection() override;
  bool TryDeleteRecord() override;
  bool TryDeleteSelection() override;
  void RemoveRecordBySlot(std::int32_t slot) override;
  void RemoveCurrentRecordFromSelection() override;
  void AddRecordBySlot(std::int32_t slot) override;
  void UseSelection(CSelection* other, bool disposeOther) override;
  void IntersectWith(CSelection* other) override;
  void UnionWith(CSelection* other) override;
  void Subtract(CSelection* other) override;
  bool IsSelected(std::int32_t slot) override;
  void SetSelected(std::int32_t slot, bool on) override;
  void KeepPositions(const CSet& positions) override;

  void NextRecord() override;
  void PreviousRecord() override;
  std::int32_t GoToFirst() override;
  std::int32_t GoToLast() override;
  void DeleteSubRecords(std::uint32_t parentSequence) override;
  std::uint32_t CurrentSequenceNumber() override;
  std::uint32_t CurrentModifiedTime() override;
  std::int32_t TableRecordCount() override;
  std::int32_t SlotCount() override;

  StringPtr GetFieldText(const void* recordData, std::int16_t field, StringPtr text) override;
  bool FieldFromText(void* recordData, std::int16_t field, ConstStr255Param text) override;
  using CSelection::FieldFromText;
  void GetFieldValue(const void* recordData, std::int16_t field, void* bytes, std::int32_t length) override;
  void SetFieldValue(void* recordData, std::int16_t field, const void* bytes, std::int32_t length) override;
  void GetFieldBytes(std::int16_t field, void* bytes, std::int32_t length) override;
  std::uint32_t CurrentSlot() override;
  std::uint32_t NextSequenceNumber() override;
  std::int32_t SlotAtIndex(std::int32_t k) override;
  std::int32_t IndexOfSlot(std::int32_t slot) override;

  OSErr LoadRecord(void* recordData) override;
  bool LoadRecordAt(std::int32_t position, void* recordData) override;
  bool LoadFieldsAt(std::int32_t position, void* recordData, std::span<const std::int16_t> fields) override;
  std::span<const std::uint8_t> StoredRecordAt(std::int32_t position) override;
  bool LoadRecordWithLock(void* recordData) override;
  OSErr WriteRecord(const void* recordData) override;
  OSErr WriteRecordWithMask(const void* recordData, std::int16_t mode) override;
  OSErr AddNewRecord(const void* recordData) override;
  // Known where the link key's greatest value (read from its last entry once, then kept
  // while only NoteLinkedWritten's writes change the table) is below parent; only for a
  // 32-bit whole-number link field, and not with BV_STORAGE_FAST_PATHS=0.
  bool SelectNoneLinkedTo(std::int16_t field, std::int32_t parent) override;
  void NoteLinkedWritten(std::int16_t field, std::int32_t parent) override;
  bool LoadBySequenceNumber(std::uint32_t sequence, CSelection* subRecords, CRecord* record) override;
  bool LoadRecordByField(const void* value, CSubFile* list, std::int16_t listField, std::int16_t field,
                         CRecord* record) override;
  CSet* CopyRecordSet() override;
  CSet* RecordSet() override { return recordSet; }

  // The current record as full-text search text (CLFile::ReadFullText); empty without a
  // current record.
  bool ReadFullText(std::string& text) override;
  CLFile* File() const { return file; }
  std::int16_t KeyNumber() const { return keyNumber; }
  // Lists the members' places along the key once, while they are many of the table's
  // records (with the search fast paths on): resolving a position then reads the list.
  void WalkInOrder() override;
  bool ShowsStoredText() const override { return true; }
  bool ScansFieldText() const override { return true; }
  // The order table (record addresses in order), null when the key gives the order.
  const std::vector<std::uint32_t>* OrderTable() const { return orderTable.get(); }

 protected:
  // ---- State and its upkeep, shared with the search and sort units ----
  // Catches up with records added or deleted through other selections of the table.
  void Synchronise();
  // Makes the record at the cursor current in the table file: its slot, or -1 (logged,
  // resolved position -99, resolveFailed set; the cursor stays, so that a walk goes on).
  std::int32_t ResolveAddress();
  // The record addresses of the members in the order of the key followed (ascending),
  // read in one walk of the key.
  std::vector<std::uint32_t> AddressesAlongKey();
  // Follows key keyNumber with no order table, resolved position unset.
  void FollowKey(std::int16_t number);
  void DiscardOrderTable();
  // count from the record set.
  void CountFromSet();
  // The record address of a slot through key 0; 0 when no live record has it.
  std::uint32_t AddressOfSlot(std::int32_t slot);
  // A new empty set of the table's slot capacity, owned by the caller.
  CSet* NewSlotSet();
  // The constriction applied to a set of found slots (nothing without one).
  void ApplyConstriction(CSet& slots);
  // The current table file change count is now known (slots: SlotCount, just read).
  void MarkSynchronised();
  void MarkSynchronised(std::int32_t slots);
  // Forgets the resolved position (the table file has moved or the members changed).
  void ForgetResolution();
  // AddRecordBySlot once the set's capacity covers every slot of the table. A record just
  // added comes with its address (0: looked up by its slot), and the key is put on it where
  // its insert placed its entry, when it still lies there (CKey::SeekInserted). The sole
  // member of a selection is instead listed as a walk of one entry (with the search fast
  // paths on): resolving it reads its address, and the shared key is not moved.
  void AddSlotWithinCapacity(std::int32_t slot, std::uint32_t addedAddress = 0);
  void SeekAddedRecord(std::int32_t slot, std::uint32_t address);

  CLFile* file;                 // the open database's, not owned
  std::int16_t keyNumber = 0;   // the key followed without an order table
  CKey* key = nullptr;          // that key
  CSet* recordSet = nullptr;    // owned: slots of the selected records
  CSet* constriction = nullptr; // owned or null: the only slots that may be selected
  std::unique_ptr<std::vector<std::uint32_t>> orderTable;  // record addresses, or null
  std::int32_t resolvedPosition = kNoCursor;
  // Where the key walk stood for the resolved position: the entry's key bytes and record
  // address (address 0: unknown). Re-sought, since the key's cursor is shared.
  std::vector<unsigned char> keyCursorValue;
  std::uint32_t keyCursorAddress = 0;
  // The record image an added record is read into to put the key on it, kept for the next.
  std::vector<unsigned char> addedImage;
  // The table file's change count, record count and slot count when last caught up.
  std::int32_t synchronisedChanges = 0;
  std::uint32_t synchronisedRecords = 0;
  std::int32_t synchronisedSlots = 0;
  bool resolveFailed = false;
  bool quietRead = false;
  // The members along the key from WalkInOrder or the sole member just added (empty: none
  // listed), or the walk by slot (key 0, every member live: the set read in turn, from the
  // member last read at its position), and the file's change count then. Forgetting the
  // resolution drops them.
  std::vector<KeyEntry> walkEntries;
  bool walkBySlot = false;
  std::int32_t walkCount = 0;
  std::int32_t walkPosition = kNoCursor;
  std::int32_t walkSlot = -1;
  std::int32_t walkChanges = 0;

 private:
  // What SelectNoneLinkedTo learnt of link field `field`'s key: no entry holds a value
  // above `greatest` (none at all when empty), true while the table file's change count is
  // `changes` and the key's root `root`. armed: SelectNoneLinkedTo just asked under it, so
  // NoteLinkedWritten may take its writes in.
  struct SLinkBound {
    std::int16_t field = -1;
    bool empty = false;
    bool armed = false;
    unsigned char greatest[4] = {};
    std::int32_t changes = 0;
    std::uint32_t root = 0;
  };
  SLinkBound linkBound;
  // The key's root (0 without a header), and whether linkBound holds for field now.
  static std::uint32_t KeyRoot(const CKey& key);
  bool LinkBoundHolds(std::int16_t field, const CKey& key) const;

  // Steps of ResolveAddress.
  std::int32_t ResolveFromOrderTable();
  // The rest of ResolveAddress: the key walked from its nearest known place to the cursor.
  [[gnu::noinline]] std::int32_t ResolveAlongKey();
  // The member at the cursor from WalkInOrder's walk while it holds (the file unchanged
  // since; the list: a place for every member, that member still selected; the walk by
  // slot: as many members); false when it does not.
  bool WalkEntry(KeyEntry& entry);
  // The walk by slot's step to position when position follows the member read last: the
  // set's next member after that one's slot, which becomes the one read last; -1 (nothing
  // read) when position does not follow or no member does.
  std::int32_t ReadOnBySlot(std::int32_t position);
  // StoredRecordAt of a position the walk by slot does not read on to: the position
  // resolved; out of line, so that the walk's step keeps a frame of its own size.
  [[gnu::noinline]] std::span<const std::uint8_t> StoredRecordResolved(std::int32_t position);
  std::int32_t ResolveFailure(const char* message);
  // Puts the key cursor on the remembered entry; false when it is gone.
  bool SeekRememberedEntry();
  // Remembers the key cursor's entry for the resolved position.
  void RememberKeyCursor();
  // LoadRecord, of the given fields only when fields is given.
  OSErr LoadFields(void* recordData, const std::span<const std::int16_t>* fields);
  // LoadRecordAt, of the given fields only when fields is given.
  bool LoadAt(std::int32_t position, void* recordData, const std::span<const std::int16_t>* fields);
  // Makes the record at the address current and reads it; whether it is live.
  bool MakeCurrent(std::uint32_t recordAddress);
  // A write's common path: resolve (a broken invariant when it fails) and store.
  OSErr WriteResolved(const void* recordData, std::int16_t mode, const char* function, const char* resolveMessage);
  // Deletes the current file record with its sub-records; whether it was deleted.
  bool DeleteCurrentFileRecord();
  // The header field (0-3) of the current record; 0 without one.
  std::uint32_t HeaderValue(std::int16_t field);
  // The descriptor of a field of the table; null (logged) outside it.
  const FieldDescriptor* FieldDef(std::int16_t field, const char* operation) const;
  // The other selection as a local one over the same table; null (logged) otherwise.
  CFilesystemSelection* SameTableLocal(CSelection* other, const char* operation);
  // Combines the record set with the other's by a set operation, within the constriction.
  void CombineWith(CSelection* other, void (CSet::*operation)(CSet&), const char* name);
};
