// The open, new and close sequences of a local document.
#include "documents/document_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "documents/document_hooks.h"
#include "documents/document_localisation.h"
#include "documents/document_login.h"
#include "documents/document_services.h"
#include "documents/document_session.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/global_stamps.h"
#include "documents/in_use_marker.h"
#include "documents/local_startup.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "documents/session_changes.h"
#include "documents/standard_filters.h"
#include "documents/upgrade_on_open.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/release_thread.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/superblock.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

// A document a test left open is closed without saving, as every fixture's TearDown does.
const ProcessStateReset kResetOpenDocument([] { CloseDocument(false); });

// Alerts of the sequences (numbered message texts).
constexpr int kDiskFullAlert = 24;
constexpr int kWriteFailedAlert = 45;
constexpr int kStopAlertKind = 2;
// The privilege that allows changes, asked quietly after a windowed open.
// Exception codes the windowed open reports in its own way.
constexpr std::int32_t kUserCancelled = -128;
constexpr std::int32_t kCantTranscode = -10;
constexpr std::int32_t kLooksLikeBackup = -9;

bool Windowed(const OpenDocumentOptions& options) { return options.frontEnd == DocumentFrontEnd::kWindowed; }

// Leaves no document open: what a failed open, or a close, ends with.
void ForgetDocument() {
  // The in-use marker that this program's open wrote goes with the document.
  DocumentMarkerClosed();
  RemoveDocumentServices();
  CloseDocumentSession();
  DisposePeriodsAndTaxTab();
  ResetLoginState();
  ClearPendingUpgrades();
  ForgetSessionBaseline();
  SetDocumentFileSpec(CFileSpec());
  gGlobal->SetDefaults();
}

// A close as the process ends, with no working copy on disk to delete (read-only, or its
// writes still deferred), leaves the file system to the exit: its files' close, its locks'
// release and its memory are the exit's, at once, where disposing its tables, keys and
// cache one by one was most of a short run's close.
bool LeavesDatabaseToExit() {
  if (!gFastPaths.endingCloseLeavesObjects || !ProcessEnding()) return false;
  return !DocumentHoldFile || gFileSys->blockFile->WritesDeferred();
}

// The unwinding of a failed open or new document. A journal that a crash left stays for
// the next open; one this open started (recording) goes with the working copy.
void UnwindOpen() {
  gGlobal->SetStateCode(kDocumentStateClosed);
  if (gSession && gSession->recording) gSession->EndSession();
  ReleaseTableObjects();
  DiscardDocumentDatabase();
  ForgetDocument();
}

// How the application reports the exception of a failed open.
void ReportOpenFailure(const OpenDocumentOptions& options, const char* path, std::int32_t code,
                       const std::string& message) {
  if (!Windowed(options)) {
    LogMessage("[ERROR] %d, %s", int(code), message.c_str());
    return;
  }
  switch (code) {
    case 0:
    case kUserCancelled:
      return;
    case dskFulErr:
      ErrorAlert(kStopAlertKind, kDiskFullAlert);
      return;
    case kCantTranscode:
      RunAlertDialog(message.c_str(), "Can't transcode", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      return;
    case kLooksLikeBackup:
      if (RunAlertDialog("Try interpreting file as a backup file?",
                         "This file looks like a backup file even though it is not identified as such by its file "
                         "extension. Do you want to try restoring it?",
                         1, nullptr, "Yes", "No", nullptr, 0) == 1) {
        DocumentHooks().RestoreAsBackup(path);
      }
      return;
    default:
      ReportOSError(OSErr(code));
  }
}

DocumentOpenOutcome Failed(std::int32_t code, std::string message) {
  DocumentOpenOutcome outcome;
  outcome.code = code;
  outcome.message = std::move(message);
  return outcome;
}

// A file that cannot be a document: not a regular file (a FIFO, a device, a folder, also
// through a link) or too short to hold the file's header. Such a file is refused before
// anything opens or sizes it, so that it is never changed. A missing file is left to the
// open, which reports it as such.
bool NotADocument(const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0) return false;
  return !S_ISREG(info.st_mode) || std::uint64_t(info.st_size) < kSuperBlockHeaderSize;
}

