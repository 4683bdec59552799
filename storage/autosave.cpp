// Autosave files and the clean-up of leftover working copies.
#include "storage/autosave.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/path_switches.h"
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
  // The folder is listed before the lock is asked for, which is then taken only where a
  // working copy's name is found (gFastPaths.tempsListedFirst; else first, at every call).
  // A copy named after the listing was made after it: by a live instance (locked, or too
  // young), or left by a crash since, for the next clean-up to find, as a clean-up that
  // listed under the lock at that moment would have left it. Each name listed is judged
  // under the lock as ever (DeleteIfLeftover), so that a copy put back or held meanwhile by
  // another instance is not deleted; of two instances cleaning at once, the one that cannot
  // have the lock leaves the names to the other.
  std::optional<StInstanceLock> lock;
  if (!gFastPaths.tempsListedFirst && !lock.emplace(folderPath, 1, nullptr, 0).Held()) return;
  DIR* entries = opendir(folderPath.c_str());
  if (!entries) return;
  const std::string documentEnding = "." + FileTypeExtension(MakeFourCharCode("BVD8"));
  std::vector<std::string> names;
  while (const dirent* entry = readdir(entries)) {
    if (IsWorkingCopyName(entry->d_name, documentEnding)) names.emplace_back(entry->d_name);
  }
  if (!lock && !names.empty()) lock.emplace(folderPath, 1, nullptr, 0);
  if (lock && lock->Held()) {
    for (const std::string& name : names) DeleteIfLeftover(dirfd(entries), name.c_str());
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
