// The local start-up of a document: opening the database through its working copy, the
// checks of version and state, the session journal and the start-up chores.
//
// The document itself is never written while it is open: the file system works on a
// working copy, and the document is held so that no one else writes it. A refused open
// discards the copy it made and leaves the document as it was. A read-only document (its
// file or its volume cannot be written) is opened in place, read-only, with no copy.
#include "documents/local_startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "accounting/new_period.h"
#include "accounting/periods.h"
#include "documents/document_hooks.h"
#include "documents/document_localisation.h"
#include "documents/document_services.h"
#include "documents/document_login.h"
#include "documents/document_session.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/periods_and_tax.h"
#include "documents/session_changes.h"
#include "documents/upgrade_on_open.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/param_text.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/file_system.h"
#include "storage/plugin_folders.h"
#include "storage/session.h"
#include "storage/session_restore.h"
#include "storage/special_folders.h"
#include "storage/superblock.h"
#include "storage/transaction_kinds.h"
#include "storage/working_copy.h"

bool gReindexAtOpen = false;
Date1904 gOpenTime = 0;
bool gVolumeLocked = false;
bool gFileLocked = false;
const ProcessStateReset kResetOpenFlags([] {
  gReindexAtOpen = false;
  gOpenTime = 0;
  gVolumeLocked = false;
  gFileLocked = false;
});

