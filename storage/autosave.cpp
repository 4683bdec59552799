// Autosave files and the clean-up of leftover working copies.
#include "storage/autosave.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/working_copy_lock.h"
#include "storage/x_data_file.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsWorkingCopyName(const std::string& name, const std::string& documentEnding) {
  return name.rfind(kWorkingCopyPrefix, 0) == 0 && name.size() > sizeof kWorkingCopyPrefix - 1 + documentEnding.size() &&
         EndsWith(name, documentEnding);
}

// Deletes the entry name of the open folder when it is a regular file that nobody holds
// (an exclusive lock can be had) and that has been left alone long enough. The lock is
// kept until the name is gone, so no instance can open the copy in between.
void DeleteIfLeftover(int folder, const char* name) {
  int fd = openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {}, named {};
  bool leftover = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                  std::time(nullptr) - opened.st_mtime >= kLeftoverAgeSeconds && TryLockWholeFile(fd, F_WRLCK) == 0 &&
                  fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
                  named.st_dev == opened.st_dev;
  if (leftover && unlinkat(folder, name, 0) != 0) {
    LogMessage("[ERROR] KillTemps could not delete %s (%d)", name, errno);
  }
  close(fd);
}

}  // namespace

void KillTemps(const char* folder) {
  if (dontKillTemps || !folder || !folder[0]) return;
  std::string folderPath = folder;
  if (folderPath.back() != '/') folderPath += '/';
  StInstanceLock lock(folderPath, 1, nullptr, 0);
  if (!lock.Held()) return;
  DIR* entries = opendir(folderPath.c_str());
  if (!entries) return;
  std::string documentEnding = "." + FileTypeExtension(MakeFourCharCode("BVD8"));
  while (const dirent* entry = readdir(entries)) {
    if (IsWorkingCopyName(entry->d_name, documentEnding)) DeleteIfLeftover(dirfd(entries), entry->d_name);
  }
  closedir(entries);
}

std::string AutosaveFileName(ConstStr255Param name, FourCharCode fileType) {
  char middle[40];
  std::snprintf(middle, sizeof middle, " %x %d.", unsigned(Ticks()), int(getpid()));
  std::string caller = PathComponentFromText(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
  return "Autosave " + caller + middle + FileTypeExtension(fileType);
}

CXDataFile* MakeAutosaveFile(ConstStr255Param name, FourCharCode fileType) {
  CFileSpec spec;
  if (!spec.SpecifyInMagicFolderC(kMagicAutosave, AutosaveFileName(name, fileType).c_str(), kMagicMayBeNew) &&
      spec.IsEmpty()) {
    return nullptr;
  }
  auto* file = new CXDataFile(spec.path);
  if (!file->GetPath()[0] || file->CreateReplacing(kCreatorCode, fileType, false) != noErr) {
    file->Dispose();
    return nullptr;
  }
  return file;
}
