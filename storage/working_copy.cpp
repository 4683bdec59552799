// Making the working copy of a document and putting it back. Putting back is a rename
// over the document after the copy is synced, then a sync of the folder: a crash at any
// point leaves the document's path holding the old or the new document whole. The old
// document keeps a second name "<path><n>.bak" until the new one is durable.
#include "storage/working_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/param_text.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "storage/autosave.h"
#include "storage/deferred_working_copy.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/special_folders.h"
#include "storage/temp_folder.h"
#include "storage/working_copy_lock.h"
#include "storage/x_data_file.h"
#include "storage/io_calls.h"

CXDataFile* CurrentDocumentFile = nullptr;
CXDataFile* DocumentHoldFile = nullptr;
std::int32_t unsavedChangeCount = 0;
bool dontKillTemps = false;
void (*gSaveStepHook)(int step) = nullptr;

void SetCurrentDocumentFile(CXDataFile* file) { CurrentDocumentFile = file; }
void SetDocumentHoldFile(CXDataFile* file) { DocumentHoldFile = file; }

namespace {

// The working copy's files belong to the open document, which its close releases.
const ProcessStateReset kResetWorkingCopyFlags([] {
  unsavedChangeCount = 0;
  dontKillTemps = false;
  gSaveStepHook = nullptr;
});

alignas(alignof(std::max_align_t)) char sStopMarker;

constexpr int kBackupRenameAttempts = 3;
constexpr int kLockAttempts = 6;
constexpr int kLockWaitMilliseconds = 300;
constexpr int kMoveAttempts = 6;
constexpr int kBackupDeleteAttempts = 4;
constexpr int kMoveWaitMilliseconds = 330;
constexpr int kNameAttempts = 100;
constexpr OSErr kParamErr = -50;

void ReachedStep(int step) {
  if (gSaveStepHook) gSaveStepHook(step);
}

// The folder part of path, ending in '/' ("./" for a bare name).
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the file's data to the device: 0 or errno.
int SyncFile(const char* path) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = StorageSync(fd) == 0 ? 0 : errno;
  close(fd);
  return error;
}

// A read lock on the file at path, kept while the descriptor is open: it can be had unless
// another holder has the file open for writing, which is what makes replacing or moving it
// a sharing violation. Returns the descriptor (-1 when there is no file) or sets *busy.
int HoldForReading(const char* path, bool* busy) {
  *busy = false;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int error = TryLockWholeFile(fd, F_RDLCK);
  if (error == EAGAIN || error == EACCES) {
    *busy = true;
    close(fd);
    return -1;
  }
  return fd;
}

void LogVirusScannerLines() {
  LogMessage("[ERROR] There is probably virus scanner software on this computer that is interfering with the "
             "operation of Brantovale");
  LogMessage("[ERROR] Please configure virus scanners to not scan this folder");
}

// The document path with the extension of the current document type.
std::string CurrentTypePath(const std::string& path) {
  std::string extension = FileTypeExtension(MakeFourCharCode("BVD8"));
  int dot = PathExtensionOffset(path.c_str());
  return dot < 0 ? path + "." + extension : path.substr(0, std::size_t(dot) + 1) + extension;
}

// The backup "<path><n>.bak" of the document at path, as saves number them.
std::string BackupPath(const std::string& path, int n) { return path + std::to_string(n) + ".bak"; }

// The first "<path><n>.bak" that does not exist.
std::string FreeBackupPath(const std::string& path) {
  for (int n = 0;; ++n) {
    std::string candidate = BackupPath(path, n);
    if (!FileExistsAnyExtension(candidate.c_str())) return candidate;
  }
}

// Step 3: the old document gets a second name, so its state survives until the new one is
// durable. The document's own path is never empty. False when no backup could be kept.
bool KeepBackup(const std::string& original, const std::string& backup) {
  for (int attempt = 1; attempt <= kBackupRenameAttempts; ++attempt) {
    bool busy = false;
    int probe = HoldForReading(original.c_str(), &busy);
    if (probe >= 0) close(probe);
    if (busy) {
      LogMessage("[ERROR] MoveFile failed - some other software has opened the original file we just closed. "
                 "Waiting 330ms before retry...");
      LogVirusScannerLines();
      WorkingCopyWait(kMoveWaitMilliseconds);
      continue;
    }
    if (link(original.c_str(), backup.c_str()) == 0) return true;
    if (errno == ENOENT) return false;  // nothing to keep
  }
  return false;
}