namespace {

// Alerts of the start-up (numbered message texts).
constexpr int kNotClosedProperlyAlert = 31;
constexpr int kLaterVersionAlert = 70;
constexpr int kSharedVersionAlert = 229;
constexpr int kNoMorePeriodsAlert = 158;
constexpr int kWarningAlertKind = 2;

// Errors of opening that mean the file cannot be written (beside the file layer's).
constexpr OSErr kVolumeLockedErr = -46;
constexpr OSErr kWriteProtectedErr = -44;
constexpr OSErr kAccessDeniedErr = -5000;

// The document's session reference number lives in the database's resource map, and the
// reference it replaced at the save that wrote the document beside it: the journal of that
// reference is one the document no longer needs.
constexpr FourCharCode kSessionReferenceType = MakeFourCharCode("Sref");
constexpr std::int16_t kSessionReferenceId = 0;
constexpr std::int16_t kReplacedSessionReferenceId = 1;

// The log entry kinds written after a restore.
constexpr FourCharCode kRollBackLogKind = MakeFourCharCode("roll");
constexpr FourCharCode kSessionLogKind = MakeFourCharCode("sess");

// Whether the step set 19 already ran during this open (the command line runs it before
// the log-in).
bool sUpgradedTaxStamps = false;
const ProcessStateReset kResetTaxStampUpgrade([] { sUpgradedTaxStamps = false; });

// The orphaned backups that the open's check left beside the document, listed as the open
// began (before the document was held), and the document's path they were listed for.
struct SOpenBackups {
  std::string documentPath;
  std::vector<std::string> backups;
};
SOpenBackups sOpenBackups;
const ProcessStateReset kResetOpenBackups([] { sOpenBackups = {}; });

bool Writable() { return gFileSys && !gFileSys->readOnly; }

// Errors of a read-write attempt that the read-only attempt may get past; on Linux a file
// without write permission answers -54 and a read-only file system -61.
bool RetriesReadOnly(OSErr error) {
  switch (error) {
    case fLckdErr:
    case kVolumeLockedErr:
    case kWriteProtectedErr:
    case kAccessDeniedErr:
    case wrPermErr:
    case permErr:
      return true;
    default:
      return false;
  }
}

void NoteLockedBy(OSErr error) {
  if (error == kVolumeLockedErr || error == kWriteProtectedErr || error == wrPermErr) gVolumeLocked = true;
  if (error == permErr || error == kAccessDeniedErr) gFileLocked = true;
}

// Opens gFileSys read-only on the document itself. Every block is read through the block
// check and given to the cache, as making a working copy would, which builds the slot
// maps of the packed tables.
OSErr OpenInPlace() {
  OSErr error = gFileSys->Open(true);
  if (error != noErr) return error;
  CBlockFile* file = gFileSys->blockFile;
  file->newBlockMode = true;
  error = file->CopyTo(nullptr, 0, true);
  file->newBlockMode = false;
  if (error != noErr) gFileSys->Close(false);
  return error;
}

// Opens gFileSys: read-write through a working copy (the document held), or read-only in
// place. Sets the working-file globals. 0 or the error of the last attempt.
OSErr OpenDatabase(bool readOnly) {
  CXDataFile* held = nullptr;
  gFileSys->readOnly = readOnly;
  OSErr error = readOnly ? OpenInPlace() : gFileSys->OpenWorkingCopy(false, &held);
  if (error != noErr) return error;
  SetCurrentDocumentFile(gFileSys->blockFile);
  SetDocumentHoldFile(held);
  InstallDocumentRecordFiles();
  return noErr;
}

// Opens the database, read-only first when asked; a read-write attempt that fails for lack
// of write access is repeated once read-only. The error of the final attempt, or 0.
OSErr OpenWithFallback(bool readOnlyFirst, bool* firstAttemptFailed) {
  *firstAttemptFailed = false;
  OSErr error = OpenDatabase(readOnlyFirst);
  if (error == noErr || readOnlyFirst) return error;
  *firstAttemptFailed = true;
  if (!RetriesReadOnly(error)) return error;
  NoteLockedBy(error);
  return OpenDatabase(true);
}


// Stores the general data with the state 'OPEN' and writes it out. Where the working copy
// is made at the first write, it waits in the cache for the first write-back instead: on
// its own it would make the copy, for a state only this session reads (a crash leaves the
// document, which never holds it).
void StoreOpeningState() {
  OSErr error = SaveGeneralData(gFileSys);
  if (error == noErr && !gFileSys->blockFile->WritesDeferred()) error = gFileSys->Flush();
  if (error != noErr) throw Exception(error, "Could not write to document");
}

// The state 'OPEN', and for a writable document the general data stored and written out.
void MarkOpening() {
  gGlobal->SetStateCode(kDocumentStateOpening);
  if (!Writable()) return;
  StoreOpeningState();
  // The working copy's changes count from its open bookkeeping on.
  if (DocumentHoldFile) NoteSessionStart();
}

// Reads the general data, moves the reindex request into gReindexAtOpen and returns the
// stored edition level.
std::int16_t ReadGeneralData() {
  OSErr error = LoadGeneralData(*gGlobal, gFileSys);
  if (error != noErr) throw Exception(error, "Could not read the document's general data");
  if (gSession) gSession->sessionReference = DocumentSessionReference();
  const std::int16_t editionLevel = gGlobal->Short(kShortEditionLevel);
  gReindexAtOpen = gGlobal->Boolean(kBooleanReindexAtOpen);
  gGlobal->SetBoolean(kBooleanReindexAtOpen, false);
  return editionLevel;
}

// What a save cut off after its copy replaced the document leaves beside it, which the
// document, opened whole (its general data read, closed properly), no longer needs: the old
// document's second name "<path><n>.bak" and the journal of the session the saved document
// replaced. Removed here, they are not reported again at every open.
//
// The backups are those the open's check listed and left, where the folder was listed
// again: no save of another program adds one while the document is held, and one that a
// save cut off made while this open waited for the document is met by the next open's
// check (BV_OPEN_BACKUPS_LISTED_ONCE).
void RemoveSupersededLeftovers(const char* documentPath) {
  const bool listed = gFastPaths.openBackupsListedOnce && sOpenBackups.documentPath == documentPath;
  const std::vector<std::string> backups = listed ? std::move(sOpenBackups.backups) : FindOrphanedBackups(documentPath);
  sOpenBackups = {};
  for (const std::string& backup : backups) {
    if (unlink(backup.c_str()) == 0) {
      LogMessage("[INFO] removed the backup of the document before its last save: %s", backup.c_str());
    } else {
      LogMessage("[ERROR] could not remove the backup %s (%d)", backup.c_str(), errno);
    }
  }
  const auto replaced =
      std::uint32_t(gFileSys->blockFile->GetLongResource(kSessionReferenceType, kReplacedSessionReferenceId, 0));
  if (replaced == 0 || replaced == DocumentSessionReference()) return;
  const std::string journal = SessionJournalPathFor(replaced);
  struct stat info {};
  if (journal.empty() || lstat(journal.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (unlink(journal.c_str()) == 0) {
    LogMessage("[INFO] removed the session file of the document before its last save: %s", journal.c_str());
  } else {
    LogMessage("[ERROR] could not remove the session file %s (%d)", journal.c_str(), errno);
  }
}

void StartOpen() {
  const char* path = gFileSys->blockFile->GetPath();
  sOpenBackups = {path, CheckOrphanedBackups(path)};
  gOpenTime = DateTimeNow();
  gReindexAtOpen = false;
  SetNeedsReindex(false);
  gVolumeLocked = false;
  gFileLocked = false;
  sUpgradedTaxStamps = false;
}

void Reindex(bool renumber) {
  if (!Writable()) return;
  OSErr error = gFileSys->ReIndex(renumber);
  if (error != noErr) LogMessage("[ERROR] reindex at open: %d", int(error));
  gReindexAtOpen = false;
}

// The period prompt and the size warning of a writable document's start-up.
void CheckCurrentPeriod() {
  if (gGlobal->Long(kLongFixedDateMarker) < 0 || !gPeriods) return;
  if (!gGlobal->Boolean(kBooleanOfferNewPeriod)) return;
  const Date1904 today = DateToday();
  const Date1904 end = gPeriods->EndDate(gPeriods->Current());
  if (end >= today) return;
  MDocumentHooks& hooks = DocumentHooks();
  if (today - end >= kPeriodBehindReminderSeconds || hooks.IsReadOnly()) {
    const StRegeneratedNotices notice;
    hooks.PostReminderMessage(
        "The \"Current Open Period\" is behind the current date by more than a month. Use the Open/Close Period "
        "command if you need to open a new period.",
        5);
  } else if (CanOpenAnotherPeriod()) {
    Str255 name = {};
    gPeriods->GetPeriodAndYearName(gPeriods->AddPeriods(gPeriods->Current(), 1), name);
    const std::string detail = "Period to be opened: " + PStrToString(name);
    const int answer = RunAlertDialog(
        "Today's date is after the last day in the current open period. Do you want to open a new period now?",
        detail.c_str(), 1, nullptr, "Open New Period", "Don't Open Period", nullptr, 0);
    if (answer == 1) OpenNextPeriodOfDocument(*gPeriods, kNewPeriodAskAtYearEnd);
  } else {
    ErrorAlert(kWarningAlertKind, kNoMorePeriodsAlert);
  }
  const CBlockFile* file = gFileSys->blockFile;
  if (file->growAhead && file->logicalEOF > kDatabaseSizeWarningBytes) {
    const StRegeneratedNotices notice;
    hooks.PostReminderMessage(
        "WARNING: The database file is almost at maximum size. Purge and compact database as soon as possible.", 1);
    hooks.PostAlertChore("WARNING: The database file is almost at maximum size.",
                         "Purge and compact database as soon as possible.");
  }
}

// The session: a roll-back counts as restored; otherwise a journal left by a crash is
// replayed, or a new one started. True when something was restored; *replayedJournal is
// then the journal a headless restore replayed, to be deleted once the document is saved.
bool RestoreOrStartSession(bool rollBack, std::int32_t* startupTransaction, std::string* replayedJournal) {
  *startupTransaction = 0;
  if (rollBack) return true;
  const bool recording = SessionRecordingApplies();
  if (!recording) return false;
  const int outcome = HeadlessFlag ? RestoreSessionHeadless(*gSession) : RestoreSession(*gSession);
  if (outcome == kRestoreRefused) {
    // The journal stays for another time; the working copy goes (a failed replay has
    // already discarded it). The document itself was never written.
    if (gFileSys->isOpen) DiscardDocumentDatabase();
    throw Exception(0, "session restore declined");
  }
  if (outcome == kRestoreReplayed) {
    if (HeadlessFlag) *replayedJournal = SessionJournalPath(*gSession);
    gGlobal->DecodePeriods();
    return true;
  }
  if (gSession->StartSession()) *startupTransaction = CSession::SessionBeginTransaction(kTransOpenDocument);
  return false;
}

// Ends the session of a saved document: its journal is deleted.
void EndDocumentSession() {
  if (gSession) gSession->EndSession();
}

}  // namespace

void DiscardDocumentDatabase() {
  InstallLocalRecordFiles({});
  if (!gFileSys) return;
  CXDataFile* held = DocumentHoldFile;
  SetDocumentHoldFile(nullptr);
  SetCurrentDocumentFile(nullptr);
  gFileSys->DiscardWorkingCopy(held);
}

std::uint32_t DocumentSessionReference() {
  return std::uint32_t(gFileSys->blockFile->GetLongResource(kSessionReferenceType, kSessionReferenceId, 0));
}

void NewSessionReference() {
  // Never the reference the document has, nor one whose journal lies beside it: a save cut
  // off after the copy replaced the document leaves its journal behind, and a document that
  // drew that journal's reference again (two saves within one tick) would replay it.
  const std::uint32_t old = DocumentSessionReference();
  const auto taken = [old](std::uint32_t candidate) {
    if (candidate == 0 || candidate == old) return true;
    const std::string journal = SessionJournalPathFor(candidate);
    struct stat info {};
    return !journal.empty() && lstat(journal.c_str(), &info) == 0;
  };
  std::uint32_t reference = DateTimeNow() + Ticks();
  while (taken(reference)) ++reference;
  gFileSys->blockFile->PutLongResource(kSessionReferenceType, kSessionReferenceId, std::int32_t(reference));
  gFileSys->blockFile->PutLongResource(kSessionReferenceType, kReplacedSessionReferenceId, std::int32_t(old));
  if (gSession) gSession->sessionReference = reference;
}

bool SessionRecordingApplies() {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("uses"));
  const bool preference = key && key->offset >= 0 && gGlobal->Preferences()[key->offset] != 0;
  return preference && gSession && Writable();
}

bool PermissionProbe() {
  const std::string path = gFileSys ? gFileSys->blockFile->GetPath() : DocumentFileSpec.path;
  const std::string::size_type slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  char name[64];
  std::snprintf(name, sizeof name, "/.BrantovalePermissionProbe_%x%x", unsigned(DateTimeNow()), unsigned(Ticks()));
  const std::string probe = folder + name;
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    LogMessage("[ERROR] File create probe at %s failed! err = %d", probe.c_str(), errno);
    return false;
  }
  close(fd);
  if (unlink(probe.c_str()) != 0) {
    LogMessage("[ERROR] File delete probe at %s failed! err = %d", probe.c_str(), errno);
    return false;
  }
  return true;
}

