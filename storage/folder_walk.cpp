// Folder walks over opendir/readdir; deletion descends through descriptors opened without
// following links (openat, unlinkat), so a link inside the tree never leads out of it.
#include "storage/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"

namespace {

// The names of a listed folder except "." and "..", in walk order. A folder that cannot
// be listed gives none. Takes ownership of fd (closed in every case).
std::vector<std::string> SortedNames(int fd) {
  std::vector<std::string> names;
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    Str255 pa, pb;
    CToPStr(a.c_str(), pa);
    CToPStr(b.c_str(), pb);
    int order = PStrCompare(pa, pb);
    return order != 0 ? order < 0 : a < b;
  });
  return names;
}

int OpenFolder(const char* path, int extraFlags) {
  return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
}

// Deletes what the folder open at fd holds; folderPath names it in messages.
void DeleteContents(int fd, const std::string& folderPath) {
  for (const std::string& name : SortedNames(fcntl(fd, F_DUPFD_CLOEXEC, 0))) {
    std::string entryPath = folderPath + "/" + name;
    struct stat info {};
    if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        DeleteContents(child, entryPath);
        close(child);
      }
      unlinkat(fd, name.c_str(), AT_REMOVEDIR);  // a folder that kept something stays
      continue;
    }
    if (unlinkat(fd, name.c_str(), 0) != 0) {
      LogMessage("[ERROR] got error %d", int(TranslateWindowsFsError(errno, entryPath.c_str())));
    }
  }
}

}  // namespace

bool ForEachFileInFolder(void* context, const CFileSpec* folder, int depth, int maxDepth, FolderWalkProc callback) {
  if (!folder || !folder->valid) return true;
  int fd = OpenFolder(folder->path, 0);
  bool result = true;
  for (const std::string& name : SortedNames(fd)) {
    CFileSpec entry;
    if (!entry.MakeChild(*folder, name.c_str())) continue;  // too long to name
    entry.valid = folder->valid;
    struct stat info {};
    if (stat(entry.path, &info) != 0 && lstat(entry.path, &info) != 0) continue;  // gone meanwhile
    entry.entrySize = std::uint32_t(info.st_size);
    if (S_ISDIR(info.st_mode)) {
      if (depth + 1 > maxDepth) continue;
      entry.isFolder = 1;
      if (callback(context, &entry, depth + 1, true)) {
        result = false;
        continue;
      }
      result = ForEachFileInFolder(context, &entry, depth + 1, maxDepth, callback);
      continue;
    }
    result = callback(context, &entry, depth + 1, false);
    if (result) break;
  }
  return result;
}

bool ForEachFileInFolderLocked(void* context, const CFileSpec* folder, int depth, int maxDepth,
                               FolderWalkProc callback) {
  const CRecursiveMutexLock hold(FolderWalkLock);
  return ForEachFileInFolder(context, folder, depth, maxDepth, callback);
}

bool DeleteFolderTree(const CFileSpec* folder) {
  if (!folder || !folder->valid) return false;
  std::string path(folder->path);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  int fd = OpenFolder(path.c_str(), O_NOFOLLOW);
  if (fd >= 0) {
    DeleteContents(fd, path);
    close(fd);
  }
  return rmdir(path.c_str()) == 0;
}
