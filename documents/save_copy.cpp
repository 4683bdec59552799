#include "documents/save_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "documents/data/empty_clone_tables_table.h"
#include "documents/document_services.h"
#include "documents/document_session.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "documents/periods_and_tax.h"
#include "documents/recent_documents.h"
#include "foundation/blob_list.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/name.h"
#include "records/off_ledger.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/data_file.h"
#include "storage/destination_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/record_file.h"
#include "storage/record_file_journal.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/working_copy.h"

using documents_data::kEmptyCloneTablesTable;

namespace {

constexpr std::int16_t kSavingCopyMessage = 6;  // "Saving a Copy…"
constexpr int kWriteFailedAlert = 45;
constexpr int kStopAlertKind = 2;
constexpr std::size_t kLongestName = 250, kHeadKept = 239, kTailKept = 10, kNameLimit = 255;

// Puts the year names and the tax table into the document and its finished work on disk.
bool StoreDocumentTables() {
  if (gFileSys->readOnly) return true;
  if (gPeriods) gPeriods->SaveYearNames();
  if (gTaxTab) gTaxTab->Save();
  if (gFileSys->blockFile->FlushCache() == noErr) return true;
  ErrorAlert(kStopAlertKind, kWriteFailedAlert);
  return false;
}

// Writes the general data into fileSys stored as closed; the open document stays 'open'.
OSErr SaveGeneralDataClosed(CFileSys* fileSys) {
  gGlobal->SetStateCode(kDocumentStateClosed);
  const OSErr error = SaveGeneralData(fileSys);
  gGlobal->SetStateCode(kDocumentStateOpen);
  return error;
}

bool TableInUse(std::int16_t table) {
  CLFile* file = gFileSys->Table(table);
  return file && file->Table() && file->Table()->fieldCount > 0;
}

// The failure of a copy: what stands at the path when that refused it (a link, a folder,
// a device), else the error's own alert.
void ReportCopyFailure(OSErr error, const CDestinationFile& destination) {
  if (destination.Refusal().empty()) {
    ReportOSError(error);
    return;
  }
  RunAlertDialog("The copy was not saved.", destination.Refusal().c_str(), 0, nullptr, kDefaultButtons, nullptr,
                 nullptr, 0);
}

// A new database of the current schema in the destination's new file (begun here), open
// for writing; null (the error shown and set, no file left, the destination's path as it
// was) when it cannot be made.
CFileSys* CreateCopyDatabase(CDestinationFile& destination, std::uint64_t cacheBytes, OSErr& error) {
  auto* copy = new CFileSys(&CurrentSchema(), true, cacheBytes);
  error = copy->lastError;
  if (error == noErr) error = destination.Begin();
  CFileSpec spec;
  if (error == noErr && !spec.SetPath(destination.NewPath().c_str())) error = kBadFileNameErr;
  if (error == noErr) {
    copy->SetFilePath(spec);
    copy->readOnly = false;
    error = copy->Open(true);
  }
  if (error == noErr) return copy;
  copy->Dispose();
  destination.Discard();
  ReportCopyFailure(error, destination);
  return nullptr;
}

// The document's resources (its layouts, scripts and settings) go with the copy, which is
// then closed; the closing error.
OSErr CloseCopyWithResources(CFileSys* copy) {
  if (gFileSys->blockFile->resourceMap) {
    if (copy->blockFile->resourceMap) {
      copy->blockFile->resourceMap->DisposeItems();
      copy->blockFile->resourceMap->Dispose();
    }
    copy->blockFile->resourceMap = static_cast<CBlobList*>(gFileSys->blockFile->resourceMap->Clone());
  }
  const OSErr closing = copy->Close(true);
  copy->Dispose();
  return closing;
}

// Copies every record of table into the same table of copy, each keeping its sequence
// number and modification time. False when the user stopped the copy.
bool CopyTable(std::int16_t table, CFileSys& copy) {
  CSelection* source = NewSelection(table);
  CLFile* target = copy.Table(table);
  std::vector<unsigned char> data(std::size_t(target->RecordLength()), 0);
  const std::int32_t count = source->SelectAll() >= 0 ? source->Count() : 0;
  bool stopped = false;
  for (std::int32_t i = 0; i < count && !stopped; ++i) {
    if (source->LoadRecordAt(i, data.data())) {
      target->SetCurrentSlot(0);
      target->Write(data.data(), kWriteAllocate, false, source->CurrentModifiedTime(), source->CurrentSequenceNumber());
    }
    StepProgress();
    stopped = gProgress && gProgress->mStop;
  }
  source->Dispose();
  return !stopped;
}


// ---- The empty clone ----

// A table of the clone and how its copied records are reset (data/empty_clone_tables.tsv).
struct CloneTable {
  std::int16_t table = 0;
  std::vector<std::int16_t> cleared;
  std::string reset;
  std::string write;
};

std::int16_t FieldNumber(std::int16_t table, const std::string& name) {
  const TableDescriptor& descriptor = CurrentSchema().tables[table];
  for (std::int16_t field = 0; field < descriptor.fieldCount; ++field) {
    ConstStr255Param named = descriptor.fields[field].name;
    if (named && PStrToString(named) == name) return field;
  }
  BV_FAIL("empty clone: no field of that name");
}

const std::vector<CloneTable>& CloneTables() {
  static const std::vector<CloneTable> tables = [] {
    std::vector<CloneTable> read;
    const TsvTable& data = kEmptyCloneTablesTable;
    const std::size_t table = data.Column("table"), cleared = data.Column("cleared"), reset = data.Column("reset"),
                      write = data.Column("write");
    for (std::size_t row = 0; row < data.rows; ++row) {
      CloneTable entry;
      entry.table = std::int16_t(std::stoi(data.Cell(row, table)));
      std::istringstream names(data.Cell(row, cleared));
      for (std::string name; names >> name;)
        if (name != "-") entry.cleared.push_back(FieldNumber(entry.table, name));
      entry.reset = data.Cell(row, reset);
      entry.write = data.Cell(row, write);
      read.push_back(std::move(entry));
    }
    return read;
  }();
  return tables;
}

// A record of the clone as the clone keeps it: no balances, totals or budgets.
void ResetCloneRecord(CRecord& record, const CloneTable& table) {
  static const unsigned char kZeros[256] = {};
  for (std::int16_t field : table.cleared) record.SetField(field, kZeros);
  if (table.reset == "ledger") {
    auto& ledger = static_cast<CLedger&>(record);
    for (int slot = 0; slot <= kCurrentBalanceSlot; ++slot) ledger.SetStoredBalance(slot, Money48{});
    for (bool b : {false, true})
      for (int slot = 0; slot < kBudgetSlots; ++slot) ledger.SetStoredBudget(slot, 0, b);
  } else if (table.reset == "aging") {
    auto& name = static_cast<CName&>(record);
    name.SetD90Plus(0);
    name.SetD60Plus(0);
    name.SetD30Plus(0);
    name.SetDCurrent(0);
  } else if (table.reset == "offledger") {
    auto& figure = static_cast<COffLedger&>(record);
    Str255 kind = {0};
    figure.GetCode(kind);
    // A currency keeps its current rate as the rate of every past period.
    const double past = PStrToString(kind) == "CUR" ? figure.StoredValue(kCurrentBalanceSlot) : 0;
    for (int slot = 0; slot < kCurrentBalanceSlot; ++slot) figure.SetStoredValue(slot, past);
    for (int slot = 0; slot < kBudgetSlots; ++slot) figure.SetStoredBudget(slot, 0);
  }
}

// Resets every record of a table of the clone (its files installed).
void ResetCloneTable(const CloneTable& table) {
  if (table.cleared.empty() && table.reset == "-") return;
  OwnedRecord record = NewRecordOnSelection(table.table);
  CSelection* selection = record->Selection();
  selection->SelectAll();
  const std::int32_t count = selection->Count();
  for (std::int32_t i = 0; i < count; ++i) {
    selection->SetCursor(i);
    if (table.write == "lock") {
      record->ReadWithLock();
      ResetCloneRecord(*record, table);
      record->Write();
      selection->UnlockCurrentRecord();
      continue;
    }
    StLockedRecord lock(*record);
    ResetCloneRecord(*record, table);
    if (table.write == "whole") {
      record->WriteUnlockAndEnd();
    } else {
      record->Unlock();
    }
  }
}

std::vector<CLFile*> RecordFilesOf(CFileSys& fileSys) {
  std::vector<CLFile*> files;
  for (std::int16_t table = 0; table < fileSys.tableCount; ++table) files.push_back(fileSys.Table(table));
  return files;
}

// The clone's document globals and periods in the place of the open document's for a
// scope: the clone is set up through the objects the document's own operations use, and
// the document's are put back however the scope ends. The clone's globals are the
// document's general block with an empty company block, counters and the tax cycle
// restarted, no document UUID (the clone gets its own at its first open), a fixed date
// that is a sample's marker cleared, and a period table of the same number of periods a
// year, filled from the balance date.
class StCloneGlobals {
 public:
  StCloneGlobals() : mSaved(static_cast<CGlobal*>(gGlobal->Clone())), mSavedPeriods(gPeriods) {
    CGlobal& clone = *gGlobal;
    std::memset(clone.Area(kCompanyBlockArea), 0, kCompanyBlockSize);
    clone.SetLong(0, 1);
    clone.SetLong(1, 1);
    clone.SetLong(5, 0);
    clone.SetShort(kShortGSTCycleNum, 1);
    if (clone.Long(kLongFixedDateMarker) < 0) clone.SetLong(kLongFixedDateMarker, 1);
    clone.SetText("documentUUID", "");
    PeriodBlock fresh;
    fresh.PeriodsPerYear = mSaved->Periods().PeriodsPerYear;
    clone.Periods() = fresh;
    mPeriods = new CPeriods(clone.Periods());
    gPeriods = mPeriods;
    InstallPeriods(mPeriods);
  }
  ~StCloneGlobals() {
    std::memcpy(gGlobal->Stored(), mSaved->Stored(), kGlobalStoredSize);
    gGlobal->Periods() = mSaved->Periods();
    gPeriods = mSavedPeriods;
    InstallPeriods(mSavedPeriods);
    mPeriods->Dispose();
  }
  StCloneGlobals(const StCloneGlobals&) = delete;
  StCloneGlobals& operator=(const StCloneGlobals&) = delete;

