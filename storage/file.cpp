// CFile on POSIX descriptors: open-file-description locks stand for share modes, errno
// values become OSErr codes through TranslateWindowsFsError, fsync is the flush.
#include "storage/file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "storage/early_writeback.h"
#include "storage/io_calls.h"
#include "storage/kernel_copy.h"
#include "storage/release_thread.h"

FileFaults gFileFaults;

void ResetFileFaults() { gFileFaults = FileFaults(); }
const ProcessStateReset kResetFileFaults(&ResetFileFaults);

namespace {

// The errno values of file operations that the shared table leaves out, then the table:
// a folder where a file was expected is refused as on the original platform (-54), a lock
// the system cannot place means the file cannot be held (-45), a path longer than the
// file system takes cannot name a file.
OSErr FileError(int error, const char* path) {
  switch (error) {
    case EISDIR: return permErr;
    case ENOLCK: return fLckdErr;
    case ENAMETOOLONG: return kBadFileNameErr;
    default: return TranslateWindowsFsError(error, path);
  }
}

bool IsSharingViolation(int error) { return error == EAGAIN || error == EACCES || error == EBUSY; }

void RetryWait() {
  if (gFileFaults.retryWait) {
    gFileFaults.retryWait(kSharingRetryMilliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kSharingRetryMilliseconds));
}

// Counts down an injected fault: true when this call is the one that fails.
bool InjectedFailure(int error, int& callsBefore) {
  if (error == 0) return false;
  if (callsBefore > 0) {
    --callsBefore;
    return false;
  }
  return true;
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// Places an open-file-description lock on the whole file: 0 or errno (EAGAIN when held
// elsewhere). A file system without such locks leaves the file unlocked (0, *placed false).
int LockWholeFile(int fd, short type, bool* placed = nullptr) {
  if (placed) *placed = false;
  if (gFileFaults.lockConflicts > 0) {
    --gFileFaults.lockConflicts;
    return gFileFaults.lockErrno;
  }
  struct flock lock = WholeFile(type);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    if (placed) *placed = true;
    return 0;
  }
  return errno == EINVAL ? 0 : errno;
}

// True when another open file description holds a lock on fd's file that conflicts with
// a lock of the given type (F_RDLCK: someone holds it for writing; F_WRLCK: anyone).
bool HeldElsewhere(int fd, short type) {
  if (gFileFaults.lockConflicts > 0) {
    --gFileFaults.lockConflicts;
    return true;
  }
  struct flock lock = WholeFile(type);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// HeldElsewhere for the file at path (not a link's target); false when it cannot be read.
bool PathHeldElsewhere(const char* path, short type) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = HeldElsewhere(fd, type);
  close(fd);
  return held;
}

// A write at the mark, or (offset 0 or above) at offset without moving the mark.
ssize_t WriteCall(int fd, const char* bytes, std::size_t count, std::int64_t offset = -1) {
  if (InjectedFailure(gFileFaults.writeErrno, gFileFaults.writeCallsBeforeError)) {
    errno = gFileFaults.writeErrno;
    return -1;
  }
  if (gFileFaults.maxWriteChunk && count > gFileFaults.maxWriteChunk) count = gFileFaults.maxWriteChunk;
  return StorageWrite(fd, bytes, count, offset);
}

// The kernel's copy of count bytes of `from` at fromOffset to `to` at its mark, faulted as a
// write is.
ssize_t CopyCall(int from, std::uint64_t fromOffset, int to, std::size_t count) {
  if (gFileFaults.copyErrno != 0) {
    errno = gFileFaults.copyErrno;
    return -1;
  }
  if (InjectedFailure(gFileFaults.writeErrno, gFileFaults.writeCallsBeforeError)) {
    errno = gFileFaults.writeErrno;
    return -1;
  }
  if (gFileFaults.maxWriteChunk && count > gFileFaults.maxWriteChunk) count = gFileFaults.maxWriteChunk;
  return StorageCopyRange(from, std::int64_t(fromOffset), to, count);
}

// A read at the mark, or (offset 0 or above) at offset without moving the mark.
ssize_t ReadCall(int fd, char* buffer, std::size_t count, std::int64_t offset = -1) {
  if (InjectedFailure(gFileFaults.readErrno, gFileFaults.readCallsBeforeError)) {
    errno = gFileFaults.readErrno;
    return -1;
  }
  return offset < 0 ? read(fd, buffer, count) : pread(fd, buffer, count, off_t(offset));
}

// Opens path with flags (no creation) and refuses folders; the descriptor or -errno.
int OpenExisting(const char* path, int flags) {
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -errno;
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    return -error;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The result of a 64-bit query given to a 32-bit operation: the query's error, or the
// overflow error when the value does not fit; the value is 0 on any error. full is read
// after the query has run (it is bound by reference).
OSErr Narrow(OSErr queried, const std::uint64_t& full, std::uint32_t* narrow, int overflow, const char* path) {
  *narrow = 0;
  if (queried) return queried;
  if (full > std::numeric_limits<std::uint32_t>::max()) return FileError(overflow, path);
  *narrow = std::uint32_t(full);
  return noErr;
}

// Repeats a read or write call (given the bytes done so far) until count bytes have
// moved: 0, stalled when a call moved nothing, or the translated error of a failed call.
template <class Call>
OSErr MoveAll(std::uint32_t count, OSErr stalled, const char* path, Call call) {
  std::uint32_t done = 0;
  while (done < count) {
    ssize_t moved = call(done);
    if (moved < 0) {
      if (errno == EINTR) continue;
      return FileError(errno, path);
    }
    if (moved == 0) return stalled;
    done += std::uint32_t(moved);
  }
  return noErr;
}

// The name part of a path: after its last '/', never counting its first byte as one.
const char* NamePart(const char* path) {
  if (!path[0]) return path;
  const char* slash = std::strrchr(path + 1, '/');
  return slash ? slash + 1 : nullptr;
}

}  // namespace

int PathExtensionOffset(const char* path) {
  int length = int(std::strlen(path));
  for (int i = length - 1; i > 0; --i) {
    char c = path[i];
    if (c == '/' || c == ' ') return -1;
    if (c == '.') {
      // A dot that begins a name marks a hidden file, not an extension.
      if (path[i - 1] == '/' || length - 1 - i > 10) return -1;
      return i;
    }
    if (length - 1 - i >= 10) {
      // More than 10 bytes after any dot still to come: no extension.
      return -1;
    }
  }
  return -1;
}

CFile::CFile() : handle(INVALID_HANDLE_VALUE) { path[0] = 0; }

CFile::~CFile() {
  if (IsOpen()) close(handle);
  delete deferredWrites;
}

void CFile::Dispose() {
  Close();
  CObject::Dispose();
}

CObject* CFile::Clone() {
  auto* copy = static_cast<CFile*>(CloneBytes());
  if (IsOpen()) copy->handle = fcntl(handle, F_DUPFD_CLOEXEC, 0);
  copy->deferredWrites = nullptr;
  return copy;
}

CFileSpec* CFile::NewSpec() {
  auto* spec = new CFileSpec;
  spec->SetPath(path);
  return spec;
}

OSErr CFile::Open(std::uint32_t access) {
  bool writing = (access & GENERIC_WRITE) != 0;
  if (writing && deferredWrites && KeepsReadingDescriptor()) {
    // The descriptor read so far goes on reading: only its read lock goes, so that the
    // holder can lock the file for writing.
    struct flock unlock = WholeFile(F_UNLCK);
    fcntl(handle, F_OFD_SETLK, &unlock);
    writable = true;
    readLocked = false;
    return noErr;
  }
  Close();
  if (writing && deferredWrites) {
    // Read until the first write; the holder's lock keeps other writers out.
    const int fd = OpenExisting(path, O_RDONLY);
    if (fd < 0) return FileError(-fd, path);
    handle = fd;
    writable = true;
    return noErr;
  }
  for (int attempt = 1;; ++attempt) {
    int fd = OpenExisting(path, writing ? O_RDWR : O_RDONLY);
    if (fd < 0) return FileError(-fd, path);
    bool placed = false;
    int error = LockWholeFile(fd, writing ? F_WRLCK : F_RDLCK, &placed);
    if (error == 0) {
      handle = fd;
      writable = writing;
      readLocked = placed && !writing;
      return noErr;
    }
    close(fd);
    if (!IsSharingViolation(error)) return FileError(error, path);
    LogMessage("[ERROR] Permissions error - (ERROR_SHARING_VIOLATION) may be transient - retrying...");
    RetryWait();
    if (attempt == kSharingAttempts) return opWrErr;
  }
}

OSErr CFile::Close() {
  if (IsOpen()) close(handle);
  handle = INVALID_HANDLE_VALUE;
  writable = false;
  readLocked = false;
  return noErr;
}

void CFile::GetDisplayName(StringPtr name) { GetFileName(name); }

std::string CFile::GetExtension() {
  int dot = PathExtensionOffset(path);
  return dot < 0 ? std::string() : std::string(path + dot + 1);
}

OSErr CFile::Create(FourCharCode, FourCharCode, bool) {
  if (!path[0]) return fnfErr;
  int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(createMode & 0777));
  if (fd < 0) return FileError(errno, path);
  close(fd);
  if (durableName) SyncFolderOf(path);  // the new name survives a crash, as a journal needs
  return noErr;
}