// Copies the file at from into a new file at to (created exclusively, with from's
// permission bits) and syncs it: 0 or errno. The new file is removed when the copy fails.
int CopyFileExclusive(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    int error = errno;
    close(in);
    return error;
  }
  struct stat source {};
  int error = fstat(in, &source) == 0 && fchmod(out, source.st_mode & 07777) == 0 ? 0 : errno;
  char buffer[65536];
  while (!error) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    for (ssize_t done = 0; done < got && !error;) {
      ssize_t put = StorageWrite(out, buffer + done, std::size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) error = put < 0 ? errno : ENOSPC;
      done += put > 0 ? put : 0;
    }
  }
  if (!error && StorageSync(out) != 0) error = errno;
  close(out);
  close(in);
  if (error) unlink(to.c_str());
  return error;
}

// Gives the copy the document's permission bits, so that saving does not change who may
// read or write the document.
void KeepPermissions(const std::string& document, int copyHandle, const std::string& copy) {
  struct stat info {};
  if (stat(document.c_str(), &info) != 0) return;
  if (copyHandle >= 0) {
    fchmod(copyHandle, info.st_mode & 07777);
  } else {
    chmod(copy.c_str(), info.st_mode & 07777);
  }
}

// rename(2), or with mayReplace false a rename that never replaces: 0 or errno.
int RenameFile(const std::string& from, const std::string& to, bool mayReplace) {
  int result = mayReplace ? rename(from.c_str(), to.c_str())
                          : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  return result == 0 ? 0 : errno;
}

// A rename between file systems (or mount points of one): the copy is first copied and
// synced under a working-copy name beside to, then that is renamed. 0 or errno.
int CopyThenRename(const std::string& from, const std::string& to, bool mayReplace) {
  std::string staged = FolderOf(to) + kWorkingCopyPrefix + RandomNameSuffix(12) + "." +
                       FileTypeExtension(MakeFourCharCode("BVD8"));
  int error = CopyFileExclusive(from, staged);
  if (!error) error = RenameFile(staged, to, mayReplace);
  unlink(error ? staged.c_str() : from.c_str());
  return error;
}

// One attempt of step 7: renames the working copy to target. A document held for writing
// elsewhere is never replaced; a target other than the document is never replaced at all.
// probeCopy: the copy is not held by the caller, so another holder may have it. 0 or errno.
int MoveIntoPlace(const std::string& copy, const std::string& target, bool mayReplace, bool probeCopy) {
  bool busy = false;
  int copyProbe = probeCopy ? HoldForReading(copy.c_str(), &busy) : -1;
  if (copyProbe >= 0) close(copyProbe);
  if (busy) {
    LogMessage("[ERROR] MoveFile failed (%d)- some other software has opened the temp file we just closed. Waiting "
               "330ms before retry...",
               EAGAIN);
    LogVirusScannerLines();
    return EAGAIN;
  }
  int targetHold = HoldForReading(target.c_str(), &busy);
  int error = 0;
  if (busy) {
    error = EAGAIN;
  } else {
    error = RenameFile(copy, target, mayReplace);
    if (error == EXDEV) error = CopyThenRename(copy, target, mayReplace);
  }
  if (targetHold >= 0) close(targetHold);
  if (error) LogMessage("[ERROR] MoveFile %s -> %s failed (%d)", copy.c_str(), target.c_str(), error);
  return error;
}

// The recovered-changes name in folder: "<name> RECOVERED.brantovale", then
// "<name> RECOVERED <n>.brantovale" from 2 on.
std::string RecoveredPath(const std::string& folder, const std::string& name, int n) {
  std::string suffix = n < 2 ? " RECOVERED.brantovale" : " RECOVERED " + std::to_string(n) + ".brantovale";
  return folder + name + suffix;
}

