#include "storage/deferred_working_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "storage/autosave.h"
#include "storage/io_calls.h"
#include "storage/kernel_copy.h"
#include "storage/working_copy.h"
#include "storage/working_copy_lock.h"
#include "storage/x_data_file.h"

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kCopyPiece = 1 << 20;

// Copies the whole file read through `from` into `to` (empty, at mark 0): by the kernel
// where it will, else through a buffer. 0 or errno.
int CopyWholeFile(int from, int to) {
  struct stat info {};
  if (fstat(from, &info) != 0) return errno;
  const std::int64_t length = info.st_size;
  // What the kernel leaves goes through the buffer.
  std::int64_t done = CopyByKernel(std::uint64_t(length), [&](std::uint64_t copied, std::uint64_t left) {
    return StorageCopyRange(from, std::int64_t(copied), to, std::size_t(left));
  });
  if (done < 0) return errno;
  std::unique_ptr<char[]> buffer;
  while (done < length) {
    if (!buffer) buffer.reset(new char[kCopyPiece]);
    const std::size_t want = std::size_t(std::min<std::int64_t>(length - done, kCopyPiece));
    const ssize_t got = pread(from, buffer.get(), want, off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = StorageWrite(to, buffer.get() + put, std::size_t(got - put), done + put);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
      put += wrote;
    }
    done += got;
  }
  return 0;
}

// Makes the working copy of the document at its engine file's first write.
class CDeferredWorkingCopy : public CDeferredWrites {
 public:
  CDeferredWorkingCopy(std::string folder, std::string extension)
      : mFolder(std::move(folder)), mExtension(std::move(extension)) {}
  // The copy's permission bits: the document's.
  void SetMode(std::uint32_t mode) { mMode = mode; }

  int MakeWriteFile(int reading, std::string* path, OSErr* error) override {
    // Every new working copy first clears its folder of copies left behind.
    KillTemps(mFolder.c_str());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      *path = mFolder + WorkingCopyName(attempt, mExtension);
      const int fd = open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mMode & 0777));
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return Failed(errno, *path, error);
      // Locked at once, so that no clean-up takes it for a copy left behind.
      int failure = TryLockWholeFile(fd, F_WRLCK);
      if (!failure) failure = CopyWholeFile(reading, fd);
      if (!failure) return fd;
      close(fd);
      unlink(path->c_str());
      return Failed(failure, *path, error);
    }
    return Failed(EEXIST, *path, error);
  }

 private:
  static int Failed(int failure, const std::string& path, OSErr* error) {
    LogMessage("[ERROR] failed to make the working copy %s (%d)", path.c_str(), failure);
    *error = TranslateWindowsFsError(failure, path.c_str());
    if (*error == noErr) *error = ioErr;
    return -1;
  }

  const std::string mFolder;
  const std::string mExtension;
  std::uint32_t mMode = 0600;
};

// True when the descriptors a and b are open on one file.
bool SameFile(int a, int b, std::uint32_t* modeOfA) {
  struct stat infoA {}, infoB {};
  if (fstat(a, &infoA) != 0 || fstat(b, &infoB) != 0) return false;
  *modeOfA = std::uint32_t(infoA.st_mode & 0777);
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

}  // namespace

OSErr OpenWithDeferredWorkingCopy(CXDataFile* engineFile, CXDataFile** held) {
  *held = nullptr;
  const std::string documentPath = engineFile->GetPath();
  OSErr error = noErr;
  const std::string folder = WorkingCopyFolderFor(documentPath.c_str(), &error);
  if (folder.empty()) return error;
  auto* deferred = new CDeferredWorkingCopy(folder, engineFile->GetExtension());
  engineFile->DropDeferredWrites();
  engineFile->deferredWrites = deferred;
  // The file checked goes on being read where the engine has it open: its read lock goes
  // first, for the document to be held for writing.
  bool kept = engineFile->KeepsReadingDescriptor();
  if (kept) engineFile->Open(GENERIC_READ | GENERIC_WRITE);
  auto* document = new CXDataFile;
  error = document->SetPath(documentPath.c_str());
  if (!error) error = document->Open(GENERIC_READ | GENERIC_WRITE);
  if (error) {
    if (kept) engineFile->Close();  // its writes still deferred: nothing is synced
    engineFile->DropDeferredWrites();
    document->Dispose();
    return error;
  }
  // Where the path named another file by the time the document was held, the engine reads
  // the one held, opened by its path as the general path opens it.
  std::uint32_t mode = 0;
  if (kept && !SameFile(document->GetHandle(), engineFile->GetHandle(), &mode)) {
    engineFile->Close();
    kept = false;
  }
  deferred->SetMode(kept ? mode : PermissionsOfFile(documentPath.c_str()));
  if (!kept) error = engineFile->Open(GENERIC_READ | GENERIC_WRITE);
  if (error) {
    LogMessage("[ERROR] Error reopening the document to read (%d)", error);
    engineFile->DropDeferredWrites();
    document->Dispose();
    return error;
  }
  *held = document;
  return noErr;
}
