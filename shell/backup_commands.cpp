/*
 * Carries out the shell's backup and restore commands and two commands that archive configuration
 * files and plugins. A restore takes one archive or a folder of them; for a folder,
 * CollectBackupFiles first reduces each series to its newest members. Either way RestoreOneArchive
 * derives the target folder from the archive's name, creates it below the destination and only
 * then unpacks. Backups and single restores answer through Reply, while folder restores and the
 * two archiving commands send no reply from here. The handlers return true on failure too, so
 * their return value does not tell whether the work succeeded.
 */
#include "shell/backup_commands.h"

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <sys/stat.h>

#include "documents/backup_restore.h"
#include "documents/document_backup.h"
#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "foundation/log.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/folder_walk.h"
#include "shell/command_line_app.h"
#include "shell/command_stream.h"

namespace {

constexpr FourCharCode kBackupType = MakeFourCharCode("BVgz");
// Names of collected archives are longer than this.
constexpr std::size_t kShortestArchiveName = 8;

std::string FileNameOf(const CFileSpec& spec) {
  const std::string path = spec.GetPathString();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  return path.substr(path.rfind('/') + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Called for each entry of the walk, with the result vector as context. The entry is copied into
// the vector. A name needs at least nine characters: "a.bvgz" is passed over, "ab12.bvgz" is
// taken.
bool CollectBackupFilesCallback(void* context, CFileSpec* entry, int, bool isFolder) {
  if (isFolder) return false;
  if (entry->GetFileType() == kBackupType && FileNameOf(*entry).size() > kShortestArchiveName)
    static_cast<std::vector<CFileSpec>*>(context)->push_back(*entry);
  return false;
}

// Restores one archive below dest, in the folder its name encodes. 0 or the error.
OSErr RestoreOneArchive(const CFileSpec& archive, const CFileSpec& dest, CFileSpec* folder) {
  // Nothing is unpacked unless the whole name was accepted and its folders exist.
  if (!RestoreFolderForArchive(dest, FileNameOf(archive), folder)) {
    LogMessage("[ERROR] archive name leaves the destination folder: %s", archive.path);
    return -37;
  }
  return RestoreBackup(archive, folder);
}

// Makes the folder and the missing folders above it; true when it is a folder then.
bool MakeFolders(CFileSpec folder) {
  // Ends the recursion: the climb stops at the first folder that exists.
  if (folder.Exists(kFolderKind)) return true;
  // Trailing slashes have to go, or the parent of "/a/b/" would come out as "/a/b", the folder
  // itself.
  std::string path = folder.GetPathString();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  // A slash at position 0 means the parent is the root, which is not created.
  if (slash != std::string::npos && slash > 0) {
    CFileSpec parent;
    if (!parent.SetPath(path.substr(0, slash).c_str()) || !MakeFolders(parent)) return false;
  }
  return folder.CreateFolder() && folder.Exists(kFolderKind);
}

}  // namespace

// Tells whether two archive names differ only in their version. The second rule, for names ending
// in "pics.bvgz", treats its arguments differently, so a caller has to try both orders.
bool SameBackupSeries(const std::string& first, const std::string& second) {
  // The byte before a five-byte extension such as ".bvgz".
  if (first.size() < 6) return false;
  const std::size_t at = first.size() - 6;
  const unsigned char c = static_cast<unsigned char>(first[at]);
  // The sizes are compared first, which keeps second[at] within bounds. Both digits are then
  // masked: "ledger3.bvgz" and "ledger5.bvgz" both become "ledger0.bvgz" and match.
  if (first.size() == second.size() && std::isdigit(c) && std::isdigit(static_cast<unsigned char>(second[at]))) {
    std::string a = first, b = second;
    a[at] = b[at] = '0';
    return SameNoCase(a, b);
  }
  const std::string pics = "pics.bvgz";
  // Matches a numbered name with an unnumbered one: "ledgerpics-0.bvgz" without its last 7
  // characters and "ledgerpics.bvgz" without its last 5 both give "ledgerpics".
  if (c == '0' && first.size() >= 7 && second.size() >= pics.size() &&
      second.compare(second.size() - pics.size(), pics.size(), pics) == 0)
    return SameNoCase(first.substr(0, first.size() - 7), second.substr(0, second.size() - 5));
  return false;
}

// Each part of the name that ends in an underscore becomes one folder level:
// "Clients_2024_ledger3.bvgz" leads to Clients/2024 below dest, and the remaining "ledger3.bvgz"
// is not used. Folders are created along the way, so a refusal at a later part leaves the earlier
// ones in place.
bool RestoreFolderForArchive(const CFileSpec& dest, const std::string& archiveName, CFileSpec* folder) {
  *folder = dest;
  std::string rest = archiveName.substr(0, 255);
  for (std::size_t underscore; (underscore = rest.find('_')) != std::string::npos;) {
    std::string part = rest.substr(0, underscore);
    rest.erase(0, underscore + 1);
    if (!part.empty() && part[0] == '\\') part.erase(0, 1);
    // Leading or doubled underscores give empty parts, which add no level.
    if (part.empty()) continue;
    // Checked after the backslash is removed, so the test sees the very name that will be created.
    // Refusing a slash keeps each part to a single level.
    if (!IsConfinedRelativeName(part) || part.find('/') != std::string::npos) return false;
    CFileSpec child;
    if (!child.MakeChild(*folder, part.c_str())) return false;
    if (!child.Exists(kFolderKind) && !child.CreateFolder()) return false;
    *folder = child;
  }
  // Set here because a name without underscores skips the loop and leaves a plain copy of dest.
  folder->isFolder = 1;
  return true;
}

std::vector<CFileSpec> CollectBackupFiles(const CFileSpec& folder) {
  std::vector<CFileSpec> archives;
  // Level 1 and depth 1: the folder's own files, its sub-folders not entered.
  ForEachFileInFolderLocked(&archives, &folder, 1, 1, CollectBackupFilesCallback);
  // Only the newest of each series stays; equally new versions both stay.
  for (bool dropped = true; dropped;) {
    dropped = false;
    // The search starts over after each removal, since erasing shifts the indexes. Each pass drops
    // one archive or ends the loop, so it terminates.
    for (std::size_t i = 0; i < archives.size() && !dropped; ++i) {
      for (std::size_t j = 0; j < archives.size() && !dropped; ++j) {
        // Running over both i and j in full tries each pair in both orders, which SameBackupSeries
        // needs. Entries with the same path are never weighed against each other.
        if (i == j || SameNoCase(archives[i].GetPathString(), archives[j].GetPathString()) ||
            !SameBackupSeries(FileNameOf(archives[i]), FileNameOf(archives[j])))
          continue;
        const Date1904 a = GetFileModificationDate(archives[i]);
        const Date1904 b = GetFileModificationDate(archives[j]);
        if (a == b) continue;
        // The older of the two goes: with a < b that is entry i, otherwise entry j.
        archives.erase(archives.begin() + std::ptrdiff_t(a < b ? i : j));
        dropped = true;
      }
    }
  }
  // Descending by name without regard to case, so "ledger2.bvgz" comes before "Ledger1.bvgz".
  std::stable_sort(archives.begin(), archives.end(), [](const CFileSpec& a, const CFileSpec& b) {
    return strcasecmp(FileNameOf(a).c_str(), FileNameOf(b).c_str()) > 0;
  });
  return archives;
}

bool CShellApp::CommandBackup(const AssociativeList& parameters) {
  BackupContents contents;
  contents.withPlugins = FlagWithFalseSet(parameters, "plugins");
  contents.withPictures = FlagWithFalseSet(parameters, "pics");
  contents.picturesApart = parameters.Lookup("pics") == "sep";
  // A document opened from a server cannot be backed up here, and the reply tells that case from
  // having none open.
  if (!LocalDocumentIsOpen()) {
    Reply(false, DocumentHooks().IsServerClient() ? "document not local" : "no document open", "");
    return true;
  }
  CFileSpec destination;
  const std::string dest = parameters.Lookup("dest");
  if (!dest.empty() && !destination.SetPath(dest.c_str())) destination = CFileSpec();
  // A folder (not a link to one) receives the archive under the name a backup suggests.
  struct stat info {};
  if (!dest.empty() && lstat(dest.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    // A copy is needed because destination is overwritten with its own child.
    const CFileSpec folder = destination;
    if (!destination.MakeChild(folder, MakeBackupName({}, false).c_str())) destination = CFileSpec();
  }
  // The spec is passed by pointer and read again for the reply, so the path reported is the one it
  // holds after the backup.
  if (BackupDocument(&destination, contents, nullptr)) {
    Reply(true, "", "Created backup file: " + destination.GetPathString());
  } else {
    Reply(false, "Backup failed", "");
  }
  return true;
}

// Both parameters are required. The kind of source then decides the path: a folder restores a set
// of archives, a single file must have the backup type.
bool CShellApp::CommandRestore(const AssociativeList& parameters) {
  const std::string source = parameters.Lookup("source");
  const std::string dest = parameters.Lookup("dest");
  if (source.empty() || dest.empty()) {
    Reply(false, "Missing param", "");
    return true;
  }
  CFileSpec destFolder, sourceSpec;
  // A destination folder that is not there yet is made, with any folders above it.
  if (!destFolder.SetPath(dest.c_str()) || !MakeFolders(destFolder)) {
    Reply(false, "Destination folder does not exist", "");
    return true;
  }
  if (!sourceSpec.SetPath(source.c_str())) {
    Reply(false, "File not found", "");
    return true;
  }
  if (sourceSpec.Exists(kFolderKind)) {
    // A folder restore answers nothing; each archive's failure is logged.
    for (const CFileSpec& archive : CollectBackupFiles(sourceSpec)) {
      CFileSpec folder;
      const OSErr error = RestoreOneArchive(archive, destFolder, &folder);
      // One failed archive does not stop the rest.
      if (error != noErr) LogMessage("[ERROR] Restore error %d", int(error));
    }
    return true;
  }
  // A file that exists but has another type gets the same answer as a missing one.
  if (!sourceSpec.Exists(kBackupType)) {
    Reply(false, "File not found", "");
    return true;
  }
  CFileSpec folder;
  const OSErr error = RestoreOneArchive(sourceSpec, destFolder, &folder);
  if (error != noErr) {
    LogMessage("[ERROR] Restore error %d", int(error));
    Reply(false, "Restore failed", "");
  } else {
    // Names the folder the archive was restored into, not the archive.
    Reply(true, "", "Restored backup file: " + folder.GetPathString());
  }
  return true;
}

bool CShellApp::CommandArchiveConf(const AssociativeList& parameters) {
  ArchiveConfFiles(parameters.Lookup("input").c_str(), parameters.Lookup("output").c_str());
  return true;
}

// Unlike CommandBackup this does not ask for an open document: it works on the input folder and
// switches the document part off. If either path cannot be set, nothing is written.
bool CShellApp::CommandArchivePlugins(const AssociativeList& parameters) {
  CFileSpec folder, output;
  if (!folder.SetPath(parameters.Lookup("input").c_str()) || !output.SetPath(parameters.Lookup("output").c_str()))
    return true;
  BackupContents contents;
  contents.withDocument = false;
  contents.withPlugins = true;
  contents.withPictures = true;
  contents.namePrefix = ":";
  BackupFolder(&output, folder, contents);
  return true;
}