// Closes a different open document first. False when one stays open.
bool MakeRoomFor(const CFileSpec& spec, bool* alreadyOpen) {
  *alreadyOpen = gFileSys && DocumentFileSpec.SamePath(spec);
  if (*alreadyOpen) return true;
  if (gFileSys) CloseDocument(true);
  if (!gFileSys) return true;
  LogMessage("[ERROR] previous document did not close");
  return false;
}

// The version handling between the table objects and the log-in.
void UpgradeOlderDocument(const OpenDocumentOptions& options) {
  if (gGlobal->DocumentVersion() < 26) {
    UpgradeDocumentOnOpen(kUpgradeStepsUTF8);
    if (!Windowed(options)) gGlobal->SetDocumentVersion(kCurrentDocumentVersion);
  }
  if (!Windowed(options)) {
    if (gGlobal->DocumentVersion() < 27) {
      UpgradeDocumentOnOpen(kUpgradeStepsTaxStamps);
      NoteTaxStampUpgrade();
    }
    return;
  }
  if (gGlobal->DocumentVersion() != 27) return;
  const int answer = RunAlertDialog("Upgrade document to v9?",
                                    "Opening this document will convert it to v9 format and it will no longer be able "
                                    "to be opened in v8. Do you want to open and convert?",
                                    1, nullptr, "Open and Convert", "Cancel", nullptr, 0);
  if (answer == 2) throw Exception(kUserCancelled, "open cancelled");
}

// The windowed open's last word on what the user may change.
void TellReadOnlyAccess() {
  if (CheckPrivilege(kWriteAccessPrivilege, true)) return;
  if (gFileSys && gFileSys->readOnly) {
    RunAlertDialog("Read-only access",
                   "The document has been opened with read-only access. You will not be able to make changes.", 1,
                   nullptr, kDefaultButtons, nullptr, nullptr, 0);
  } else {
    RunAlertDialog("Read-only access granted", "You will not be able to make changes to the database.", 1, nullptr,
                   kDefaultButtons, nullptr, nullptr, 0);
  }
}

// Steps 5 to 11 of the open; raises to unwind.
void RunOpenSteps(const OpenDocumentOptions& options) {
  std::int16_t editionLevel = 0;
  if (Windowed(options)) {
    OpenLocalDocument(&editionLevel, options.readOnly);
  } else {
    OpenLocalDocumentHeadless(&editionLevel, options.readOnly);
  }
  CreateTableObjects();
  UpgradeOlderDocument(options);
  if (!options.skipLogin && !(Windowed(options) && options.rollBack)) LoginToDocument();
  if (gPeriods) gPeriods->LoadYearNames();
  if (!Windowed(options) && gTaxTab) gTaxTab->Load();
  LocalFileStartup_X(editionLevel, options.rollBack);
  if (Windowed(options)) {
    TellReadOnlyAccess();
  } else {
    DocumentHooks().FinishHeadlessLogin();
  }
}

// Creates the new document's file; an existing file is never replaced.
OSErr CreateEmptyFile(const char* path) {
  const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return TranslateWindowsFsError(errno, path);
  close(fd);
  return noErr;
}

// Writes the state code with the general data and flushes the database.
OSErr StoreState(FourCharCode state) {
  gGlobal->SetStateCode(state);
  OSErr error = SaveGeneralData(gFileSys);
  if (error == noErr) error = gFileSys->Flush();
  return error;
}

// Fills the newly created database (open in place) with a new document's globals, periods
// and tax table, stored closed.
void SetUpNewDatabase() {
  InstallDocumentRecordFiles();
  Str255 uuid = {};
  MakeGuidString(uuid);
  gGlobal->SetText("documentUUID", PStrToString(uuid));
  CreatePeriodsAndTaxTab();
  CreateTableObjects();
  gPeriods->SetDefaults();
  gGlobal->Area(kBooleansArea)[0] = 0;
  gGlobal->SetShort(kShortEditionLevel, kLocalEditionLevel);
  gPeriods->SaveYearNames();
  gTaxTab->Save();
  // The standard filters belong to the new document as made, not to its first session.
  MakeStandardFilters();
  NewSessionReference();
  OSErr error = gFileSys->blockFile->FlushCache();
  if (error != noErr) {
    ErrorAlert(kStopAlertKind, kWriteFailedAlert);
    throw Exception(error, "could not write the new document");
  }
  error = StoreState(kDocumentStateClosed);
  if (error != noErr) throw Exception(error, "could not write the new document");
  ReleaseTableObjects();
  InstallLocalRecordFiles({});
  error = gFileSys->Close(true);
  if (error != noErr) throw Exception(error, "could not write the new document");
}

