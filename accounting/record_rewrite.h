// Rewriting many records as one change: the write locks of every record the change will
// touch are taken before the first write, so a record another user holds stops the change
// with nothing written, and the writes then run in one database transaction. The renames
// of names, items and the ledger structure of accounts use it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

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