void OpenLocalDocument(std::int16_t* editionLevel, bool readOnlyFirst) {
  StartOpen();
  CreatePeriodsAndTaxTab();
  bool firstFailed = false;
  OSErr error = OpenWithFallback(readOnlyFirst, &firstFailed);
  if (firstFailed && !PermissionProbe()) {
    if (error == noErr) DiscardDocumentDatabase();
    RunAlertDialog("Cannot open document that is in a read-only directory",
                   "Please move the document to a directory that you have permissions to make changes in.", 0,
                   nullptr, kDefaultButtons, nullptr, nullptr, 0);
    throw Exception(0, "read-only directory");
  }
  if (error != noErr) throw Exception(error, "Could not open document");

  *editionLevel = ReadGeneralData();
  if (gGlobal->DocumentVersion() > kCurrentDocumentVersion) {
    DiscardDocumentDatabase();
    ErrorAlert(kWarningAlertKind, kLaterVersionAlert);
    throw Exception(0, "later document version");
  }
  if (gGlobal->StateCode() != kDocumentStateClosed) {
    DiscardDocumentDatabase();
    Str255 name = {};
    CToPStr(DocumentFileSpec.path, name);
    ParamText(name, nullptr, nullptr, nullptr);
    ErrorAlert(kWarningAlertKind, kNotClosedProperlyAlert);
    throw Exception(0, "document not closed properly");
  }
  if (DocumentHoldFile) {
    LogMessage("opened document: %s", DocumentHoldFile->GetPath());
    RemoveSupersededLeftovers(DocumentHoldFile->GetPath());
  }
  LogMessage("working file at: %s", gFileSys->blockFile->GetPath());

  gFileSys->RecountFreeSlots();
  MarkOpening();
  if (gReindexAtOpen && !Writable()) {
    ErrorAlert(kWarningAlertKind, kSharedVersionAlert);
    throw Exception(0, "reindex request on a read-only document");
  }
  MDocumentHooks& hooks = DocumentHooks();
  const bool keyReindex = !HeadlessFlag && gGlobal->DocumentVersion() == kCurrentDocumentVersion &&
                          CurrentUIPort().KeyIsDown(kKeyControl);
  if (Writable() && (gReindexAtOpen || NeedsReindex || keyReindex)) {
    Reindex(!gReindexAtOpen && CurrentUIPort().KeyIsDown(kKeyShift));
  }
  if (gVolumeLocked) {
    hooks.PostAlertChore("Volume is locked", "The document was opened in read only mode because it is on a read-only volume");
  } else if (gFileLocked) {
    hooks.PostAlertChore("File is locked",
                         "The document's file permissions are set to Read Only so you can't make changes to it");
  }
  gGlobal->SetShort(kShortEditionLevel, kLocalEditionLevel);
}

