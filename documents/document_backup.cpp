#include "documents/document_backup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/gzip_archive.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "storage/data_file.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/file_system.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kBackupType = MakeFourCharCode("BVgz");
constexpr FourCharCode kBackupWithPluginsType = MakeFourCharCode("BVGZ");
constexpr char kExclusionFile[] = "_EXCLUDE_FROM_BACKUP.TXT";
constexpr char kLastBackupFile[] = "last_backup.txt";
constexpr int kPluginWalkDepth = 10;
constexpr int kConfWalkDepth = 3;
// Backups hold the company's books: readable by their owner only.
constexpr mode_t kArchiveMode = 0600;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

std::string FileNameOf(const CFileSpec& spec) {
  const std::string path = spec.GetPathString();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsBackupArchive(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const FourCharCode type = FileTypeFromExtension(name.substr(dot + 1));
  return type == kBackupType || type == kBackupWithPluginsType;
}

// One walk of the plug-ins folder into one archive.
struct PluginWalk {
  CFile* archive = nullptr;
  const CFileSpec* root = nullptr;
  const BackupContents* contents = nullptr;
  std::string picturesFolder;  // the document's own; empty: no pictures folder is taken
  bool pluginsOnly = false;
  std::uint64_t bytes = 0;
  OSErr error = noErr;
};

bool HoldsExclusionFile(const CFileSpec& folder) {
  CFileSpec marker;
  return marker.MakeChild(folder, kExclusionFile) && marker.Exists(0);
}

// Folders: true keeps the walk out. Files: true stops the walk of their folder.
bool AddPluginFileToBackup(void* context, CFileSpec* entry, int depth, bool isFolder) {
  PluginWalk& walk = *static_cast<PluginWalk*>(context);
  const std::string name = FileNameOf(*entry);
  if (isFolder) {
    if (StartsWithNoCase(name, "Pictures")) {
      if (depth == 1 && (walk.picturesFolder.empty() || name != walk.picturesFolder)) return true;
      if (HoldsExclusionFile(*entry)) return true;
      if (depth == 1) {
        Str255 today;
        FmtDtoP_Fixed(kDateStyleDigits, DateToday(), today);
        CFileSpec stamp;
        if (stamp.MakeChild(*entry, kLastBackupFile)) WriteStringToFile(PStrToString(today), stamp);
      }
    }
    return walk.pluginsOnly && EqualNoCase(name.c_str(), "Sqlite");
  }
  if (name == ".DS_Store" || StartsWithNoCase(name, "._") || IsBackupArchive(name)) return false;
  const std::string relative = ArchiveRelativePath(*walk.root, *entry, true);
  std::string member = walk.contents->namePrefix;
  if (!member.empty() && member.back() != ':' && relative.front() != ':') member.push_back(':');
  member += relative;
  if (!walk.contents->subFolder.empty() &&
      (relative + ":").find(walk.contents->subFolder + ":") == std::string::npos)
    return false;
  CDataFile file(entry->path);
  OSErr error = file.Open(GENERIC_READ);
  if (error == noErr) error = AddFileToGzipArchive(&file, walk.archive, member.c_str(), &walk.bytes);
  file.Close();
  if (error == noErr) return false;
  LogMessage("[ERROR] Failed to add file: %s", member.c_str());
  // A file this user may not read is left out; the rest of its folder is still taken.
  if (error == permErr) return false;
  walk.error = error;
  return true;
}

OSErr WalkPlugins(CFile* archive, const CFileSpec& folder, const BackupContents& contents,
                  const std::string& picturesFolder) {
  // The folder as it is now (it may have been made since the document was opened).
  CFileSpec root = folder;
  if (!root.Exists(kFolderKind)) return noErr;
  PluginWalk walk;
  walk.archive = archive;
  walk.root = &root;
  walk.contents = &contents;
  walk.picturesFolder = picturesFolder;
  walk.pluginsOnly = !contents.withDocument;
  ForEachFileInFolderLocked(&walk, &root, 0, kPluginWalkDepth, AddPluginFileToBackup);
  return walk.error;
}

// The open document's readable file, its finished transactions on disk, read through a
// descriptor of its own (this process holds the file's lock).
OSErr AddOpenDocument(CFile* archive) {
  if (!gFileSys || !CurrentDocumentFile) return fnfErr;
  if (!gFileSys->readOnly) {
    const OSErr error = gFileSys->Flush();
    if (error != noErr) return error;
  }
  const char* path = CurrentDocumentFile->GetPath();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return TranslateWindowsFsError(errno, path);
  CDescriptorDataFile document(path, fd);
  // The member carries the document's name, not the working copy's.
  const OSErr error = AddFileToGzipArchive(&document, archive, FileNameOf(DocumentFileSpec).c_str(), nullptr);
  ::close(fd);
  return error;
}

// Writes one archive at path through a hidden file renamed over it when whole.
OSErr WriteArchive(const std::string& path, const std::function<OSErr(CFile* archive)>& fill) {
  return ReplaceFileAtomically(path.c_str(), kArchiveMode, [&](int fd) {
    CDescriptorDataFile archive(path.c_str(), fd);
    return fill(&archive);
  });
}

// "<backup name less 6>pics.bvgz" beside the backup, and its rotated ".0" name.
std::string PicturesArchivePath(const std::string& backupPath, bool rotated) {
  const std::size_t slash = backupPath.rfind('/');
  std::string name = backupPath.substr(slash + 1);
  name.resize(name.size() > 6 ? name.size() - 6 : 0);
  return backupPath.substr(0, slash + 1) + name + (rotated ? "pics.0.bvgz" : "pics.bvgz");
}

bool Backup(CFileSpec* destination, const CFileSpec* pluginsFolder, const BackupContents& contents,
            CFile* documentFile) {
  if (!destination || destination->IsEmpty()) {
    LogMessage("[ERROR] Output name unspecified in CLI mode (AskSave). Cancelling");
    return false;
  }
  const std::string path = destination->GetPathString();
  std::string picturesFolder;
  if (contents.withPictures) picturesFolder = FileNameOf(PlugInFolderSpec(PlugInFolder::Pictures));
  const bool withPlugins = contents.withPlugins && pluginsFolder && !pluginsFolder->IsEmpty();

  OSErr error = WriteArchive(path, [&](CFile* archive) {
    OSErr result = noErr;
    if (contents.withDocument) {
      result = documentFile ? AddFileToGzipArchive(documentFile, archive, nullptr, nullptr) : AddOpenDocument(archive);
    }
    // With the pictures apart the first walk leaves every pictures folder out.
    if (result == noErr && withPlugins)
      result = WalkPlugins(archive, *pluginsFolder, contents, contents.picturesApart ? "" : picturesFolder);
    return result;
  });
  if (error == noErr && contents.picturesApart && withPlugins) {
    const std::string pictures = PicturesArchivePath(path, false);
    const std::string rotated = PicturesArchivePath(path, true);
    const bool hadPictures = ::access(pictures.c_str(), F_OK) == 0;
    if (hadPictures && ::rename(pictures.c_str(), rotated.c_str()) != 0) error = TranslateWindowsFsError(errno, nullptr);
    if (error == noErr) {
      error = WriteArchive(pictures, [&](CFile* archive) {
        return WalkPlugins(archive, *pluginsFolder, contents, picturesFolder);
      });
      // The rotated archive goes back when the new one could not be written.
      if (error != noErr && hadPictures) ::rename(rotated.c_str(), pictures.c_str());
      if (error != noErr) ::unlink(path.c_str());
    }
  }
  if (error != noErr) {
    LogMessage("[ERROR] error %d creating gzip archive", int(error));
    ReportOSError(error);
    return false;
  }
  destination->SetPath(path.c_str());
  if (contents.withDocument) gGlobal->SetLong(kLongLastBackup, std::int32_t(DateTimeNow()));
  return true;
}

struct ConfWalk {
  CFile* archive;
  const CFileSpec* root;
};

bool AddConfFileToArchive(void* context, CFileSpec* entry, int, bool isFolder) {
  if (isFolder || entry->GetExtension() != "conf") return false;
  ConfWalk& walk = *static_cast<ConfWalk*>(context);
  CDataFile file(entry->path);
  if (file.Open(GENERIC_READ) == noErr)
    AddFileToGzipArchive(&file, walk.archive, ArchiveRelativePath(*walk.root, *entry, false).c_str(), nullptr);
  file.Close();
  return false;
}

}  // namespace

