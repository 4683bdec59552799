#include "documents/old_document_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "documents/document_backup.h"
#include "documents/document_dump_load.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/key_code_expansion.h"
#include "documents/periods_and_tax.h"
#include "documents/upgrade_on_open.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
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

// "Opening “^0”…": the copy of the old file.
constexpr std::int16_t kOpeningProgressMessage = 30;
constexpr std::size_t kCopyPiece = 65536;
// The document versions below which the upgrade step sets of an open run.
constexpr std::int16_t kUTF8StepsBelow = 26;
constexpr std::int16_t kTaxStampStepsBelow = 27;
// Documents of this file version had no control accounts.
constexpr std::int16_t kWithoutControlAccountsVersion = 2;

void Alert(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

bool IsOneOf(FourCharCode type, std::initializer_list<FourCharCode> codes) {
  return std::find(codes.begin(), codes.end(), type) != codes.end();
}

bool IsVersion3Or4(FourCharCode type) {
  return IsOneOf(type, {MakeFourCharCode("BVA3"), MakeFourCharCode("BVS4"), MakeFourCharCode("BVP3"),
                        MakeFourCharCode("TQD-"), MakeFourCharCode("TQD+")});
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Copies the file at from into a new private temporary file, with the progress of
// "Opening “name”…"; the copy's path, or empty.
std::string CopyToPrivateTemp(const std::string& from, const char* prefix) {
  std::string path;
  const int out = CreatePrivateTempFile(prefix, ".bvd", path);
  if (out < 0) return std::string();
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  bool copied = in >= 0 && fstat(in, &info) == 0;
  ParamText0(FileName(from));
  StartProgress(kOpeningProgressMessage, std::int32_t(std::min<off_t>(info.st_size / off_t(kCopyPiece), INT32_MAX)), 1);
  std::vector<char> buffer(kCopyPiece);
  while (copied) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      copied = false;
      break;
    }
    for (ssize_t done = 0; copied && done < got;) {
      const ssize_t wrote = write(out, buffer.data() + done, std::size_t(got - done));
      if (wrote <= 0) copied = false;
      done += wrote;
    }
    StepProgress();
  }
  EndProgress();
  if (in >= 0) close(in);
  if (close(out) != 0) copied = false;
  if (copied) return path;
  unlink(path.c_str());
  return std::string();
}

// The old document's file system, open over the legacy schema, as the open document's for
// the dump; Release puts everything back (without writing: the file is a private copy).
class COldDocument {
 public:
  explicit COldDocument(const std::string& path) : mLegacy(&LegacySchema()) {
    mSpec.SetPath(path.c_str());
    mFileSystem = new CFileSys(&LegacySchema(), false, FileLengthOfSpec(mSpec));
  }
  ~COldDocument() { Release(); }
  COldDocument(const COldDocument&) = delete;
  COldDocument& operator=(const COldDocument&) = delete;

  // Opens the file (damage in it may raise), its tables for the dump, and loads the
  // general data. 0 or the error.
  OSErr Load() {
    if (mFileSystem->lastError != noErr) return mFileSystem->lastError;
    mFileSystem->SetFilePath(mSpec);
    SetNeedsReindex(false);
    // Blocks of older versions carry no check values to verify.
    if (const OSErr error = mFileSystem->Open(false)) return error;
    if (NeedsReindex) {
      const OSErr error = mFileSystem->ReIndex(false);
      SetNeedsReindex(false);
      if (error != noErr) return error;
    }
    SetDocumentFileSystem(mFileSystem);
    SetCurrentDocumentFile(mFileSystem->blockFile);
    InstallDocumentRecordFiles();
    return LoadGeneralData(*gGlobal, mFileSystem);
  }

  void Release() {
    if (!mFileSystem) return;
    if (mFileSystem->isOpen) mFileSystem->Close(false);
    mFileSystem->Dispose();
    mFileSystem = nullptr;
    SetDocumentFileSystem(nullptr);
    SetCurrentDocumentFile(nullptr);
    InstallDocumentRecordFiles();
    gGlobal->SetDefaults();
  }

 private:
  StCurrentSchema mLegacy;
  CFileSpec mSpec;
  CFileSys* mFileSystem = nullptr;
};

// A 'BVD6' document's code keys, whose Mac Roman texts become UTF-8: false when one would
// no longer fit its field.
bool CodeKeysFitUnicode() {
  return std::all_of(std::begin(kCodeKeys), std::end(kCodeKeys),
                     [](const CodeKey& key) { return KeyCodesFitUnicode(key.table, key.key); });
}

}  // namespace

std::string DumpOlderDocument(const std::string& path, bool fromVersion6) {
  std::string dumpPath;
  bool dumped = false;
  try {
    const StDamageFailsOpen damageFails;
    COldDocument old(path);
    const OSErr error = old.Load();
    if (error != noErr) {
      ReportOSError(error);
      return std::string();
    }
    if (fromVersion6 && !CodeKeysFitUnicode()) {
      old.Release();
      Alert("Can't proceed with conversion", "Some primary key codes are too long for unicode expansion");
      return std::string();
    }
    const int reserved = CreatePrivateTempFile("conversion", ".xmlix", dumpPath);
    if (reserved >= 0) close(reserved);
    dumped = reserved >= 0 && sDumpRoutine && sDumpRoutine(dumpPath, fromVersion6);
  } catch (const Exception& damage) {
    // Damage in the old file's bytes: reported, and nothing converted.
    LogMessage("[ERROR] %d, %s", int(damage.Code()), damage.Message().c_str());
    if (!dumpPath.empty()) unlink(dumpPath.c_str());
    ReportOSError(OSErr(damage.Code() ? damage.Code() : kDamagedFileErr));
    return std::string();
  }
  if (!dumped) {
    if (!dumpPath.empty()) unlink(dumpPath.c_str());
    Alert("Can't proceed with conversion", "Temp file creation failed. Try moving the file to a different disk volume");
    return std::string();
  }
  return dumpPath;
}

