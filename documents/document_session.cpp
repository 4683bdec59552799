// The document's session and table objects: made and released in the document's orders.
#include "documents/document_session.h"

#include <array>
#include <vector>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "foundation/process_state.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/working_copy.h"

CLog* gLog = nullptr;
std::int32_t StartupSequenceNumTransaction = 0;
std::int32_t StartupSequenceNumName = 0;
std::int32_t StartupSequenceNumJob = 0;
std::int32_t StartupSequenceNumJobSheet = 0;
std::int32_t StartupSequenceNumProduct = 0;
std::int32_t StartupSequenceNumUser = 0;

namespace {

// The log record goes with the table objects when the document closes; the numbers read
// at its open are 0 again.
const ProcessStateReset kResetStartupSequenceNumbers([] {
  StartupSequenceNumTransaction = StartupSequenceNumName = StartupSequenceNumJob = 0;
  StartupSequenceNumJobSheet = StartupSequenceNumProduct = StartupSequenceNumUser = 0;
});

// One array per kind, indexed by table number.
std::array<CSelection*, kCurrentTableCount> sSelections{};
std::array<CRecord*, kCurrentTableCount> sRecords{};

// The main selections, in the order they are made (OffLedger, Filter and Stickies follow
// the startup numbers).
constexpr std::int16_t kSelectionOrder[] = {0, 3, 2, 1, 8, 5, 15, 18, 12, 6, 20, 21, 13,
                                            14, 11, 4, 9, 10, 22, 23, 24, 30, 29, 19, 28};
// The record objects made before gLog, then after it.
constexpr std::int16_t kRecordOrderBeforeLog[] = {0, 12, 2, 1, 8, 5, 6, 9, 10, 13, 15, 3, 4, 11, 18, 14, 22, 28, 23};
constexpr std::int16_t kRecordOrderAfterLog[] = {24, 30, 29};
// The tables made last: selection, then record, each.
constexpr std::int16_t kLateTables[] = {kOffLedgerTable, kFilterTable, kStickiesTable};

// Release orders.
constexpr std::int16_t kRecordReleaseOrder[] = {0, 3, 12, 2, 1, 4, 5, 6, 9, 10, 8,
                                                13, 11, 15, 18, 22, 23, 24, 30, 28, 29, 14};
constexpr std::int16_t kSelectionReleaseOrder[] = {0, 3, 2, 1, 8, 5, 15, 18, 6, 20, 21, 13, 14,
                                                   11, 4, 9, 10, 22, 23, 24, 30, 29, 19, 28, 12, 25};

void MakeSelection(std::int16_t table) { sSelections[std::size_t(table)] = NewSelection(table); }

// The record object bound to its table's main selection, which it borrows (the General
// record too: the selection is released with the others, never by the record).
void MakeRecord(std::int16_t table) {
  CRecord* record = NewRecordForTable(table);
  sRecords[std::size_t(table)] = record;
  record->AttachSelection(sSelections[std::size_t(table)]);
  record->ownsSelection = 0;
}

void ReleaseRecord(std::int16_t table) {
  CRecord*& record = sRecords[std::size_t(table)];
  if (record) record->Dispose();
  record = nullptr;
}

void ReleaseSelection(std::int16_t table) {
  CSelection*& selection = sSelections[std::size_t(table)];
  if (selection) selection->Dispose();
  selection = nullptr;
}

// What a close as the process ends left to the exit. The list is never destroyed, so that
// what it holds stays reachable through the exit's own destructors and a leak check finds
// nothing lost.
struct SLeftToExit {
  CFileSys* fileSys;
  CXDataFile* currentFile;  // null when it is the file system's own block file
  CXDataFile* holdFile;
  CSession* session;
};
std::vector<SLeftToExit>& LeftToExit() {
  static auto* left = new std::vector<SLeftToExit>;
  return *left;
}

void DisposeLeftToExit() {
  for (const SLeftToExit& left : LeftToExit()) {
    if (left.fileSys) left.fileSys->Dispose();
    if (left.currentFile) left.currentFile->Dispose();
    if (left.holdFile) left.holdFile->Dispose();
    if (left.session) left.session->Dispose();
  }
  LeftToExit().clear();
}
const ProcessStateReset kResetLeftToExit(&DisposeLeftToExit);

std::int32_t NextSequenceOf(std::int16_t table) {
  return std::int32_t(sSelections[std::size_t(table)]->NextSequenceNumber());
}

}  // namespace

