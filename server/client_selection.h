// CClientSelection: the selection of a server document. The server holds the record set,
// order and cursor under a server id; the proxy sends each operation that needs them as
// one numbered request ("id" first, "ra_next" last) and mirrors the count, cursor,
// direction and the current record's header. Field searches wait in a queue and go with
// the next request (one op 54 for several); records the server sends ahead are kept in a
// read-ahead cache of 300 entries; key counts and fields fetched by key are remembered.
// Proxies live on the main thread only; they are pooled per table (client_selection_pool.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/selection.h"
#include "storage/record_file.h"

class ServerOperation;

// A lock request another user's lock refused names that user for the locked-record
// alerts (SetLockHolder, platform/ui_port.h).

class CClientSelection : public CSelection {
 public:
  CClientSelection();
  ~CClientSelection() override;

  // Opens a server selection on the table (op 1).
  void OpenOnTable(std::int16_t table);
  // Binds the proxy to a selection the server already opened; no request.
  void AttachServerSelection(std::int16_t table, std::uint32_t serverId);

  // Gives the proxy back to its pool (or destroys it for good while the pool is
  // releasing everything).
  void Dispose() override;
  CObject* Clone() override;
  void DeletingDestroy() override { Dispose(); }

  bool LockSelection() override;
  void UnlockSelection() override;
  void Clear() override;
  std::int32_t SelectAll() override;
  const std::vector<std::uint32_t>* Tabularise() override;
  std::int32_t SetReadAheadMode(std::int32_t mode) override;
  bool IsServerSelection() const override { return true; }
  bool IsRemote() const override { return true; }

  OSErr Search(std::int16_t conjunction, std::int32_t field, std::int16_t relation, std::intptr_t value,
               std::intptr_t value2) override;
  using CSelection::Search;
  void SearchGeneral(CRecord* record, bool (*predicate)(CRecord& record), const char* text) override;
  OSErr SearchField(std::int16_t conjunction, std::int32_t field, std::int16_t relation, const void* value,
                    const void* value2) override;
  std::int32_t SortByKey(std::int16_t keyNumber, std::uint32_t direction) override;
  OSErr SortByField(std::int16_t levelCount, ...) override;
  OSErr VSortByField(std::int16_t levelCount, const std::int16_t* fields, const std::uint32_t* directions) override;
  OSErr CalculatedSort(CRecord* record, void (*valueFunction)(CRecord& record, void* value),
                       const FieldDescriptor* valueDescriptor, std::uint32_t direction, const char* text) override;
  void Constrict(bool on) override;
  std::int32_t CountKeyMatches(std::int16_t keyNumber, const void* value) override;
  bool FetchFieldByKey(std::int16_t keyNumber, const void* value, std::int16_t field, void* destination,
                       std::int32_t length) override;
  bool FetchFieldByKeyNext(std::int16_t keyNumber, const void* value, std::int16_t field, void* destination,
                           std::int32_t length) override;
  OSErr Join(CSelection* source, bool clearFirst, std::int16_t sourceField, std::int16_t destinationField) override;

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
  void WriteSubRecords(CSubFile* list, std::uint32_t parentSequence) override;
  void SendSubRecords(CSubFile* list, std::uint32_t parentSequence) override { WriteSubRecords(list, parentSequence); }
  void AllowWriteRefusal() override { mWriteRefusalAllowed = true; }
  std::int32_t Count() const override;
  bool IsRecordCached() override { return mLoaded; }
  std::uint32_t CurrentSequenceNumber() override;
  std::uint32_t CurrentModifiedTime() override;
  std::int32_t TableRecordCount() override;
  std::int32_t SlotCount() override;

  StringPtr GetFieldText(const void* recordData, std::int16_t field, StringPtr text) override;
  StringPtr GetFieldWireText(const void* recordData, std::int16_t field, StringPtr text) override;
  bool FieldFromText(void* recordData, std::int16_t field, ConstStr255Param text) override;
  using CSelection::FieldFromText;
  void GetFieldValue(const void* recordData, std::int16_t field, void* bytes, std::int32_t length) override;
  void SetFieldValue(void* recordData, std::int16_t field, const void* bytes, std::int32_t length) override;
  void GetFieldBytes(std::int16_t field, void* bytes, std::int32_t length) override;
  void SetName(ConstStr255Param name) override;
  std::uint32_t CurrentSlot() override;
  std::uint32_t NextSequenceNumber() override;
  void SetCursor(std::int32_t position) override;
  std::int32_t SlotAtIndex(std::int32_t k) override;
  std::int32_t IndexOfSlot(std::int32_t slot) override;

