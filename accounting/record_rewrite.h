// Rewriting many records as one change: the write locks of every record the change will
// touch are taken before the first write, so a record another user holds stops the change
// with nothing written, and the writes then run in one database transaction of kind 46
// "Special operation". The code changes, merges and renames of names, items, tax codes and
// the ledger structure of accounts use it. Main thread, on the open document.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/owned_record.h"

class CRecord;
class CSelection;

// The write locks of a change's records. On a local document they are the records' keys
// in the document's lock file, the locks every process using the document sees (the local
// engine's own editing lock never refuses); a server document's changes run inside a
// single-user operation, so nothing is taken there. Every lock taken goes with the guard.
// Main thread.
class StRecordLocks {
 public:
  StRecordLocks() = default;
  ~StRecordLocks();
  StRecordLocks(const StRecordLocks&) = delete;
  StRecordLocks& operator=(const StRecordLocks&) = delete;

  // Locks the record of the table with that sequence number; one another user holds
  // throws DieException "ReadWithLock failed to get write lock" (what was taken stays
  // with the guard until it goes).
  void Lock(std::int16_t table, std::uint32_t sequence);
  // Locks every member of the selection (its cursor moves).
  void LockAll(CSelection& selection);

 private:
  std::vector<std::string> mKeys;  // taken through the lock file, released at the end
};

// The slots of the selection's members in its order: a fixed list to walk while writes
// move records out of the selection's key order.
std::vector<std::int32_t> SelectedSlots(CSelection& selection);

// Each record of the list in turn: selected alone on the record's selection, loaded with
// its write lock, changed, written and unlocked.
void RewriteSlots(CRecord& record, const std::vector<std::int32_t>& slots, const std::function<void(CRecord&)>& change);

// Selects the records whose text field equals text (a trailing "@" matches any rest,
// letter case ignored) with the conjunction; the count after it (0 when refused).
std::int32_t SearchText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text);

// A code is safe to search for exactly: not empty and without "@", which a search would
// take as a pattern and so widen the change to other codes.
bool IsExactCode(const std::string& code);

// A text field that holds a code of another table.
struct SCodeField {
  std::int16_t table;
  std::int16_t field;
};
// Rewrites every record whose field (of the list) equals oldCode to newCode, already cut
// to the field, as one change: every record's lock is taken first (a refusal throws
// DieException with nothing written), then the writes run in one database transaction of
// kind 46. The number of records rewritten. The caller checks the codes (IsExactCode).
int RewriteCodeFields(std::span<const SCodeField> fields, const std::string& oldCode, const std::string& newCode);

// The gathered records and the steps that follow their writes. Used once: gather, Commit.
class CRecordRewrite {
 public:
  static constexpr std::int16_t kChartStructureMessage = 7;  // "Updating the chart of accounts structure…"

  using Change = std::function<void(CRecord& record)>;

  // progressMessage: the progress bar's message while writing (0: no progress bar).
  explicit CRecordRewrite(std::int16_t progressMessage = kChartStructureMessage) : mProgressMessage(progressMessage) {}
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

  // Locks every queued record, in the document's lock file and for editing (a refusal: the
  // locks taken are released and DieException "ReadWithLock failed to get write lock",
  // nothing written), then in one transaction of kind 46 applies the changes, writes each
  // record and runs the final steps, advancing the progress bar per record. A failed write or an exception on the way puts
  // the records written back as they were loaded; a failed write then raises Exception.
  void Commit();

 private:
  struct SPending {
    std::int16_t table = 0;
    std::int32_t slot = 0;
    bool whole = false;
    std::vector<Change> changes;
    std::vector<unsigned char> original;  // the record data as loaded under the lock, for putting back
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
  StRecordLocks mLocks;
  std::int16_t mProgressMessage;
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
