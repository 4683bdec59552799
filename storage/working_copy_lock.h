// The instance lock file: one file per folder of working copies, shared by every running
// instance, that serialises the clean-up of leftover copies (KillTemps) against the
// putting back of a working copy by another instance. Held means: the file was opened and
// an exclusive lock taken on it; releasing deletes the file, then drops the lock.
#pragma once

#include <string>

#include "foundation/types.h"

// "Brantovale Semaphore File - Please Delete Me.tmp".
extern const Str255 SemaphoreFileName;

// Holds the lock file of a folder for its lifetime. Main thread.
class StInstanceLock {
 public:
  // Tries attempts times to take the lock of folder (a path ending in '/'); after each
  // failed attempt but the last logs waitMessage (when given) and waits waitMilliseconds.
  StInstanceLock(const std::string& folder, int attempts, const char* waitMessage, int waitMilliseconds);
  ~StInstanceLock();
  StInstanceLock(const StInstanceLock&) = delete;
  StInstanceLock& operator=(const StInstanceLock&) = delete;

  bool Held() const { return mHandle >= 0; }
  // Deletes the lock file and drops the lock; nothing when not held.
  void Release();

 private:
  bool TryOnce();

  std::string mPath;
  int mHandle = -1;
};

// Places an open-file-description lock of type (F_RDLCK or F_WRLCK) on the whole open
// file without waiting: 0, or errno (EAGAIN when another holder's lock conflicts).
int TryLockWholeFile(int fd, short type);

// Waits milliseconds, or hands the wait to the file layer's test hook when one is set.
void WorkingCopyWait(int milliseconds);
