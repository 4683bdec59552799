// The instance lock file on an open-file-description lock: the lock, not the file's
// existence, is what excludes other instances; the file is deleted on release so that a
// folder left alone holds none.
#include "storage/working_copy_lock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/log.h"
#include "storage/file.h"

const Str255 SemaphoreFileName = "\x30"
                           "Brantovale Semaphore File - Please Delete Me.tmp";

int TryLockWholeFile(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

void WorkingCopyWait(int milliseconds) {
  if (gFileFaults.retryWait) {
    gFileFaults.retryWait(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

StInstanceLock::StInstanceLock(const std::string& folder, int attempts, const char* waitMessage,
                               int waitMilliseconds)
    : mPath(folder + std::string(reinterpret_cast<const char*>(SemaphoreFileName + 1), SemaphoreFileName[0])) {
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (TryOnce()) return;
    if (attempt == attempts) break;
    if (waitMessage) LogMessage("%s", waitMessage);
    WorkingCopyWait(waitMilliseconds);
  }
}

StInstanceLock::~StInstanceLock() { Release(); }

bool StInstanceLock::TryOnce() {
  int fd = open(mPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The holder deletes the file before dropping the lock: a lock taken on a file that is
  // no longer the one at the path guards nothing, so the names must still agree.
  struct stat opened {}, named {};
  bool locked = TryLockWholeFile(fd, F_WRLCK) == 0;
  if (locked && fstat(fd, &opened) == 0 && lstat(mPath.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
      opened.st_dev == named.st_dev) {
    mHandle = fd;
    return true;
  }
  close(fd);
  return false;
}

void StInstanceLock::Release() {
  if (mHandle < 0) return;
  unlink(mPath.c_str());
  close(mHandle);
  mHandle = -1;
}
