// The atomic replacement of a file's content: new file beside it, sync, rename, sync.
#include "storage/data_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/log.h"
#include "foundation/os_error.h"
#include "storage/io_calls.h"
#include "storage/temp_folder.h"

namespace {

// Something stands at path that is not a regular file (a link, a folder, a device, a FIFO):
// replacing it would put the new file in its place, so it is refused.
bool HoldsOtherThanAFile(const char* path) {
  struct stat info {};
  return lstat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

OSErr RefuseOtherThanAFile(const char* path) {
  LogMessage("[ERROR] %s is not a regular file: it is not replaced", path);
  return dupFNErr;
}

}  // namespace

OSErr ReplaceFileAtomically(const char* path, mode_t mode, const std::function<OSErr(int fd)>& write) {
  if (HoldsOtherThanAFile(path)) return RefuseOtherThanAFile(path);
  std::string target(path);
  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = folder + "." + name + "." + RandomNameSuffix(8) + ".new";
    fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return TranslateWindowsFsError(errno, temporary.c_str());
  fchmod(fd, mode);  // the umask may have narrowed it

  OSErr result = write(fd);
  if (result == noErr && StorageSync(fd) != 0) result = TranslateWindowsFsError(errno, temporary.c_str());
  close(fd);
  // Looked at again: something else may have been put there while the file was written.
  if (result == noErr && HoldsOtherThanAFile(path)) result = RefuseOtherThanAFile(path);
  if (result == noErr && rename(temporary.c_str(), path) != 0) result = TranslateWindowsFsError(errno, path);
  if (result != noErr) {
    unlink(temporary.c_str());
    return result;
  }
  SyncFolderOf(target);
  return noErr;
}