  CPeriods& Periods() { return *mPeriods; }

 private:
  Owned<CGlobal> mSaved;
  CPeriods* mSavedPeriods;
  CPeriods* mPeriods = nullptr;
};
}  // namespace

OSErr SaveCopyOfDocument(const CFileSpec& spec) {
  if (!gFileSys || !CurrentDocumentFile) return fnfErr;
  if (!StoreDocumentTables()) return ioErr;
  OSErr error = noErr;
  if (!gFileSys->readOnly) {
    error = SaveGeneralDataClosed(gFileSys);
    if (error == noErr) error = gFileSys->Flush();
  }
  // The copy is written beside its path and put in its place once whole: a failed or
  // stopped copy leaves what was there as it was (a link or device is refused).
  const std::string path = spec.GetPathString();
  CDestinationFile destination(path);
  if (error == noErr) error = destination.Begin();
  auto* copy = new CDataFile(destination.NewPath().c_str());
  if (error == noErr) error = copy->Open(GENERIC_READ | GENERIC_WRITE);
  if (error == noErr) error = CurrentDocumentFile->CopyTo(copy, kSavingCopyMessage, false);
  copy->Dispose();
  if (error == noErr) error = destination.Commit();
  if (error != noErr) {
    if (error != 1) ReportCopyFailure(error, destination);
    return error;
  }
  SaveRecentDocument(path);
  return noErr;
}