void OpenLocalDocumentHeadless(std::int16_t* editionLevel, bool readOnlyFirst) {
  StartOpen();
  bool firstFailed = false;
  OSErr error = OpenWithFallback(readOnlyFirst, &firstFailed);
  if (error != noErr) {
    Str255 text = {};
    OSErrorText(error, text);
    throw Exception(error, ("Error opening file: " + PStrToString(text)).c_str());
  }
  *editionLevel = ReadGeneralData();
  const std::int16_t version = gGlobal->DocumentVersion();
  if (version < kOldestHeadlessDocumentVersion || version > kCurrentDocumentVersion) {
    DiscardDocumentDatabase();
    throw Exception(1, "incorrect document version");
  }
  if (DocumentHoldFile) RemoveSupersededLeftovers(DocumentHoldFile->GetPath());
  gFileSys->RecountFreeSlots();
  MarkOpening();
  // A request stored in the document, or key headers or a schema signature that do not
  // match the program's tables (read with block 0), rebuild the indexes.
  if (Writable() && (gReindexAtOpen || NeedsReindex)) Reindex(false);
  if (gVolumeLocked) LogMessage("[ERROR] volume locked: opened read only");
  gGlobal->SetShort(kShortEditionLevel, kLocalEditionLevel);
}

void LocalFileStartup_X(std::int16_t editionLevel, bool rollBack) {
  MDocumentHooks& hooks = DocumentHooks();
  if (editionLevel == 2 && Writable()) CreateControlAccounts();
  // The country's spelling, tax names and currency symbol for every text shown from here on.
  ApplyDocumentLocalisation();
  hooks.ApplyLocalisation();
  if (CSelection* transactions = TableSelection(kTransactionTable)) transactions->Clear();

  std::int32_t startupTransaction = 0;
  std::string replayedJournal;
  const bool restored = RestoreOrStartSession(rollBack, &startupTransaction, &replayedJournal);
  // Without its journal the open's own work runs unjournalled and the open ends by saving
  // it (below): a journal made then replays over it. The document itself still holds
  // the state before the open until then, so a crash meanwhile loses nothing reported.
  const bool journalMissing = gSession && gSession->journalMissing;
  std::optional<StSavingDocument> unjournalled;
  if (journalMissing) unjournalled.emplace();
  if (gPeriods) gPeriods->LoadYearNames();
  if (gTaxTab) gTaxTab->Load();

  if (Writable()) {
    // At open only the reminders that showed at the last pass move on.
    hooks.ProcessRecurringMessages(DateToday(), true);
    if (!restored) {
      const StRegeneratedNotices notices;
      hooks.PostStartupReminders();
    }
    CheckCurrentPeriod();
    gGlobal->SetStateCode(kDocumentStateOpen);
    const std::int32_t created = restored ? 0 : hooks.CreateRecurringTrans();
    hooks.ReportRecurringCreated(created);
    hooks.UpdateCategoryMenuItems(-1);
    if (startupTransaction) CSession::SessionEndTransaction(startupTransaction);
    if (restored) {
      hooks.ResyncSequencesAfterRestore(std::uint32_t(StartupSequenceNumTransaction));
      if (gLog && gGlobal->Boolean(kBooleanActivityLog)) gLog->AddEntry(rollBack ? kRollBackLogKind : kSessionLogKind);
      // The restored work is in the document now. (A new session that drew the same
      // reference has replaced the old journal already.)
      if (SaveAndReopenWorkingCopy() && !replayedJournal.empty() && replayedJournal != SessionJournalPath(*gSession) &&
          unlink(replayedJournal.c_str()) != 0) {
        LogMessage("[ERROR] could not delete the restored session file %s (%d)", replayedJournal.c_str(), errno);
      }
    }
    NoteAppVersion();
    if (gGlobal->DocumentVersion() < 27 && !sUpgradedTaxStamps) {
      NoteTaxStampUpgrade();
      UpgradeDocumentOnOpen(kUpgradeStepsTaxStamps);
      SaveAndReopenWorkingCopy();
    }
    unjournalled.reset();
    if (journalMissing && gSession->journalMissing) SaveForMissingJournal();
  } else {
    hooks.UpdateCategoryMenuItems(-1);
    gGlobal->SetStateCode(kDocumentStateOpen);
  }
  SetDocumentCompanyName(gGlobal->Text("name"));
  SetUpPlugInFolders();
}