OSErr CFile::CreateReplacing(FourCharCode creator, FourCharCode fileType, bool hidden) {
  OSErr error = Create(creator, fileType, hidden);
  if (error != dupFNErr) return error;
  Delete();
  return Create(creator, fileType, hidden);
}

void CFile::Init() {
  Close();
  path[0] = 0;
}

OSErr CFile::SetLength(std::uint32_t length) {
  struct stat info {};
  if (deferredWrites && fstat(handle, &info) == 0 && info.st_size == off_t(length)) {
    lseek(handle, off_t(length), SEEK_SET);
    return noErr;
  }
  if (OSErr error = ReadyToWrite()) return error;
  if (ftruncate(handle, off_t(length)) != 0) return FileError(errno, path);
  lseek(handle, off_t(length), SEEK_SET);
  return noErr;
}

OSErr CFile::Lengthen(std::uint32_t from, std::uint32_t length) {
  if (OSErr error = ReadyToWrite()) return error;
  int error = gFileFaults.allocateErrno;
  while (error == 0 && fallocate(handle, 0, off_t(from), off_t(length) - off_t(from)) != 0) {
    if (errno != EINTR) error = errno;
  }
  if (error == EOPNOTSUPP || error == ENOSYS) error = ftruncate(handle, off_t(length)) == 0 ? 0 : errno;
  if (error == 0) return noErr;
  // An allocation that stopped part way may have lengthened the file.
  if (ftruncate(handle, off_t(from)) != 0) LogMessage("[ERROR] could not cut %s back to %u", path, from);
  return FileError(error, path);
}