// Takes the new document back with exclusive access through a working copy and leaves it
// open as an opened document is left.
void ReopenNewDocument() {
  CXDataFile* held = nullptr;
  gFileSys->readOnly = false;
  OSErr error = gFileSys->OpenWorkingCopy(false, &held);
  if (error != noErr) throw Exception(error, "could not take exclusive access to the new document");
  SetCurrentDocumentFile(gFileSys->blockFile);
  SetDocumentHoldFile(held);
  InstallDocumentRecordFiles();
  error = LoadGeneralData(*gGlobal, gFileSys);
  if (error != noErr) throw Exception(error, "could not read the new document");
  gSession->sessionReference = DocumentSessionReference();
  CreateTableObjects();
  // A new document speaks its country's words from its first run, as a reopened one does.
  ApplyDocumentLocalisation();
  gTaxTab->Load();
  gPeriods->LoadYearNames();
  error = StoreState(kDocumentStateOpening);
  if (error != noErr) throw Exception(error, "could not write the new document");
  gGlobal->SetStateCode(kDocumentStateOpen);
  gOpenTime = DateTimeNow();
  if (SessionRecordingApplies()) gSession->StartSession();
}

}  // namespace

DocumentOpenOutcome OpenDocument(const char* path, const OpenDocumentOptions& options) {
  if (NotADocument(path)) {
    const DocumentOpenOutcome outcome = Failed(kNotSuperBlockErr, "The file is not a document");
    ReportOpenFailure(options, path, outcome.code, outcome.message);
    return outcome;
  }
  CFileSpec spec;
  spec.SetPath(path);
  bool alreadyOpen = false;
  if (!MakeRoomFor(spec, &alreadyOpen)) return Failed(0, "previous document did not close");
  DocumentOpenOutcome outcome;
  if (alreadyOpen) {
    outcome.opened = true;
    return outcome;
  }
  MDocumentHooks& hooks = DocumentHooks();
  if (Windowed(options)) {
    hooks.NoteRecentDocument(path);
    if (!hooks.DocumentFreeToOpen(path)) return Failed(0, "document in use elsewhere");
    hooks.ResetTrafficStats();
  }
  OpenDocumentSession(options.sizeCacheByFile ? FileLengthOfSpec(spec) : 0);
  InstallDocumentServices();
  gFileSys->SetFilePath(spec);
  SetDocumentFileSpec(spec);
  if (Windowed(options)) {
    hooks.BuildExternalsMenu();
  } else {
    CreatePeriodsAndTaxTab();
  }
  // Any exception fails the open, code 0 included (the user has been told, e.g. a refused
  // log-in): the document must never stay open without its log-in in force.
  // Damage found in the stored file fails the open (an Exception) instead of ending the
  // program.
  bool failed = false;
  try {
    const StDamageFailsOpen damageFailsOpen;
    const StRepeatableWork openingWork;
    RunOpenSteps(options);
  } catch (const Exception& exception) {
    failed = true;
    outcome = Failed(exception.Code(), exception.Message());
  } catch (const DieException& exception) {
    failed = true;
    outcome = Failed(0, exception.what() ? exception.what() : "");
  }
  if (!failed && gFileSys && gFileSys->isOpen) {
    NoteSessionOpened();
    outcome.opened = true;
    return outcome;
  }
  UnwindOpen();
  ReportOpenFailure(options, path, outcome.code, outcome.message);
  return outcome;
}