bool BackupDocument(CFileSpec* destination, const BackupContents& contents, CFile* documentFile) {
  return Backup(destination, &PlugInFolderSpec(PlugInFolder::CustomRoot), contents, documentFile);
}

bool BackupFolder(CFileSpec* destination, const CFileSpec& folder, const BackupContents& contents) {
  return Backup(destination, &folder, contents, nullptr);
}

std::string MakeBackupName(const std::string& name, bool ownerFirst) {
  std::string document = name;
  if (document.empty()) document = CurrentDocumentFile ? FileNameOf(DocumentFileSpec) : "<no document is open>";
  std::string text = ownerFirst ? document + " backup" : "Backup of " + document;
  // The extension: the last '.' within the last 11 bytes with no blank after it.
  const std::size_t dot = text.rfind('.');
  if (dot != std::string::npos && dot + 11 >= text.size() && text.find(' ', dot) == std::string::npos && dot > 1)
    text.resize(dot);
  const std::size_t bracket = text.find('[');
  if (bracket != std::string::npos) {
    text.resize(bracket);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  const Date1904 today = DateToday();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, " [%02d%02d%02d].bvgz", DateYear(today) % 100, DateMonth(today), DateDay(today));
  text += stamp;
  if (text.size() >= 251) text = text.substr(0, 12) + "-" + text.substr(text.size() - 237);
  return text;
}

void ArchiveConfFiles(const char* sourceFolder, const char* archivePath) {
  CFileSpec source;
  if (!source.SetPath(sourceFolder) || !source.Exists(kFolderKind)) return;
  WriteArchive(archivePath, [&](CFile* archive) {
    ConfWalk walk{archive, &source};
    ForEachFileInFolderLocked(&walk, &source, 0, kConfWalkDepth, AddConfFileToArchive);
    return noErr;
  });
}