namespace {

// The converted data brought up to date as an open brings a document of their version: the
// year names, the control accounts a document of file version 2 lacked, the upgrade step
// sets of the version (raising when one fails), the last-backup date. False when the
// control accounts could not be made.
bool UpgradeConvertedData() {
  gGlobal->EncodePeriods();
  if (gPeriods) gPeriods->LoadYearNames();
  const std::int16_t version = gGlobal->DocumentVersion();
  if (version == kWithoutControlAccountsVersion && !CreateControlAccounts()) return false;
  if (version < kUTF8StepsBelow) UpgradeDocumentOnOpen(kUpgradeStepsUTF8);
  if (version < kTaxStampStepsBelow) UpgradeDocumentOnOpen(kUpgradeStepsTaxStamps);
  gGlobal->SetLong(kLongLastBackup, std::int32_t(DateTimeNow()));
  return true;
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
  bool loaded = false;
  try {
    const StDamageFailsOpen damageFails;
    loaded = LoadXMLDump(dumpPath) && UpgradeConvertedData();
  } catch (const Exception& failure) {
    LogMessage("[ERROR] %d, %s", int(failure.Code()), failure.Message().c_str());
  } catch (const DieException& failure) {
    LogMessage("[ERROR] %s", failure.what());
  }
  if (!loaded || !CloseDocument(true)) {
    CloseDocument(false);
    unlink(destination.c_str());
    Alert("An error occurred while transmogrifying the document", "Please contact technical support");
    return false;
  }
  return true;
}

// A free name for the old file's backup in folder: the backup name, or the same with " 2",
// " 3"... before its extension.
std::string FreeBackupPath(const std::string& folder, const std::string& name) {
  const std::string backup = MakeBackupName(name, false);
  const std::size_t dot = backup.rfind('.');
  std::string path = folder + backup;
  for (int n = 2; access(path.c_str(), F_OK) == 0; ++n) {
    path = folder + backup.substr(0, dot) + " " + std::to_string(n) + backup.substr(dot);
  }
  return path;
}

}  // namespace

BV_STARTUP_CODE void SetDocumentDumpRoutine(DocumentDumpRoutine routine) { sDumpRoutine = routine; }
DocumentDumpRoutine InstalledDocumentDumpRoutine() { return sDumpRoutine; }

bool IsOlderDocumentType(FourCharCode type) {
  return IsVersion3Or4(type) ||
         IsOneOf(type, {MakeFourCharCode("BVD6"), MakeFourCharCode("BVD7"), MakeFourCharCode("BVA5"),
                        MakeFourCharCode("BVS5"), MakeFourCharCode("BVP5"), MakeFourCharCode("ZUZA"),
                        MakeFourCharCode("XMLX")});
}

std::string ConvertedDocumentPath(const std::string& oldPath) {
  CFileSpec spec;
  spec.SetPath(oldPath.c_str());
  Str255 name = {0};
  spec.GetName(name);
  StripKnownExtension(name);
  return FolderOf(oldPath) + PStrToString(name) + "." + FileTypeExtension(MakeFourCharCode("BVD8"));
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
  // The old file is only read: its indexes are rebuilt, where they must be, in a copy.
  const std::string copy = CopyToPrivateTemp(oldPath, version6 ? "v6conversion" : "v7conversion");
  if (copy.empty()) {
    Alert("Could not create a temp copy of the file", "");
    return false;
  }
  const std::string dumpPath = DumpOlderDocument(copy, version6);
  unlink(copy.c_str());
  if (dumpPath.empty()) return false;
  const bool converted = LoadDumpIntoNewDocument(dumpPath, destination);
  unlink(dumpPath.c_str());
  return converted;
}

void ArchiveOldDocument(const std::string& oldPath) {
  const std::string name = FileName(oldPath);
  Str255 text = {0};
  StringToPStr(name, text);
  if (PStrPos(text, PStrConstant("(archived)")) != 0) return;
  CXDataFile old(oldPath.c_str());
  if (old.Open(GENERIC_READ) != noErr) {
    LogMessage("[ERROR] Could not back up and remove old file");
    return;
  }
  CFileSpec backup;
  backup.SetPath(FreeBackupPath(FolderOf(oldPath), name).c_str());
  BackupContents contents;
  const bool backedUp = BackupDocument(&backup, contents, &old);
  old.Close();
  if (!backedUp) {
    LogMessage("[ERROR] Could not back up old file; old file not removed");
    return;
  }
  LogMessage("backed up %s to %s; deleting original", oldPath.c_str(), backup.GetPathString().c_str());
  if (unlink(oldPath.c_str()) != 0) LogMessage("[ERROR] Could not back up and remove old file");
}

std::string TransmogrifyDocument(const std::string& oldPath, FourCharCode type) {
  LogMessage("Transmogrifying %s", oldPath.c_str());
  const std::string newPath = ConvertedDocumentPath(oldPath);
  bool converted = false;
  try {
    converted = ConvertOldDocument(oldPath, type, newPath);
  } catch (const Exception& failure) {
    LogMessage("[ERROR] %d, %s", int(failure.Code()), failure.Message().c_str());
  }
  if (!converted) {
    LogMessage("[ERROR] Transmogrification failed");
    return std::string();
  }
  LogMessage("Converted file: %s", newPath.c_str());
  ArchiveOldDocument(oldPath);
  return newPath;
}
