// The atomic replacement of a file's content: new file beside it, sync, rename, sync.
#include "storage/data_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/os_error.h"
#include "storage/io_calls.h"
#include "storage/temp_folder.h"

OSErr ReplaceFileAtomically(const char* path, mode_t mode, const std::function<OSErr(int fd)>& write) {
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
  if (result == noErr && rename(temporary.c_str(), path) != 0) result = TranslateWindowsFsError(errno, path);
  if (result != noErr) {
    unlink(temporary.c_str());
    return result;
  }
  SyncFolderOf(target);
  return noErr;
}
