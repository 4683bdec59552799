/*
 * Unpacks a backup archive into a document file and opens it when no other document is in use.
 * RestoreBackup peeks at the archive for a file type, builds a ".restore" name and hands both to
 * GunzipFile, which extracts and writes the final path back into its destination argument; the
 * later steps work on that path. GunzipBytes reaches the same extraction through a temporary file.
 */
#include "documents/backup_restore.h"

#include <cstdio>
#include <string>

#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/gzip_archive.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "storage/data_file.h"
#include "storage/file_spec.h"
#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kDocumentType = MakeFourCharCode("BVD8");

// The archive's display name cut at its first '.', blanks before the cut dropped.
std::string RestoreBaseName(const CFileSpec& archive) {
  // "Backup of Books [251212].bvgz" gives "Backup of Books [251212]", and "Books .old.gz" gives
  // "Books". A name that starts with a dot gives an empty string.
  std::string name = archive.GetNameString();
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The file type of the archive's first member; the document type when it has none.
FourCharCode PeekFirstMemberType(const CFileSpec& archive) {
  CDataFile file(archive.path);
  if (file.Open(GENERIC_READ) != noErr) return kDocumentType;
  // No target is passed and the result is not checked: the answer is read from gLastArchiveMember.
  // If the archive could not be opened above, the error surfaces when GunzipFile opens it again.
  ExtractGzipArchive(&file, nullptr, 0, true, false);
  file.Close();
  return gLastArchiveMember.type ? gLastArchiveMember.type : kDocumentType;
}

}  // namespace

OSErr GunzipFile(const CFileSpec& archive, CFileSpec* destination, FourCharCode creator, FourCharCode type,
                 bool renameFirst) {
  CXDataFile target(destination->path);
  CFileSpec asFolder = *destination;
  // The path is tested for empty first because back() on an empty string is undefined. "/a/Books"
  // is a file unless a folder of that name exists; "/a/Books/" is a folder either way.
  const bool toFile =
      destination->path[0] && destination->GetPathString().back() != '/' && !asFolder.Exists(kFolderKind);
  OSErr error = noErr;
  if (toFile) {
    error = target.CreateReplacing(creator, type, false);
    if (error != noErr) {
      LogMessage("[ERROR] gzip error %d", int(error));
      return error;
    }
    error = target.Open(GENERIC_READ | GENERIC_WRITE);
    if (error != noErr) {
      target.Delete();
      return error;
    }
  }
  CDataFile source(archive.path);
  error = source.Open(GENERIC_READ);
  if (error == noErr) error = ExtractGzipArchive(&source, &target, 0, false, renameFirst);
  source.Close();
  if (toFile) {
    std::uint64_t length = 0;
    target.GetLength64(&length);
    target.Close();
    // Also reached when the archive could not be opened, as the target was created before it. An
    // empty result removes the file but leaves the return value at noErr.
    if (error != noErr || length == 0) target.Delete();
  }
  // The extraction may have renamed the target, so its path is read back from the object.
  destination->SetPath(target.GetPath());
  return error;
}

OSErr RestoreBackup(const CFileSpec& archive, const CFileSpec* destinationFolder) {
  if (!destinationFolder) {
    // The save dialog is the windowed application's; a windowless run declines.
    const int answer = RunAlertDialog("Restore a backup file?",
                                      "You are opening a backup file. Click Restore to extract the backup from the "
                                      "archive. You will be asked where to save the restored data.",
                                      0, nullptr, "Restore", "Cancel", nullptr, 0);
    return answer == 1 ? OSErr(-43) : OSErr(-128);
  }
  // Found out before extraction because GunzipFile sets the type when it creates the file.
  const FourCharCode type = PeekFirstMemberType(archive);
  CFileSpec destination;
  if (!destination.MakeChild(*destinationFolder, (RestoreBaseName(archive) + ".restore").c_str())) return -43;
  const OSErr error = GunzipFile(archive, &destination, kCreatorCode, type, true);
  ReportOSError(error);
  if (error != noErr) return error;

  if (LocalDocumentIsOpen() || DocumentHooks().IsServerClient()) {
    DocumentHooks().NoteRecentDocument(destination.GetPathString());
    return noErr;
  }
  // Read from the extracted file. One of another type stays in the folder unopened, and the
  // restore still returns noErr.
  const FourCharCode restoredType = destination.GetFileType();
  if (restoredType != kDocumentType && restoredType != MakeFourCharCode("BVD7") &&
      restoredType != MakeFourCharCode("BVD6") && restoredType != MakeFourCharCode("BVA5"))
    return noErr;
  OpenDocumentOptions options;
  options.frontEnd = HeadlessFlag ? DocumentFrontEnd::kCommandLine : DocumentFrontEnd::kWindowed;
  // A failed open does not change the result, since the file is already extracted.
  if (OpenDocument(destination.path, options).opened) {
    gGlobal->SetLong(kLongLastBackup, std::int32_t(DateTimeNow()));
    RunAlertDialog("Opened a backup",
                   "Do not enter new data into this document unless you really intended to start over using "
                   "backed up data.",
                   1, nullptr, nullptr, nullptr, nullptr, 0);
  }
  return noErr;
}

OSErr GunzipBytes(const unsigned char* data, std::size_t size, CFileSpec* destination, FourCharCode creator,
                  FourCharCode type) {
  std::string path;
  OSErr error = noErr;
  const int fd = CreatePrivateTempFile("Archive ", ".gz", path, &error);
  if (fd < 0) return error != noErr ? error : OSErr(-34);
  if (!WriteAllAndClose(fd, path, data, size)) return OSErr(-34);
  CFileSpec archive;
  archive.SetPath(path.c_str());
  error = GunzipFile(archive, destination, creator, type, false);
  // Removed whether or not the extraction succeeded; error keeps its outcome.
  std::remove(path.c_str());
  return error;
}