OSErr SaveCompactedCopy(const CFileSpec& spec) {
  if (!gFileSys) return fnfErr;
  std::int32_t records = 0;
  std::uint64_t bytes = 0;
  for (std::int16_t table = 0; table < gFileSys->tableCount; ++table) {
    if (!TableInUse(table)) continue;
    CSelection* selection = TableSelection(table);
    const std::int32_t n = selection ? selection->TableRecordCount() : 0;
    records += n;
    bytes += std::uint64_t(n) * std::uint64_t(gFileSys->Table(table)->RecordLength() - kRecordHeaderBytes);
  }
  const std::string path = spec.GetPathString();
  OSErr error = noErr;
  CDestinationFile destination(path);
  CFileSys* copy = CreateCopyDatabase(destination, 2 * bytes, error);
  if (!copy) return error;

  // The document's own writes stay in its session journal; only the copy's are left out.
  if (!StoreDocumentTables()) {
    copy->Close(false);
    copy->Dispose();
    return ioErr;
  }
  bool stopped = false;
  {
    const StRecordJournalSetAside detached;  // nothing written to the copy is journalled
    StartProgress(kSavingCopyMessage, records, 0);
    if (gProgress) gProgress->mStoppable = true;
    for (std::int16_t table = 0; table < gFileSys->tableCount && !stopped; ++table)
      if (TableInUse(table)) stopped = !CopyTable(table, *copy);
    EndProgress();
    error = SaveGeneralDataClosed(copy);
  }
  const OSErr closing = CloseCopyWithResources(copy);
  if (error == noErr) error = closing;
  if (stopped) return 1;
  if (error == noErr) error = destination.Commit();
  if (error != noErr) {
    ReportCopyFailure(error, destination);
    return error;
  }
  SaveRecentDocument(path);
  return noErr;
}

