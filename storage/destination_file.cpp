// A file at a user's path: refused kinds, the new file beside the path, the rename.
#include "storage/destination_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/log.h"
#include "foundation/os_error.h"
#include "storage/io_calls.h"
#include "storage/temp_folder.h"

namespace {

// A new file's name keeps at most this much of the destination's name, so that the dot,
// the random part and ".new" still fit in a file name of 255 bytes.
constexpr std::size_t kNameKept = 200;
constexpr int kNewNameAttempts = 8;

// What stands at path, in the words of the refusal; null for nothing or a regular file.
const char* RefusedKind(const char* path) {
  struct stat info {};
  if (lstat(path, &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "something other than a file";
}

}  // namespace

std::string DestinationRefusal(const char* path) {
  const char* kind = RefusedKind(path);
  if (!kind) return "";
  return std::string(path) + " is " + kind + ", not a file: it is left as it is";
}

CDestinationFile::CDestinationFile(std::string path, mode_t mode, bool exactMode)
    : mPath(std::move(path)), mMode(mode), mExactMode(exactMode) {}

CDestinationFile::~CDestinationFile() { Discard(); }

OSErr CDestinationFile::Refuse() {
  mRefusal = DestinationRefusal(mPath.c_str());
  if (mRefusal.empty()) mRefusal = mPath + " changed while it was written: it is left as it is";
  LogMessage("[ERROR] %s", mRefusal.c_str());
  return kDestinationRefusedErr;
}

OSErr CDestinationFile::Begin() {
  Discard();
  mRefusal.clear();
  if (RefusedKind(mPath.c_str())) return Refuse();
  const std::size_t slash = mPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : mPath.substr(0, slash + 1);
  const std::string name = mPath.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kNameKept);
  std::string candidate;
  int fd = -1;
  for (int attempt = 0; attempt < kNewNameAttempts && fd < 0; ++attempt) {
    candidate = folder + "." + name + "." + RandomNameSuffix(8) + ".new";
    fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mMode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return TranslateWindowsFsError(errno, candidate.c_str());
  if (mExactMode) fchmod(fd, mMode);  // the umask may have narrowed it
  mFd = fd;
  mNewPath = candidate;
  return noErr;
}

OSErr CDestinationFile::Commit() {
  if (mFd < 0) return ioErr;
  OSErr result = noErr;
  if (StorageSync(mFd) != 0) result = TranslateWindowsFsError(errno, mNewPath.c_str());
  close(mFd);
  mFd = -1;
  // Looked at again: something else may have been put there while the file was written.
  if (result == noErr && RefusedKind(mPath.c_str())) result = Refuse();
  if (result == noErr && rename(mNewPath.c_str(), mPath.c_str()) != 0)
    result = TranslateWindowsFsError(errno, mPath.c_str());
  if (result != noErr) {
    unlink(mNewPath.c_str());
    mNewPath.clear();
    return result;
  }
  mNewPath.clear();
  SyncFolderOf(mPath);
  return noErr;
}

void CDestinationFile::Discard() {
  if (mFd >= 0) close(mFd);
  mFd = -1;
  if (!mNewPath.empty()) unlink(mNewPath.c_str());
  mNewPath.clear();
}

OSErr TryDestination(const std::string& path, std::string* refusal) {
  CDestinationFile trial(path);
  const OSErr error = trial.Begin();
  if (refusal) *refusal = trial.Refusal();
  return error;
}

OSErr WriteWholeDestination(const std::string& path, std::string_view bytes, mode_t mode) {
  CDestinationFile destination(path, mode);
  OSErr result = destination.Begin();
  for (std::size_t done = 0; result == noErr && done < bytes.size();) {
    const ssize_t wrote = StorageWrite(destination.Descriptor(), bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) result = wrote < 0 ? TranslateWindowsFsError(errno, destination.NewPath().c_str()) : ioErr;
    done += wrote > 0 ? std::size_t(wrote) : 0;
  }
  if (result == noErr) result = destination.Commit();
  return result;
}
