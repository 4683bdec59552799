// Shared locks between the processes that use one local document: named locks that one
// holder has at a time (the scripts' mutexes, the records a script is changing), kept as
// open-file-description byte locks on a lock file beside the document. The document layer
// opens the document's lock file at open and closes it at close, which drops every lock
// this process still holds; a process that ends drops its locks with it.
//
// Lock file: ".<document file name>.bvlocks" in the document's folder, made when missing
// (mode 0666 less the umask, so every user of the document can lock in it), never written
// and never deleted (deleting a lock file races with another holder opening it).
//
// | bytes                         | meaning                                              |
// |-------------------------------|------------------------------------------------------|
// | 1 at offset 1 + (h mod 2^62)  | the lock of a key whose FNV-1a 64-bit hash is h       |
//
// Keys compare with ASCII letters folded to upper case. Two keys of equal hash share one
// lock (at 2^-62 a pair, never seen in practice).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "foundation/types.h"

// One holder's view of a lock file: the locks taken through it. Two holders in one process
// exclude each other as two processes do. Main thread.
class CSharedLockFile {
 public:
  CSharedLockFile() = default;
  ~CSharedLockFile() { Close(); }
  CSharedLockFile(const CSharedLockFile&) = delete;
  CSharedLockFile& operator=(const CSharedLockFile&) = delete;

  // Opens (making it when missing) the lock file of the document at documentPath: 0, or
  // the error of the file system (the holder then stays closed).
  OSErr Open(const std::string& documentPath);
  // Drops every lock held through this holder and closes the file.
  void Close();
  bool IsOpen() const { return mFd >= 0; }

  // Takes the key's lock without waiting: true when this holder has it now (also when it
  // had it already), false when another holder has it or the file is not open.
  bool TryLock(std::string_view key);
  // Drops the key's lock; nothing when this holder does not have it.
  void Unlock(std::string_view key);
  // This holder has the key's lock.
  bool Holds(std::string_view key) const;

  // ".<name>.bvlocks" in the folder of documentPath.
  static std::string LockFilePath(const std::string& documentPath);

 private:
  int mFd = -1;
  std::set<std::int64_t> mHeld;  // offsets of the locks taken
};

// The lock key of a record: "record/<table>/<sequence number>".
std::string RecordLockKey(std::int16_t table, std::uint32_t sequence);

// The lock file of the open local document (DocumentFileSpec), opened at its first use;
// null while the document layer has installed none, and when it cannot be opened (logged).
// The document layer installs a closed holder at open and closes it at close.
CSharedLockFile* DocumentLockFile();
void SetDocumentLockFile(CSharedLockFile* file);