bool CFile::Reserve(std::uint32_t from, std::uint32_t length) {
  if (ReadyToWrite() != noErr || gFileFaults.allocateErrno != 0) return false;
  while (fallocate(handle, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(length) - off_t(from)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

OSErr CFile::Reserved() { return noErr; }

OSErr CFile::GetLength64(std::uint64_t* length) {
  *length = 0;
  struct stat info {};
  if (!IsOpen()) {
    if (stat(path, &info) != 0) return FileError(errno, nullptr);
  } else if (fstat(handle, &info) != 0) {
    int error = errno;
    LogMessage("[ERROR] error getting file length (%d) for %s", error, path);
    return FileError(error, path);
  }
  *length = std::uint64_t(info.st_size);
  return noErr;
}

OSErr CFile::GetEOF(std::uint32_t* length) {
  std::uint64_t full = 0;
  return Narrow(GetLength64(&full), full, length, EFBIG, path);
}

OSErr CFile::SetMark(std::int64_t offset, std::int16_t mode) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (mode < 0 || mode > 2) return FileError(EINVAL, path);
  if (lseek(handle, off_t(offset), kWhence[mode]) < 0) return FileError(errno, path);
  return noErr;
}

OSErr CFile::GetMark64(std::uint64_t* position) {
  *position = 0;
  off_t at = lseek(handle, 0, SEEK_CUR);
  if (at < 0) return FileError(errno, path);
  *position = std::uint64_t(at);
  return noErr;
}

OSErr CFile::GetMark(std::uint32_t* position) {
  std::uint64_t full = 0;
  return Narrow(GetMark64(&full), full, position, EOVERFLOW, path);
}

OSErr CFile::ReadAllToString(std::string& text) {
  std::uint32_t length = 0;
  OSErr error = GetEOF(&length);
  if (error) return error;
  Ptr block = NewPtrClear(std::uint64_t(length) + 1);
  if (!block) return memFullErr;
  error = SetMark(0, kMarkFromStart);
  if (!error) error = ReadSome(block, length);
  if (!error) text.assign(block);
  DisposePtr(block);
  return error;
}

OSErr CFile::ReadAll(Handle* data) {
  std::uint32_t length = 0;
  OSErr error = GetEOF(&length);
  if (error) return error;
  if (*data) {
    SetHandleSize(*data, length);
  } else {
    *data = NewHandle(length);
  }
  if (!*data || MemError() != noErr) return memFullErr;
  error = SetMark(0, kMarkFromStart);
  if (error) return error;
  return ReadSome(**data, length);
}

OSErr CFile::WriteAllFromString(const std::string& text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return FileError(EFBIG, path);
  auto size = std::uint32_t(text.size());
  OSErr error = SetMark(0, kMarkFromStart);
  if (!error) error = WriteSome(text.data(), size);
  if (!error) error = SetLength(size);
  return error;
}

OSErr CFile::WriteAll(Handle data) {
  std::uint64_t size = GetHandleSize(data);
  if (size > std::numeric_limits<std::uint32_t>::max()) return FileError(EFBIG, path);
  OSErr error = SetMark(0, kMarkFromStart);
  if (!error) error = WriteSome(size ? *data : nullptr, std::uint32_t(size));
  if (!error) error = SetLength(std::uint32_t(size));
  return error;
}

OSErr CFile::ReadSome(void* buffer, std::uint32_t count) {
  auto* at = static_cast<char*>(buffer);
  return MoveAll(count, eofErr, path, [&](std::uint32_t done) { return ReadCall(handle, at + done, count - done); });
}

OSErr CFile::ReadSomeAt(std::uint64_t offset, void* buffer, std::uint32_t count) {
  auto* at = static_cast<char*>(buffer);
  return MoveAll(count, eofErr, path, [&](std::uint32_t done) {
    return ReadCall(handle, at + done, count - done, std::int64_t(offset + done));
  });
}

OSErr CFile::WriteSome(const void* bytes, std::uint32_t count) {
  if (OSErr error = ReadyToWrite()) return error;
  const auto* at = static_cast<const char*>(bytes);
  // A write that takes nothing means the device is full.
  return MoveAll(count, dskFulErr, path,
                 [&](std::uint32_t done) { return WriteCall(handle, at + done, count - done); });
}

OSErr CFile::WriteSomeAt(std::uint64_t offset, const void* bytes, std::uint32_t count) {
  if (OSErr error = ReadyToWrite()) return error;
  const auto* at = static_cast<const char*>(bytes);
  return MoveAll(count, dskFulErr, path, [&](std::uint32_t done) {
    return WriteCall(handle, at + done, count - done, std::int64_t(offset + done));
  });
}

OSErr CFile::WritePartsAt(std::uint64_t offset, const struct iovec* parts, int count) {
  if (OSErr error = ReadyToWrite()) return error;
  std::vector<struct iovec> left(parts, parts + count);
  std::size_t first = 0;
  std::uint64_t at = offset;
  for (;;) {
    while (first < left.size() && left[first].iov_len == 0) ++first;
    if (first == left.size()) break;
    ssize_t moved = -1;
    if (InjectedFailure(gFileFaults.writeErrno, gFileFaults.writeCallsBeforeError)) {
      errno = gFileFaults.writeErrno;
    } else {
      const std::size_t limit = gFileFaults.maxWriteChunk ? gFileFaults.maxWriteChunk : SIZE_MAX;
      moved = StorageWriteParts(handle, left.data() + first, int(left.size() - first), std::int64_t(at), limit);
    }
    if (moved < 0) {
      if (errno == EINTR) continue;
      return FileError(errno, path);
    }
    if (moved == 0) return dskFulErr;  // as WriteSome: the device is full
    at += std::uint64_t(moved);
    // Steps over what was written: whole parts, then the start of the next.
    auto done = std::size_t(moved);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    if (first == left.size()) break;
    left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
    left[first].iov_len -= done;
  }
  // A run of blocks (the working copy's new ones) goes to the device from now on, so that
  // the sync at the close or save finds little left to wait for.
  StartWriteback(handle, offset, at - offset);
  return noErr;
}

OSErr CFile::WriteCopyOf(const CFile& source, std::uint64_t offset, const void* bytes, std::uint32_t count) {
  if (OSErr error = ReadyToWrite()) return error;
  std::uint32_t done = 0;
  if (source.IsOpen()) {
    const std::int64_t copied = CopyByKernel(count, [&](std::uint64_t from, std::uint64_t left) {
      return CopyCall(source.handle, offset + from, handle, std::size_t(left));
    });
    if (copied < 0) return FileError(errno, path);
    done = std::uint32_t(copied);
  }
  return WriteSome(static_cast<const char*>(bytes) + done, count - done);
}

OSErr CFile::Delete() {
  Close();
  if (deferredWrites) {
    // Nothing was written: the file read stays, and the object no longer names it, so that
    // no later Delete can remove it.
    DropDeferredWrites();
    path[0] = 0;
    return noErr;
  }
  for (int attempt = 0;; ++attempt) {
    // The descriptor that tests the lock is kept across the unlink, so that its close, made
    // on the release thread, frees the file instead of the unlink.
    const int probe = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int error = probe >= 0 && HeldElsewhere(probe, F_RDLCK) ? EBUSY : (unlink(path) == 0 ? 0 : errno);
    if (error == 0) {
      ReleaseDeletedFile(probe);
      return noErr;
    }
    if (probe >= 0) close(probe);
    if (error != EBUSY || attempt == kSharingAttempts) return FileError(error, path);
    LogMessage("[ERROR] DeleteFile Permissions error - may be transient - retrying...");
    RetryWait();
  }
}

OSErr CFile::Rename(ConstStr255Param name) {
  std::string newName(reinterpret_cast<const char*>(name + 1), name[0]);
  if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos ||
      newName.find('\0') != std::string::npos) {
    return kBadFileNameErr;
  }
  const char* oldName = NamePart(path);
  std::string newPath = oldName ? std::string(static_cast<const char*>(path), oldName) + newName : newName;
  if (newPath.size() >= std::size_t(kFilePathSize)) return kBadFileNameErr;
  if (newPath == path) return noErr;
  if (renameat2(AT_FDCWD, path, AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return FileError(errno, path);
    // A file system without the no-replace flag: test, then rename.
    struct stat info {};
    if (lstat(newPath.c_str(), &info) == 0) return dupFNErr;
    if (rename(path, newPath.c_str()) != 0) return FileError(errno, path);
  }
  std::memcpy(path, newPath.c_str(), newPath.size() + 1);
  SyncFolderOf(path);
  return noErr;
}

void CFile::GetFileName(StringPtr name) {
  const char* part = NamePart(path);
  if (!part) {
    LogMessage("[ERROR] bad path: %s", path);
    part = path;
  }
  CToPStr(part, name);
}

void CFile::GetFileNameWithoutExtension(StringPtr name) {
  GetFileName(name);
  int length = name[0];
  // A dot that begins the name marks a hidden file, not an extension.
  const auto* first = static_cast<const unsigned char*>(std::memchr(name + 2, '.', length > 1 ? length - 1 : 0));
  if (!first || name + length - first > 10) return;
  for (int i = length; i > 1; --i) {
    if (name[i] == '.') {
      name[0] = std::uint8_t(i - 1);
      return;
    }
  }
}

OSErr CFile::Flush() {
  if (deferredWrites) return noErr;  // nothing written yet
  if (StorageSync(handle) != 0) return FileError(errno, path);
  return noErr;
}

bool CFile::KeepsReadingDescriptor() const {
  return gFastPaths.openKeepsCheckedFile && IsOpen() && !writable;
}

void CFile::DropDeferredWrites() {
  delete deferredWrites;
  deferredWrites = nullptr;
}

OSErr CFile::ReadyToWrite() {
  if (!deferredWrites) return noErr;
  if (!IsOpen()) return ioErr;
  std::string writePath;
  OSErr error = noErr;
  const int fd = deferredWrites->MakeWriteFile(handle, &writePath, &error);
  if (fd < 0) return error ? error : ioErr;
  // The descriptor keeps its number and mark and now names the file written.
  const off_t mark = lseek(handle, 0, SEEK_CUR);
  const bool moved = dup3(fd, handle, O_CLOEXEC) == handle;
  const int dupError = errno;
  close(fd);
  if (!moved) {
    unlink(writePath.c_str());
    return FileError(dupError, path);
  }
  lseek(handle, mark < 0 ? 0 : mark, SEEK_SET);
  DropDeferredWrites();
  SetPath(writePath.c_str());
  return noErr;
}

OSErr CFile::SetPath(const char* newPath) {
  std::size_t length = std::strlen(newPath);
  if (length >= std::size_t(kFilePathSize)) {
    path[0] = 0;
    return kBadFileNameErr;
  }
  std::memcpy(path, newPath, length + 1);
  return noErr;
}

bool IsFileHeldElsewhere(const char* path) { return PathHeldElsewhere(path, F_WRLCK); }

std::FILE* fopen_with_retry(const char* path, const char* mode) {
  if (std::strlen(mode) > 16 || !std::strchr("rwa", mode[0])) {
    errno = EINVAL;
    return nullptr;
  }
  bool update = std::strchr(mode, '+') != nullptr;
  bool writing = update || mode[0] != 'r';
  int flags = update ? O_RDWR : (writing ? O_WRONLY : O_RDONLY);
  if (mode[0] != 'r') flags |= O_CREAT;
  if (mode[0] == 'a') flags |= O_APPEND;
  for (int attempt = 1;; ++attempt) {
    int error = 0;
    int fd = open(path, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
    } else if (writing && HeldElsewhere(fd, F_WRLCK)) {
      close(fd);
      error = EACCES;
    } else {
      if (mode[0] == 'w' && ftruncate(fd, 0) != 0) {
        error = errno;
        close(fd);
      } else if (std::FILE* stream = fdopen(fd, mode)) {
        return stream;
      } else {
        error = errno;
        close(fd);
      }
    }
    if (error == EACCES) {
      LogMessage("[ERROR] fopen permissions error - the file %s appears to be locked by another program or you "
                 "don't have file access rights.",
                 path);
    }
    if (error != EACCES || attempt == kSharingAttempts) {
      errno = error;
      return nullptr;
    }
    RetryWait();
  }
}

OSErr OpenLogTextFile(CFile* logFile, bool shared) {
  logFile->Close();
  int fd = OpenExisting(logFile->path, O_RDWR | O_DSYNC);
  if (fd < 0) return FileError(-fd, logFile->path);
  int error = LockWholeFile(fd, shared ? F_RDLCK : F_WRLCK);
  if (error) {
    close(fd);
    return IsSharingViolation(error) ? opWrErr : FileError(error, logFile->path);
  }
  logFile->handle = fd;
  logFile->writable = true;
  return noErr;
}

std::uint32_t PermissionsOfFile(const char* path) {
  struct stat info {};
  if (!path || stat(path, &info) != 0) return 0600;
  return std::uint32_t(info.st_mode & 0777);
}