DocumentOpenOutcome NewDocument(const char* path, const OpenDocumentOptions& options) {
  CFileSpec spec;
  spec.SetPath(path);
  bool alreadyOpen = false;
  if (!MakeRoomFor(spec, &alreadyOpen) || alreadyOpen) return Failed(dupFNErr, "a document is open at that path");
  gGlobal->SetDefaults();
  OpenDocumentSession(0);
  InstallDocumentServices();
  OSErr error = CreateEmptyFile(path);
  if (error == noErr) {
    gFileSys->SetFilePath(spec);
    SetDocumentFileSpec(spec);
    gFileSys->readOnly = false;
    error = gFileSys->Open(true);
    if (error != noErr) unlink(path);
  }
  if (error != noErr) {
    ReportOSError(error);
    ForgetDocument();
    return Failed(error, "could not create the document");
  }
  DocumentOpenOutcome outcome;
  try {
    SetCurrentDocumentFile(gFileSys->blockFile);
    SetUpNewDatabase();
    ReopenNewDocument();
    outcome.opened = true;
    return outcome;
  } catch (const Exception& exception) {
    outcome = Failed(exception.Code(), exception.Message());
  }
  // The file is ours: made by this call, it goes with the failure.
  UnwindOpen();
  unlink(path);
  ReportOpenFailure(options, path, outcome.code, outcome.message);
  return outcome;
}

bool CloseDocument(bool save) {
  if (!gFileSys) return true;
  // A save puts every change into the document itself: a journal that cannot be written
  // refuses none of the close's own work.
  const StSavingDocument saving;
  MDocumentHooks& hooks = DocumentHooks();
  hooks.UserLoggingOut();
  gGlobal->SetDocumentVersion(StampableDocumentVersion());
  bool writing = save && !gFileSys->readOnly && gFileSys->isOpen && DocumentHoldFile;
  if (writing) {
    {
      // The reminders that showed move on; those the open posted are posted again by the
      // next open should this session leave the document as it was.
      std::optional<StRegeneratedNotices> notices;
      std::optional<StRepeatableWork> repeatable;
      if (DueRemindersAreOpenNotices()) {
        notices.emplace();
        repeatable.emplace();
      }
      hooks.ProcessRecurringMessages(DateToday(), false);
    }
    if (gPeriods && gPeriods->YearNamesChanged()) gPeriods->SaveYearNames();
    if (gTaxTab && gTaxTab->Changed()) gTaxTab->Save();
    // A session that changed nothing has nothing to put back: the document holds everything
    // saved, as it was, and the copy and its journal go unsynced below (a crash meanwhile
    // leaves the same document).
    writing = !SessionLeftDocumentAsItWas();
  }
  if (writing) {
    if (gFileSys->blockFile->FlushCache() != noErr) {
      ErrorAlert(kStopAlertKind, kWriteFailedAlert);
      return false;
    }
    // The saved document gets a new session reference: the journal then belongs to the
    // document as it was, and replays only while that one is still in place.
    NewSessionReference();
    gGlobal->SetLong(kLongClosedAt, std::int32_t(DateTimeNow()));
    gGlobal->SetStateCode(kDocumentStateClosed);
    gGlobal->SetBoolean(kBooleanReindexAtOpen, gReindexAtOpen || gGlobal->Boolean(kBooleanReindexAtOpen));
    if (SaveGeneralData(gFileSys) != noErr) {
      ErrorAlert(kStopAlertKind, kWriteFailedAlert);
      return false;
    }
  }
  ReleaseTableObjects();
  DisposePeriodsAndTaxTab();
  InstallLocalRecordFiles({});
  if (!writing) {
    // Nothing to keep: the journal goes with the working copy.
    if (gSession) gSession->EndSession();
    if (LeavesDatabaseToExit()) {
      LeaveDocumentSessionToExit();
    } else {
      DiscardDocumentDatabase();
    }
    ForgetDocument();
    return true;
  }
  // The copy is synced once, as it is put back.
  gFileSys->blockFile->LeaveSyncAtClose();
  bool closed = gFileSys->Close(true) == noErr;
  if (closed) {
    // The copy goes back over the document; should that fail the storage engine keeps it
    // as a recovered file beside the document. Until the document is replaced its journal
    // is the work's only durable record: it goes only afterwards, and stays (for the next
    // open to replay) when the copy could not be put back.
    closed = CopyTempToOrigAndDelete(DocumentHoldFile, gFileSys->blockFile) == noErr;
    if (closed && gSession) gSession->EndSession();
  } else {
    // The working copy and the journal stay, so that the next open can replay the work.
    ErrorAlert(kStopAlertKind, kWriteFailedAlert);
    LogMessage("[ERROR] could not close the document; its working copy stays at %s", gFileSys->blockFile->GetPath());
  }
  SetCurrentDocumentFile(nullptr);
  ForgetDocument();
  return closed;
}

bool LocalDocumentIsOpen() { return gFileSys != nullptr; }