// Places the working copy under the first free recovered-changes name: in the document's
// folder, else in the user's documents folder, home folder or, last, under that name in its
// own folder (a file left under a working copy's name would be deleted by a later
// clean-up). The path on success, else empty.
std::string RecoveryMove(const std::string& copy, const std::string& original) {
  CFileSpec document;
  Str255 name = {0};
  if (document.SetPath(original.c_str())) document.GetName(name);
  StripKnownExtension(name);
  std::string plain = PathComponentFromText(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
  if (plain.empty()) plain = "Untitled";

  std::vector<std::string> folders = {FolderOf(original)};
  for (int kind : {int(kMagicDocuments), int(kMagicHome)}) {
    CFileSpec place;
    place.SpecifyInMagicFolderC(kind, plain.c_str(), kMagicMayBeNew);
    if (!place.IsEmpty()) folders.push_back(FolderOf(place.path));
  }
  folders.push_back(FolderOf(copy));
  for (const std::string& folder : folders) {
    for (int n = 1; n <= kNameAttempts; ++n) {
      std::string target = RecoveredPath(folder, plain, n);
      int error = RenameFile(copy, target, false);
      if (error == EXDEV) {
        error = CopyFileExclusive(copy, target);
        if (!error) unlink(copy.c_str());
      }
      if (!error) {
        SyncFolderOf(target);
        return target;
      }
      if (error != EEXIST) break;  // this folder cannot take it: the next one
    }
  }
  return std::string();
}

// Removes path, retrying as a held file may be released; logs each failure.
void DeleteBackup(const std::string& backup) {
  for (int attempt = 1; attempt <= kBackupDeleteAttempts; ++attempt) {
    if (unlink(backup.c_str()) == 0 || errno == ENOENT) return;
    LogMessage("[ERROR] MoveFile succeeded but DeleteFile failed for %s (%d)", backup.c_str(), errno);
    WorkingCopyWait(kMoveWaitMilliseconds);
  }
}

// Makes the working copy of engineFile (closed, naming the document), exchanges the two
// paths so that engineFile names the copy, opens it read-write for the engine and holds
// the document open read-write; sets the globals. With the deferred working copy on, the
// engine reads the document until its first write makes the copy.
OSErr StartWorkingCopy(CXDataFile* engineFile, bool reopening) {
  OSErr error = noErr;
  if (gPathSettings.deferredWorkingCopy && !engineFile->decryptOnRead) {
    // The copy is made at the first write (one read through decryption is copied as read).
    CXDataFile* held = nullptr;
    error = OpenWithDeferredWorkingCopy(engineFile, &held);
    if (error) return error;
    CurrentDocumentFile = engineFile;
    DocumentHoldFile = held;
    DocumentFileSpec.SetPath(held->GetPath());
    unsavedChangeCount = 0;
    return noErr;
  }
  CXDataFile* copy = engineFile->BackupDataFile(&error, reopening);
  if (copy == kBackupStopped) return kCopyStopped;
  if (!copy) return error;
  std::string documentPath = engineFile->GetPath();
  engineFile->SetPath(copy->GetPath());
  copy->SetPath(documentPath.c_str());
  error = engineFile->Open(GENERIC_READ | GENERIC_WRITE);
  if (error) LogMessage("[ERROR] Error reopening temp file after making temp file (%d)", error);
  if (!error) error = copy->Open(GENERIC_READ | GENERIC_WRITE);
  if (error) {
    engineFile->Delete();
    engineFile->SetPath(documentPath.c_str());
    copy->Dispose();
    return error;
  }
  CurrentDocumentFile = engineFile;
  DocumentHoldFile = copy;
  DocumentFileSpec.SetPath(documentPath.c_str());
  unsavedChangeCount = 0;
  return noErr;
}

}  // namespace

CXDataFile* const kBackupStopped = reinterpret_cast<CXDataFile*>(&sStopMarker);