void OpenDocumentSession(std::uint32_t cacheBytes) {
  CloseDocumentSession();
  SetDocumentFileSystem(new CFileSys(&CurrentSchema(), true, cacheBytes ? cacheBytes : kDefaultDocumentCacheBytes));
  SetDocumentSession(new CSession(gFileSys));
  gSession->checkpoint = SaveForMissingJournal;
  gGlobal->RegisterAreas(*gSession);
}

OSErr CloseDocumentSession() {
  // The working copy is the file system's own block file: the file system releases it.
  if (gFileSys && CurrentDocumentFile == gFileSys->blockFile) SetCurrentDocumentFile(nullptr);
  if (gFileSys) gFileSys->Dispose();
  SetDocumentFileSystem(nullptr);
  if (CurrentDocumentFile) CurrentDocumentFile->Dispose();
  SetCurrentDocumentFile(nullptr);
  if (DocumentHoldFile) DocumentHoldFile->Dispose();
  SetDocumentHoldFile(nullptr);
  if (gSession) gSession->Dispose();
  SetDocumentSession(nullptr);
  return noErr;
}

void LeaveDocumentSessionToExit() {
  CXDataFile* current = gFileSys && CurrentDocumentFile == gFileSys->blockFile ? nullptr : CurrentDocumentFile;
  LeftToExit().push_back({gFileSys, current, DocumentHoldFile, gSession});
  SetDocumentFileSystem(nullptr);
  SetCurrentDocumentFile(nullptr);
  SetDocumentHoldFile(nullptr);
  SetDocumentSession(nullptr);
}

void InstallDocumentRecordFiles() {
  std::vector<CLFile*> files;
  if (gFileSys && gFileSys->isOpen) {
    for (std::int16_t table = 0; table < gFileSys->tableCount; ++table) files.push_back(gFileSys->Table(table));
  }
  InstallLocalRecordFiles(files);
}

void CreateTableObjects() {
  for (std::int16_t table : kSelectionOrder) MakeSelection(table);
  for (std::int16_t table : kRecordOrderBeforeLog) MakeRecord(table);
  gLog = new CLog;
  for (std::int16_t table : kRecordOrderAfterLog) MakeRecord(table);

  StartupSequenceNumTransaction = NextSequenceOf(kTransactionTable);
  StartupSequenceNumName = NextSequenceOf(kNameTable);
  StartupSequenceNumJob = NextSequenceOf(kJobTable);
  StartupSequenceNumJobSheet = NextSequenceOf(kJobSheetTable);
  StartupSequenceNumProduct = NextSequenceOf(kProductTable);
  StartupSequenceNumUser = NextSequenceOf(kUserTable);

  for (std::int16_t table : kLateTables) {
    MakeSelection(table);
    MakeRecord(table);
  }
}

void ReleaseTableObjects() {
  for (std::int16_t table : kRecordReleaseOrder) ReleaseRecord(table);
  if (gLog) gLog->Dispose();
  gLog = nullptr;
  for (std::int16_t table : kSelectionReleaseOrder) ReleaseSelection(table);
  ReleaseRecord(kOffLedgerTable);
  ReleaseSelection(kFilterTable);
  ReleaseRecord(kFilterTable);
  ReleaseSelection(kStickiesTable);
  ReleaseRecord(kStickiesTable);
  DocumentHooks().InvalidateFilterMenuText();
}

CSelection* TableSelection(std::int16_t table) {
  if (table < 0 || table >= kCurrentTableCount) return nullptr;
  return sSelections[std::size_t(table)];
}

CRecord* TableRecord(std::int16_t table) {
  if (table < 0 || table >= kCurrentTableCount) return nullptr;
  return sRecords[std::size_t(table)];
}

bool TableObjectsPresent() {
  int selections = 0, records = 0;
  for (CSelection* selection : sSelections) selections += selection != nullptr;
  for (CRecord* record : sRecords) records += record != nullptr;
  return selections == 28 && records == 25 && gLog;
}

bool TableObjectsAbsent() {
  for (CSelection* selection : sSelections)
    if (selection) return false;
  for (CRecord* record : sRecords)
    if (record) return false;
  return !gLog;
}
