// A rewrite of many records as one change: the code changes and merges gather every record
// they will touch with its change, then lock them all before the first write and write
// them in one database transaction of kind 46 "Special operation". A refused lock writes
// nothing; a write that fails puts back the records written before it; a crash halfway
// leaves a journal whose open transaction does not replay. Either way no record is left
// half renamed. Main thread, on the open document.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "records/owned_record.h"

class CSelection;

// The gathered records and the steps that follow their writes. Used once: gather, Commit.
class CRecordRewrite {
 public:
  using Change = std::function<void(CRecord& record)>;

  CRecordRewrite() = default;
  CRecordRewrite(const CRecordRewrite&) = delete;
  CRecordRewrite& operator=(const CRecordRewrite&) = delete;

  // Queues change for the record at slot of table. The changes queued for one record run
  // in order on the record as loaded under its lock, and it is written once; whole writes
  // the fields that posting maintains too (ledger balances).
  void Add(std::int16_t table, std::int32_t slot, Change change, bool whole = false);
  // Queues a step that runs after every record is written, inside the same transaction,
  // in the order queued (the log entry, then the tax table, which cannot be put back).
  void AddFinal(std::function<void()> step);
  // Records queued so far.
  std::size_t Count() const { return mOrder.size(); }

  // Locks every queued record (a refusal: the locks taken are released and DieException
  // "ReadWithLock failed to get write lock", nothing written), then in one transaction of
  // kind 46 applies the changes, writes each record and runs the final steps, advancing the
  // progress bar (message 7) per record. A failed write or an exception on the way puts
  // the records written back as they were loaded; a failed write then raises Exception.
  void Commit();

 private:
  struct SPending {
    std::int16_t table = 0;
    std::int32_t slot = 0;
    bool whole = false;
    std::vector<Change> changes;
    Owned<CRecord> original;  // as loaded under the lock, for putting back
  };
  using Key = std::pair<std::int16_t, std::int32_t>;

  // The record object of the table (one per table, made on first use), its selection
  // holding only the record at slot as current.
  CRecord& At(std::int16_t table, std::int32_t slot);
  void LockAll();
  void UnlockAll(std::size_t count);
  void PutBack(std::size_t written);

  std::map<Key, std::size_t> mIndex;
  std::vector<SPending> mOrder;
  std::vector<std::function<void()>> mFinal;
  std::map<std::int16_t, OwnedRecord> mRecords;
};

// Slots of the table's records that a field search finds (the value as a length-prefixed
// text: an exact code, or a code followed by "-@" for every department) and keep accepts.
using RecordFilter = std::function<bool(CRecord& record)>;
std::vector<std::int32_t> FindSlots(std::int16_t table, std::int16_t field, const std::string& value,
                                    const RecordFilter& keep = nullptr);
// Slots of every record of the table that keep accepts (fields that are no key, or a
// department part inside a combined code).
std::vector<std::int32_t> FilterSlots(std::int16_t table, const RecordFilter& keep);

// A text field's stored text.
std::string FieldString(CRecord& record, std::int16_t field);
// Stores text into a text field, cut to the field's length less one (7 for an account
// code, 13 for a combined code, 5 for a department), never inside a UTF-8 sequence.
void PutCode(CRecord& record, std::int16_t field, const std::string& text);