std::string WorkingCopyFolderFor(const char* documentPath, OSErr* error) {
  *error = noErr;
  std::string temp = PrivateTempFolder();
  if (temp.empty()) {
    *error = permErr;
    return temp;
  }
  if (temp.size() > kMaxWorkingCopyFolderPath) {
    LogMessage("[ERROR] tmp path too long (CXDataFile::BackupDataFile): %s", temp.c_str());
    *error = kBadFileNameErr;
    return std::string();
  }
  // A copy on another file system could not be renamed over the document.
  std::string documentFolder = FolderOf(documentPath);
  struct stat tempInfo {}, documentInfo {};
  if (stat(temp.c_str(), &tempInfo) == 0 && stat(documentFolder.c_str(), &documentInfo) == 0 &&
      tempInfo.st_dev != documentInfo.st_dev) {
    return documentFolder;
  }
  return temp;
}

std::string WorkingCopyName(int attempt, const std::string& extension) {
  char middle[64];
  std::snprintf(middle, sizeof middle, "%d-%08x%d-", int(getpid()), unsigned(DateTimeNow()), attempt);
  return kWorkingCopyPrefix + std::string(middle) + RandomNameSuffix(8) + "." + extension;
}

CXDataFile* CXDataFile::BackupDataFile(OSErr* error, bool reopening) {
  *error = noErr;
  CXDataFile* copy = nullptr;
  for (int attempt = 0;; ++attempt) {
    std::string folder = WorkingCopyFolderFor(path, error);
    if (folder.empty()) return nullptr;
    if (attempt == 0) KillTemps(folder.c_str());
    copy = new CXDataFile;
    if (copy->SetPath((folder + WorkingCopyName(attempt, GetExtension())).c_str()) != noErr) {
      *error = kBadFileNameErr;
      copy->Dispose();
      return nullptr;
    }
    // Never readable more widely than the document, wherever the temporary folder is.
    copy->createMode = PermissionsOfFile(path);
    // A copy left by a crash is garbage (KillTemps), and putting it back syncs the folder
    // it is renamed into: its name need not be durable now.
    copy->durableName = false;
    // The type from the path alone: looking on disk could make this object name another file.
    *error = copy->Create(kCreatorCode, FileTypeFromExtension(GetExtension()), false);
    if (*error == dupFNErr && attempt + 1 < kNameAttempts) {
      copy->Dispose();
      continue;
    }
    break;
  }
  Str255 displayName;
  GetDisplayName(displayName);
  ParamText(displayName, nullptr, nullptr, nullptr);
  if (*error) {
    LogMessage("[ERROR] failed to create temp file (%d)", *error);
    copy->Dispose();
    return nullptr;
  }
  *error = copy->Open(GENERIC_READ | GENERIC_WRITE);
  if (*error) {
    LogMessage("[ERROR] failed to open temp file (%d)", *error);
    copy->Delete();
    copy->Dispose();
    return nullptr;
  }
  *error = Open(GENERIC_READ);
  if (*error) {
    LogMessage("[ERROR] failed to open original file (%d)", *error);
    Close();
    copy->Delete();
    copy->Dispose();
    return nullptr;
  }
  OSErr result = noErr;
  try {
    result = CopyTo(copy, reopening ? kReopeningProgressMessage : kOpeningProgressMessage, true);
  } catch (...) {
    // Damage met while the blocks are taken in fails the open: the copy goes with it.
    copy->Close();
    Close();
    copy->Delete();
    copy->Dispose();
    throw;
  }
  copy->Close();
  Close();
  if (result == noErr) return copy;
  copy->Delete();
  copy->Dispose();
  if (result == kCopyStopped) return kBackupStopped;
  LogMessage("[ERROR] copy to temp failed (%d)", result);
  *error = result;
  return nullptr;
}

