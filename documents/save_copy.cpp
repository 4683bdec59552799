#include "documents/save_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "documents/document_session.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "documents/recent_documents.h"
#include "foundation/blob_list.h"
#include "foundation/os_error.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/data_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/record_file.h"
#include "storage/record_file_journal.h"
#include "storage/schema.h"
#include "storage/working_copy.h"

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

// Nothing written to a copy is journalled into the open document's session.
class StJournalDetached {
 public:
  StJournalDetached() : mJournal(gRecordJournal) { gRecordJournal = nullptr; }
  ~StJournalDetached() { gRecordJournal = mJournal; }
  StJournalDetached(const StJournalDetached&) = delete;
  StJournalDetached& operator=(const StJournalDetached&) = delete;

 private:
  MRecordJournal* mJournal;
};

bool TableInUse(std::int16_t table) {
  CLFile* file = gFileSys->Table(table);
  return file && file->Table() && file->Table()->fieldCount > 0;
}

OSErr CreateFileAt(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return TranslateWindowsFsError(errno, path.c_str());
  ::close(fd);
  return noErr;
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

}  // namespace

OSErr SaveCopyOfDocument(const CFileSpec& spec) {
  if (!gFileSys || !CurrentDocumentFile) return fnfErr;
  if (!StoreDocumentTables()) return ioErr;
  OSErr error = noErr;
  if (!gFileSys->readOnly) {
    error = SaveGeneralDataClosed(gFileSys);
    if (error == noErr) error = gFileSys->Flush();
  }
  const std::string path = spec.GetPathString();
  auto* copy = new CDataFile(path.c_str());
  if (error == noErr) error = copy->CreateReplacing(0, 0, false);
  if (error == noErr) error = copy->Open(GENERIC_READ | GENERIC_WRITE);
  if (error == noErr) error = CurrentDocumentFile->CopyTo(copy, kSavingCopyMessage, false);
  copy->Dispose();
  if (error != noErr) {
    if (error != 1) ReportOSError(error);
    ::unlink(path.c_str());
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
  auto* copy = new CFileSys(&CurrentSchema(), true, 2 * bytes);
  OSErr error = copy->lastError;
  if (error == noErr) error = CreateFileAt(path);
  if (error == noErr) {
    copy->SetFilePath(spec);
    copy->readOnly = false;
    error = copy->Open(true);
  }
  if (error != noErr) {
    copy->Dispose();
    ReportOSError(error);
    return error;
  }

  // The document's own writes stay in its session journal; only the copy's are left out.
  if (!StoreDocumentTables()) {
    copy->Close(false);
    copy->Dispose();
    ::unlink(path.c_str());
    return ioErr;
  }
  bool stopped = false;
  {
    const StJournalDetached detached;
    StartProgress(kSavingCopyMessage, records, 0);
    if (gProgress) gProgress->mStoppable = true;
    for (std::int16_t table = 0; table < gFileSys->tableCount && !stopped; ++table)
      if (TableInUse(table)) stopped = !CopyTable(table, *copy);
    EndProgress();
    error = SaveGeneralDataClosed(copy);
  }
  // The document's resources (its layouts, scripts and settings) go with the copy.
  if (gFileSys->blockFile->resourceMap) {
    if (copy->blockFile->resourceMap) {
      copy->blockFile->resourceMap->DisposeItems();
      copy->blockFile->resourceMap->Dispose();
    }
    copy->blockFile->resourceMap = static_cast<CBlobList*>(gFileSys->blockFile->resourceMap->Clone());
  }
  const OSErr closing = copy->Close(true);
  if (error == noErr) error = closing;
  copy->Dispose();
  if (stopped) {
    ::unlink(path.c_str());
    return 1;
  }
  if (error != noErr) {
    ReportOSError(error);
    return error;
  }
  SaveRecentDocument(path);
  return noErr;
}

std::string SuggestedCopyName(const std::string& name, const std::string& suffix) {
  std::string result = name;
  if (result.size() > kLongestName)
    result = result.substr(0, kHeadKept) + "-" + result.substr(result.size() - kTailKept);
  return result + suffix.substr(0, kNameLimit - std::min(kNameLimit, result.size()));
}