void NoteTaxStampUpgrade() { sUpgradedTaxStamps = true; }

bool SaveAndReopenWorkingCopy() {
  if (!Writable() || !DocumentHoldFile) return false;
  // The save's own changes go on whatever the journal does.
  const StSavingDocument saving;
  // After a restore no session runs yet; one is started when recording applies.
  const bool recording = gSession && gSession->recording;
  const bool restart = SessionRecordingApplies();
  NewSessionReference();
  gGlobal->SetStateCode(kDocumentStateClosed);
  OSErr error = SaveGeneralData(gFileSys);
  if (error == noErr) error = gFileSys->Flush();
  if (error != noErr) throw Exception(error, "Could not write to document");
  // The journal goes once the document holds the work, not before: a save cut off
  // earlier leaves the old document and its journal, which the next open replays.
  error = SaveDocumentWorkingCopy(true, recording ? EndDocumentSession : nullptr);
  if (error != noErr) {
    LogMessage("[ERROR] Failed to make new working file. Possible race condition with another server process "
               "against this database");
    LogMessage("[ERROR] Exiting");
    throw Exception(error, "Failed to make new working file");
  }
  gGlobal->SetStateCode(kDocumentStateOpening);
  StoreOpeningState();
  gGlobal->SetStateCode(kDocumentStateOpen);
  gOpenTime = DateTimeNow();
  if (restart) {
    gSession->StartSession();
  } else if (gSession) {
    gSession->EndSession();  // a document saved without recording waits for no journal
  }
  return true;
}

OSErr SaveForMissingJournal() {
  try {
    if (SaveAndReopenWorkingCopy()) return noErr;
  } catch (const Exception& failure) {
    LogMessage("[ERROR] could not save the document for its session file: %d, %s", int(failure.Code()),
               failure.Message().c_str());
    // Still open with its work in memory and in the working copy, when that could be kept.
    gGlobal->SetStateCode(kDocumentStateOpen);
    return failure.Code() != 0 ? OSErr(failure.Code()) : OSErr(ioErr);
  }
  return ioErr;
}

CXDataFile* HeldDocumentFile() { return DocumentHoldFile; }