OSErr CopyTempToOrigAndDelete(CXDataFile* heldDocument, CXDataFile* workingCopy) {
  if (!heldDocument || !workingCopy || !heldDocument->GetPath()[0] || !workingCopy->GetPath()[0]) return kParamErr;
  if (workingCopy->WritesDeferred()) {
    // Nothing was ever written, so no copy was made: the document holds the work as it is.
    workingCopy->Close();
    workingCopy->DropDeferredWrites();
    heldDocument->Close();
    return noErr;
  }
  const std::string original = heldDocument->GetPath();
  const std::string copy = workingCopy->GetPath();

  const std::string backup = FreeBackupPath(original);
  ReachedStep(1);
  heldDocument->Close();
  ReachedStep(2);
  bool backupKept = KeepBackup(original, backup);
  ReachedStep(3);
  const std::string target = CurrentTypePath(original);
  ReachedStep(4);
  StInstanceLock lock(FolderOf(copy), kLockAttempts, "[ERROR] CopyTempToOrigAndDelete waiting on KillTemps semaphore",
                      kLockWaitMilliseconds);
  ReachedStep(5);
  // The copy's data must be on the device before its name replaces the document. A copy
  // that is open stays open, and so locked against clean-ups, until it has its new name.
  bool copyOpen = workingCopy->IsOpen();
  KeepPermissions(original, copyOpen ? workingCopy->GetHandle() : -1, copy);
  OSErr syncError = copyOpen ? workingCopy->Flush() : noErr;
  int lastError = copyOpen ? 0 : SyncFile(copy.c_str());
  if (syncError || lastError) {
    LogMessage("[ERROR] could not write the working copy %s to disk (%d)", copy.c_str(), syncError ? syncError : lastError);
  }
  ReachedStep(6);
  bool moved = false;
  for (int attempt = 1; attempt <= kMoveAttempts && !moved && !syncError && !(attempt == 1 && lastError); ++attempt) {
    if (attempt > 1) WorkingCopyWait(kMoveWaitMilliseconds);
    lastError = MoveIntoPlace(copy, target, target == original, !copyOpen);
    moved = lastError == 0;
  }
  if (moved) {
    workingCopy->Close();
    // A document of an older type was saved under the current extension: its old name goes
    // as the rename aside of the original protocol would have taken it. With one sync of
    // the folder for the rename and the removals, a crash before it ends leaves the path
    // holding the old document (its journal then replays the work) or the new one, a
    // second name of the old document beside it or not: the cases of a sync after each.
    if (gFastPaths.oneFolderSyncAtSave) {
      if (target != original) unlink(original.c_str());
      if (backupKept) DeleteBackup(backup);
      SyncFolderOf(target);
      ReachedStep(7);
    } else {
      SyncFolderOf(target);
      ReachedStep(7);
      if (target != original) unlink(original.c_str());
      if (backupKept) DeleteBackup(backup);
      SyncFolderOf(original);
    }
    ReachedStep(8);
    lock.Release();
    heldDocument->SetPath(target.c_str());
    return noErr;
  }

  // Still under the lock, so that no clean-up takes the copy before it is safe.
  std::string recovered = RecoveryMove(copy, original);
  workingCopy->Close();
  lock.Release();
  if (!recovered.empty()) {
    LogMessage("DESTINATION LOCKED!! Recovered changes to  %s", recovered.c_str());
  } else {
    LogMessage("[ERROR] Failed emergency move");
  }
  // The document was never moved aside, so its second name is not needed.
  if (backupKept) DeleteBackup(backup);
  ReachedStep(9);
  if (syncError) return syncError;
  OSErr result = TranslateWindowsFsError(lastError, nullptr);
  return result ? result : ioErr;
}

bool FileExistsAnyExtension(const char* path) {
  struct stat info {};
  if (PathExtensionOffset(path) >= 0) return lstat(path, &info) == 0;
  if (lstat(path, &info) == 0) return true;
  std::string folder = FolderOf(path);
  std::string stem = NameOf(path) + ".";
  DIR* entries = opendir(folder.c_str());
  if (!entries) return false;
  bool found = false;
  while (const dirent* entry = readdir(entries)) {
    if (std::strncmp(entry->d_name, stem.c_str(), stem.size()) == 0) {
      found = true;
      break;
    }
  }
  closedir(entries);
  return found;
}

