// Locks that the users of one document share: named mutexes that one client holds at a
// time, the document's single-user mode, and the write locks of records that scripts
// change. On a server document the server keeps them (requests 95 and 96, 70 and 71); on a
// local document the named mutexes and record locks live in the document's lock file
// (storage/shared_lock_file.h), so that every process using the document sees them.
#pragma once

#include <cstdint>
#include <string>

class CRecord;

// Takes the named mutex: true when this client holds it now (also when it held it
// already). A local document whose lock file cannot be had grants it (there is no one to
// share with), as does no document at all.
bool AcquireNamedMutex(const std::string& name);
// Gives the named mutex back; nothing when this client does not hold it.
void ReleaseNamedMutex(const std::string& name);

// Single-user mode: on a server document asks the server (op 70, reply "ok") to refuse
// other clients until the matching end (op 71, reply "was_exclusive"); the nesting is
// counted, so only the first begin and the last end send. A refusal, or a request that did
// not come back, leaves the count as it was and answers false (with the alert "Single user
// mode required" for a refusal when asked). A local document is held by one process
// already, so it is granted at once and nothing is sent. End undoes one level.
bool BeginSingleUserOperation(bool alertOnRefusal, bool showNotice);
void EndSingleUserOperation();
// A single-user operation begun (with the alert on refusal) and ended on every path.
struct StSingleUser {
  bool held = BeginSingleUserOperation(true, false);
  StSingleUser() = default;
  StSingleUser(const StSingleUser&) = delete;
  StSingleUser& operator=(const StSingleUser&) = delete;
  ~StSingleUser() {
    if (held) EndSingleUserOperation();
  }
};
// No other client can be changing the document now: a local document or none, or a
// single-user operation is active.
bool HasExclusiveAccess();
// Single-user levels begun and not ended.
std::int32_t SingleUserNesting();

// The write lock a script takes on the current record of a record object before changing
// it: the record loaded with its editing lock (CRecord::LoadWithLock) and, on a local
// document, the record's lock in the document's lock file. Held until the guard goes.
class StSharedRecordLock {
 public:
  explicit StSharedRecordLock(CRecord& record);
  ~StSharedRecordLock();
  StSharedRecordLock(const StSharedRecordLock&) = delete;
  StSharedRecordLock& operator=(const StSharedRecordLock&) = delete;

  // False when another user holds the record (nothing loaded then).
  bool Held() const { return mHeld; }

 private:
  std::string mKey;  // the lock file key taken, empty when none
  bool mHeld = false;
};
