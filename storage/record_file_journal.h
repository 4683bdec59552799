// The journal's view of record changes: the record file reports every added, modified and
// deleted record here while a session is open. The session journal implements it (each
// call one database transaction of its kind: 3 "Add Record", 4 "Modify Record", 5
// "Delete Record(s)"); until a session is open (or waits for its journal) the recorder is
// null and nothing is written.
#pragma once

#include <cstdint>

// What the record file tells the open session. Called on the thread that owns the open
// document, after the record has been built and before it is placed.
class MRecordJournal {
 public:
  virtual ~MRecordJournal() = default;

  // A record is about to be written or deleted, nothing of it changed yet: a recorder that
  // cannot hold the change refuses it here (by throwing).
  virtual void JournalBeforeChange() {}

  // A new record: the packed record (or, for a fixed-slot table, the record data) of
  // length bytes, its table, record address and SequenceNumber.
  virtual void JournalAddRecord(const void* record, std::uint32_t length, std::int16_t table,
                                std::uint32_t recordAddress, std::uint32_t sequenceNumber) = 0;
  // An existing record rewritten, with the same arguments as JournalAddRecord.
  virtual void JournalModifyRecord(const void* record, std::uint32_t length, std::int16_t table,
                                   std::uint32_t recordAddress, std::uint32_t sequenceNumber) = 0;
  // A record deleted (no record data travels).
  virtual void JournalDeleteRecord(std::int16_t table, std::uint32_t recordAddress, std::uint32_t sequenceNumber) = 0;
};

// The recorder of the open session, null while no session is open (main thread).
extern MRecordJournal* gRecordJournal;

// Sets the open session's journal aside for its scope and puts it back however the scope
// ends: what record files write meanwhile (another database's, a copy's) is journalled
// nowhere. Main thread.
class StRecordJournalSetAside {
 public:
  StRecordJournalSetAside() : mJournal(gRecordJournal) { gRecordJournal = nullptr; }
  ~StRecordJournalSetAside() { gRecordJournal = mJournal; }
  StRecordJournalSetAside(const StRecordJournalSetAside&) = delete;
  StRecordJournalSetAside& operator=(const StRecordJournalSetAside&) = delete;

 private:
  MRecordJournal* mJournal;
};