std::vector<std::string> FindOrphanedBackups(const char* documentPath) {
  std::vector<std::string> backups;
  std::string folder = FolderOf(documentPath);
  std::string stem = NameOf(documentPath);
  DIR* entries = opendir(folder.c_str());
  if (!entries) return backups;
  while (const dirent* entry = readdir(entries)) {
    std::string name = entry->d_name;
    if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - 4, 4, ".bak") != 0) {
      continue;
    }
    std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
    if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      backups.push_back(folder + name);
    }
  }
  closedir(entries);
  std::sort(backups.begin(), backups.end());
  return backups;
}

namespace {

// The backups "<documentPath><n>.bak" from n = 0 on up to the first that is missing, in the
// order FindOrphanedBackups gives them.
std::vector<std::string> BackupsByName(const char* documentPath) {
  std::vector<std::string> backups;
  for (int n = 0;; ++n) {
    std::string name = BackupPath(documentPath, n);
    struct stat info {};
    if (lstat(name.c_str(), &info) != 0) break;
    backups.push_back(std::move(name));
  }
  std::sort(backups.begin(), backups.end());
  return backups;
}

}  // namespace

std::vector<std::string> CheckOrphanedBackups(const char* documentPath) {
  struct stat document {};
  const bool present = lstat(documentPath, &document) == 0;
  std::vector<std::string> backups =
      present && gFastPaths.backupsProbedByName ? BackupsByName(documentPath) : FindOrphanedBackups(documentPath);
  std::vector<std::string> kept;
  const std::string* newest = nullptr;
  struct timespec newestTime {};
  for (const std::string& backup : backups) {
    LogMessage("[ERROR] found a backup left by an interrupted save: %s", backup.c_str());
    struct stat info {};
    if (lstat(backup.c_str(), &info) != 0) continue;
    if (present && info.st_ino == document.st_ino && info.st_dev == document.st_dev) {
      unlink(backup.c_str());  // only a second name of the document itself
      continue;
    }
    if (!newest || info.st_mtim.tv_sec > newestTime.tv_sec ||
        (info.st_mtim.tv_sec == newestTime.tv_sec && info.st_mtim.tv_nsec > newestTime.tv_nsec)) {
      newest = &backup;
      newestTime = info.st_mtim;
    }
    kept.push_back(backup);
  }
  if (!present && newest &&
      renameat2(AT_FDCWD, newest->c_str(), AT_FDCWD, documentPath, RENAME_NOREPLACE) == 0) {
    LogMessage("[ERROR] restored %s from %s", documentPath, newest->c_str());
    SyncFolderOf(documentPath);
    kept.erase(std::find(kept.begin(), kept.end(), *newest));
  }
  return kept;
}

OSErr OpenDocumentWorkingCopy(const char* documentPath, bool reopening) {
  CloseDocumentWorkingCopy();
  CheckOrphanedBackups(documentPath);
  auto* document = new CXDataFile;
  OSErr error = document->SetPath(documentPath);
  if (!error) error = StartWorkingCopy(document, reopening);
  if (error) document->Dispose();
  return error;
}

OSErr SaveDocumentWorkingCopy(bool goOn, void (*replaced)()) {
  if (!CurrentDocumentFile || !DocumentHoldFile) return kParamErr;
  OSErr error = CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile);
  if (error) return error;
  if (replaced) replaced();
  unsavedChangeCount = 0;
  DocumentFileSpec.SetPath(DocumentHoldFile->GetPath());
  CurrentDocumentFile->SetPath(DocumentHoldFile->GetPath());
  DocumentHoldFile->Dispose();
  DocumentHoldFile = nullptr;
  if (goOn) return StartWorkingCopy(CurrentDocumentFile, true);
  return CurrentDocumentFile->Open(GENERIC_READ | GENERIC_WRITE);
}

void CloseDocumentWorkingCopy() {
  if (CurrentDocumentFile && DocumentHoldFile) CurrentDocumentFile->Delete();
  if (CurrentDocumentFile) CurrentDocumentFile->Dispose();
  if (DocumentHoldFile) DocumentHoldFile->Dispose();
  CurrentDocumentFile = nullptr;
  DocumentHoldFile = nullptr;
}

void ResetWorkingCopyState() {
  CloseDocumentWorkingCopy();
  unsavedChangeCount = 0;
  dontKillTemps = false;
  gSaveStepHook = nullptr;
}
