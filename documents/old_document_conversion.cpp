#include "documents/old_document_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "accounting/periods.h"
#include "documents/document_dump_load.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "storage/block_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/file_types.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/superblock.h"
#include "storage/temp_folder.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

DocumentDumpRoutine sDumpRoutine = nullptr;
const ProcessStateReset kResetDumpRoutine([] { sDumpRoutine = nullptr; });

void Alert(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

bool IsVersion3Or4(FourCharCode type) {
  constexpr FourCharCode kTypes[] = {MakeFourCharCode("BVA3"), MakeFourCharCode("BVS4"), MakeFourCharCode("BVP3"),
                                     MakeFourCharCode("TQD-"), MakeFourCharCode("TQD+")};
  for (FourCharCode old : kTypes) {
    if (type == old) return true;
  }
  return false;
}

// Copies the file at from into a new private temporary file; its path, or empty.
std::string CopyToPrivateTemp(const std::string& from) {
  std::string path;
  const int out = CreatePrivateTempFile("v6conversion", ".bvd6", path);
  if (out < 0) return std::string();
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  bool copied = in >= 0;
  char buffer[65536];
  while (copied) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      copied = false;
      break;
    }
    for (ssize_t done = 0; copied && done < got;) {
      const ssize_t wrote = write(out, buffer + done, std::size_t(got - done));
      if (wrote <= 0) copied = false;
      done += wrote;
    }
  }
  if (in >= 0) close(in);
  if (close(out) != 0) copied = false;
  if (copied) return path;
  unlink(path.c_str());
  return std::string();
}

// Phase 1: the old document at path, opened read-only over the legacy schema, written as
// a dump into a new private temporary file. The dump's path, or empty after the alert.
std::string DumpOldDocument(const std::string& path, bool fromVersion6) {
  CFileSpec spec;
  spec.SetPath(path.c_str());
  StCurrentSchema legacy(&LegacySchema());
  CFileSys* fileSystem = new CFileSys(&LegacySchema(), false, FileLengthOfSpec(spec));
  const auto release = [&] {
    if (fileSystem->isOpen) fileSystem->Close(false);
    fileSystem->Dispose();
    SetDocumentFileSystem(nullptr);
    SetCurrentDocumentFile(nullptr);
    InstallDocumentRecordFiles();
    gGlobal->SetDefaults();
  };
  OSErr error = fileSystem->lastError;
  if (error == noErr) {
    fileSystem->SetFilePath(spec);
    // The old file is only read: the conversion never changes it.
    fileSystem->readOnly = true;
    error = fileSystem->Open(true);
  }
  if (error == noErr && NeedsReindex) {
    error = fileSystem->ReIndex(false);
    SetNeedsReindex(false);
  }
  if (error == noErr) {
    SetDocumentFileSystem(fileSystem);
    SetCurrentDocumentFile(fileSystem->blockFile);
    // Selections of the old tables, for the dump.
    InstallDocumentRecordFiles();
    error = LoadGeneralData(*gGlobal, fileSystem);
  }
  if (error != noErr) {
    ReportOSError(error);
    release();
    return std::string();
  }
  std::string dumpPath;
  const int reserved = CreatePrivateTempFile("conversion", ".xmlix", dumpPath);
  if (reserved >= 0) close(reserved);
  const bool dumped = reserved >= 0 && sDumpRoutine && sDumpRoutine(dumpPath, fromVersion6);
  release();
  if (!dumped) {
    if (!dumpPath.empty()) unlink(dumpPath.c_str());
    Alert("Can't proceed with conversion", "Temp file creation failed. Try moving the file to a different disk volume");
    return std::string();
  }
  return dumpPath;
}

// Phase 2: a new document at destination filled from the dump, then closed.
bool LoadDumpIntoNewDocument(const std::string& dumpPath, const std::string& destination) {
  struct stat existing;
  if (lstat(destination.c_str(), &existing) == 0) {
    LogMessage("[ERROR] %s is already there", destination.c_str());
    Alert("Conversion could not proceed", "A file of the converted document's name is already there");
    return false;
  }
  OpenDocumentOptions options;
  options.frontEnd = DocumentFrontEnd::kCommandLine;
  if (!NewDocument(destination.c_str(), options).opened) return false;
  // The load is one step: it is not journalled, and a failure deletes the whole document.
  if (gSession) gSession->EndSession();
  if (!LoadXMLDump(dumpPath)) {
    CloseDocument(false);
    unlink(destination.c_str());
    Alert("An error occurred while transmogrifying the document", "Please contact technical support");
    return false;
  }
  gGlobal->EncodePeriods();
  if (gPeriods) gPeriods->LoadYearNames();
  gGlobal->SetLong(kLongLastBackup, std::int32_t(DateTimeNow()));
  if (!CloseDocument(true)) {
    unlink(destination.c_str());
    Alert("An error occurred while transmogrifying the document", "Please contact technical support");
    return false;
  }
  return true;
}

}  // namespace

BV_STARTUP_CODE void SetDocumentDumpRoutine(DocumentDumpRoutine routine) { sDumpRoutine = routine; }
DocumentDumpRoutine InstalledDocumentDumpRoutine() { return sDumpRoutine; }

std::string ConvertedDocumentPath(const std::string& oldPath) {
  CFileSpec spec;
  spec.SetPath(oldPath.c_str());
  Str255 name = {0};
  spec.GetName(name);
  StripKnownExtension(name);
  const std::size_t slash = oldPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : oldPath.substr(0, slash + 1);
  return folder + PStrToString(name) + "." + FileTypeExtension(MakeFourCharCode("BVD8"));
}

bool ConvertOldDocument(const std::string& oldPath, FourCharCode type, const std::string& destination) {
  const bool version6 = type == MakeFourCharCode("BVD6");
  const bool version7 = type == MakeFourCharCode("BVD7");
  const bool dump = type == MakeFourCharCode("XMLX");
  if (!version6 && !version7 && !dump) {
    Alert("File is too old for conversion",
          IsVersion3Or4(type) ? "Please open in Brantovale 4 first" : "Please open in Brantovale 7 first");
    return false;
  }
  if (dump) return LoadDumpIntoNewDocument(oldPath, destination);
  std::string source = oldPath;
  std::string copy;
  if (version6) {
    copy = CopyToPrivateTemp(oldPath);
    if (copy.empty()) {
      Alert("Could not create a temp copy of the file", "");
      return false;
    }
    source = copy;
  }
  const std::string dumpPath = DumpOldDocument(source, version6);
  if (!copy.empty()) unlink(copy.c_str());
  if (dumpPath.empty()) return false;
  const bool converted = LoadDumpIntoNewDocument(dumpPath, destination);
  unlink(dumpPath.c_str());
  return converted;
}