bool SaveEmptyClone(const CFileSpec& spec, Date1904 balanceDate, Date1904 today) {
  if (!gFileSys || !gPeriods) return false;
  std::int32_t records = 0;
  for (const CloneTable& table : CloneTables()) {
    CSelection* selection = TableSelection(table.table);
    records += selection ? selection->TableRecordCount() : 0;
  }
  const std::string path = spec.GetPathString();
  OSErr error = noErr;
  CDestinationFile destination(path);
  CFileSys* clone = CreateCopyDatabase(destination, 0, error);
  if (!clone) return false;

  // What the services hold goes into the document's globals before they are put aside.
  FlushDocumentServices();
  bool stopped = false;
  try {
    // A clone changes the globals and opens periods: none of that may reach the open
    // document's journal (a replay would put the clone's periods into the document).
    const StSessionSetAside detached;
    StCloneGlobals globals;
    {
      const StLocalRecordFiles cloneFiles(RecordFilesOf(*clone));
      SetUpNewDocumentPeriods(balanceDate, today, false);
    }
    StartProgress(kSavingCopyMessage, records, 0);
    if (gProgress) gProgress->mStoppable = true;
    error = SaveGeneralData(clone);
    for (const CloneTable& table : CloneTables()) {
      if (error != noErr || stopped) break;
      stopped = !CopyTable(table.table, *clone);
      if (stopped) break;
      const StLocalRecordFiles cloneFiles(RecordFilesOf(*clone));
      ResetCloneTable(table);
    }
    if (error == noErr && !stopped) {
      const StLocalRecordFiles cloneFiles(RecordFilesOf(*clone));
      globals.Periods().RewriteYearNames();
    }
    EndProgress();
    if (error == noErr) error = SaveGeneralDataClosed(clone);
  } catch (...) {
    EndProgress();
    clone->Close(false);
    clone->Dispose();
    throw;
  }
  const OSErr closing = CloseCopyWithResources(clone);
  if (error == noErr) error = closing;
  if (stopped) return true;
  if (error == noErr) error = destination.Commit();
  if (error != noErr) {
    ReportCopyFailure(error, destination);
    return true;
  }
  SaveRecentDocument(path);
  return true;
}

std::string SuggestedCopyName(const std::string& name, const std::string& suffix) {
  std::string result = name;
  if (result.size() > kLongestName)
    result = result.substr(0, kHeadKept) + "-" + result.substr(result.size() - kTailKept);
  return result + suffix.substr(0, kNameLimit - std::min(kNameLimit, result.size()));
}