  OSErr LoadRecord(void* recordData) override;
  bool LoadRecordAt(std::int32_t position, void* recordData) override;
  void UnlockCurrentRecord() override;
  bool LoadRecordWithLock(void* recordData) override;
  OSErr WriteRecord(const void* recordData) override;
  OSErr WriteRecordWithMask(const void* recordData, std::int16_t mode) override;
  OSErr AddNewRecord(const void* recordData) override;
  bool GetCachedSubRecord(std::int16_t, std::uint32_t, std::int32_t, void*, std::int32_t, std::int32_t*) override {
    return false;
  }
  bool LoadBySequenceNumber(std::uint32_t sequence, CSelection* subRecords, CRecord* record) override;
  bool LoadRecordByField(const void* value, CSubFile* list, std::int16_t listField, std::int16_t field,
                         CRecord* record) override;
  void CopyNamedSelection(ConstStr255Param name) override;
  std::int32_t SearchWithExpression(CSelection* source, const char* text, std::int32_t first,
                                    std::int32_t timeLimit) override;
  std::int32_t SumExpression(const char* text, std::int32_t first, std::int32_t last, std::int32_t timeLimit,
                             std::string* output, CSet* mask) override;
  CSet* CopyRecordSet() override;
  std::uint32_t ServerId() override { return mServerId; }
  std::uint32_t ServerIdForRequest() override {
    ClearOpQueue(true);
    return mServerId;
  }
  void AdoptServerCount(std::int32_t serverCount) override;
  CSet* RecordSet() override { return nullptr; }

  // ---- The proxy's own ----
  // Sends the queued searches (send) or drops them.
  void ClearOpQueue(bool send);
  // Empties the read-ahead cache (nothing while it is frozen).
  void ClearReadAhead();
  // Drops the key-count and fetch caches.
  void DropKeyCaches();
  std::int32_t QueuedSearches() const { return std::int32_t(mQueue.size()); }
  std::int32_t PendingSteps() const { return std::int32_t(mPendingSteps); }
  std::int32_t RequestCount() const { return mRequestCount; }
  bool IsConstricted() const { return mConstricted; }
  void ForgetServerId() { mServerId = 0; }
  // A proxy still in use when its document's pools were released: its server selection
  // went with them, so when given back it is destroyed, never pooled again.
  void Retire() {
    mServerId = 0;
    mRetired = true;
  }
  bool IsRetired() const { return mRetired; }
  // The count as last mirrored, without sending the queue.
  std::int32_t MirroredCount() const { return count; }

 private:
  struct QueuedSearch {
    std::int16_t conjunction;
    std::int32_t fieldSpec;
    std::int16_t relation;
    std::string value1;  // hexadecimal wire text
    std::string value2;  // empty: none
    bool hasValue2;
  };
  struct ReadAheadEntry {
    std::int32_t key = 0;
    std::int16_t table = 0;
    std::vector<unsigned char> image;  // the record without its header
    RecordHeader header;
    std::uint32_t stamp = 0;
  };

  // Adds "id" and the operation's parameters; sends the queue, adds "ra_next", sends.
  void Send(ServerOperation& op, bool sendQueue = true);
  void ResetCursor();
  // A request with at most one number parameter; the named reply value.
  std::int32_t Ask(std::int32_t code, const char* parameter = nullptr, std::int32_t value = 0,
                   const char* answer = "result");
  // A request whose reply gives the count; the cursor reset, the read-ahead cleared.
  void Recount(std::int32_t code, const char* parameter, std::int32_t value);
  // After a delete: the count left, no current record, the table's caches dropped.
  void AfterDelete(std::int32_t remaining);
  // A refused delete: false.
  bool KeptAfterRefusedDelete();
  // A request that puts the cursor where the reply's "index" says.
  void MoveCursor(std::int32_t code, const char* parameter = nullptr, std::int32_t value = 0);
  void SendSearch(const QueuedSearch& search, bool fromSearchField, bool anyOr);
  // The field of a specifier (bit 31: a field of another table); null and logged when none.
  const FieldDescriptor* SpecifierField(std::int32_t fieldSpec) const;
  const FieldDescriptor* FieldDef(std::int16_t field) const;
  const FieldDescriptor* KeyField(std::int16_t keyNumber) const;
  std::uint32_t HeaderValue(std::int16_t field) const;
  // The reply's "record" into the header copy and the buffer (when given); loaded flag.
  void DecodeReplyRecord(const ServerOperation& op, void* recordData);
  std::string EncodeCurrent(const void* recordData);
  void StoreReadAhead(std::int32_t baseKey, const ServerOperation& op);
  bool FindReadAhead(std::int32_t key, void* recordData);
  bool FindReadAheadByField(const void* value, std::int16_t field, void* recordData);
  bool ReadAheadOn() const;
  std::int32_t PositionOfCursor() const;
  std::int32_t CursorOfPosition(std::int32_t position) const;
  void ReadLockingUser(const ServerOperation& op);
  void DropReadAheadCache();

  std::uint32_t mServerId = 0;
  bool mRetired = false;
  std::int32_t mRequestCount = 0;
  std::string mRecordText;
  bool mLoaded = false;
  RecordHeader mHeader;
  std::uint32_t mPendingSteps = 0;
  std::int32_t mReadAheadMode = 1;
  bool mConstricted = false;
  bool mWriteRefusalAllowed = false;
  std::vector<QueuedSearch> mQueue;  // oldest first
  std::vector<std::unique_ptr<ReadAheadEntry>> mReadAhead;  // 300 slots
  bool mMatchBySequence = false;
  bool mMatchByField = false;
  std::int16_t mMatchField = 0;
  bool mFrozen = false;
  std::uint64_t mInsertions = 0;
  std::int16_t mKeyCountKey = -1;
  std::unique_ptr<std::map<std::string, std::int32_t>> mKeyCounts;
  std::unique_ptr<std::map<std::string, std::string>> mFetched;
  friend class ClientSelectionPool;
};
