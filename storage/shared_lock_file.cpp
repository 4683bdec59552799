/*
 * Turns lock names into single-byte kernel locks on a file beside the document. A key is hashed to
 * an offset, the kernel decides between holders, and mHeld remembers which offsets this holder
 * won, so a repeated TryLock or a Holds needs no system call. mFd and mHeld must agree: offsets
 * are present only while the file is open. The document's holder is a global pointer that
 * DocumentLockFile opens on demand.
 */
#include "storage/shared_lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "storage/special_folders.h"

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
// 62 bits keep the offset, after adding 1, at most 2^62, which fits a signed 64-bit off_t.
constexpr std::uint64_t kOffsetMask = (1ull << 62) - 1;

CSharedLockFile* gDocumentLockFile = nullptr;
const ProcessStateReset kResetDocumentLockFile([] { gDocumentLockFile = nullptr; });

// The byte that stands for the key: 1 + (FNV-1a of the folded key mod 2^62).
std::int64_t KeyOffset(std::string_view key) {
  std::uint64_t hash = kFnvOffset;
  for (unsigned char c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    hash = (hash ^ c) * kFnvPrime;
  }
  return std::int64_t(hash & kOffsetMask) + 1;
}

// F_SETLK-style request on one byte: 0 or errno.
int LockByte(int fd, short type, std::int64_t offset) {
  // Zeroing matters: open-file-description locks require l_pid to be 0.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = off_t(offset);
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

}  // namespace

std::string CSharedLockFile::LockFilePath(const std::string& documentPath) {
  const std::size_t slash = documentPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : documentPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? documentPath : documentPath.substr(slash + 1);
  return folder + "." + name + ".bvlocks";
}

OSErr CSharedLockFile::Open(const std::string& documentPath) {
  Close();
  const std::string path = LockFilePath(documentPath);
  // Close-on-exec keeps a started program from inheriting the description, which would keep the
  // locks alive after Close.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return TranslateWindowsFsError(errno, path.c_str());
  mFd = fd;
  return noErr;
}

void CSharedLockFile::Close() {
  if (mFd < 0) return;
  close(mFd);  // the open file description goes, and its locks with it
  mFd = -1;
  // Offsets left here would make TryLock after a new Open claim locks the kernel has dropped.
  mHeld.clear();
}

bool CSharedLockFile::TryLock(std::string_view key) {
  if (mFd < 0) return false;
  const std::int64_t offset = KeyOffset(key);
  if (mHeld.count(offset)) return true;
  if (LockByte(mFd, F_WRLCK, offset) != 0) return false;
  mHeld.insert(offset);
  return true;
}

void CSharedLockFile::Unlock(std::string_view key) {
  const std::int64_t offset = KeyOffset(key);
  if (mFd < 0 || !mHeld.erase(offset)) return;
  LockByte(mFd, F_UNLCK, offset);
}

bool CSharedLockFile::Holds(std::string_view key) const { return mFd >= 0 && mHeld.count(KeyOffset(key)) != 0; }

std::string RecordLockKey(std::int16_t table, std::uint32_t sequence) {
  return "record/" + std::to_string(table) + "/" + std::to_string(sequence);
}

CSharedLockFile* DocumentLockFile() {
  // A closed holder is tried again on each call, so a failed open isn't final.
  if (!gDocumentLockFile || gDocumentLockFile->IsOpen()) return gDocumentLockFile;
  const std::string document = DocumentFileSpec.GetPathString();
  if (document.empty()) return nullptr;
  if (const OSErr error = gDocumentLockFile->Open(document)) {
    LogMessage("[ERROR] %d: no shared locks for %s", int(error), document.c_str());
    return nullptr;
  }
  return gDocumentLockFile;
}

// Stores the pointer without owning it; the installed object must outlive its use here.
void SetDocumentLockFile(CSharedLockFile* file) { gDocumentLockFile = file; }
