#include "documents/session_changes.h"

#include <cstring>
#include <string>

#include "accounting/recurring_transactions.h"
#include "documents/document_services.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "foundation/blob_list.h"
#include "foundation/dates.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/file_system.h"
#include "storage/superblock.h"
#include "storage/working_copy.h"

namespace {

struct Baseline {
  bool started = false;  // NoteSessionStart ran for this session
  bool opened = false;   // NoteSessionOpened ran and the open changed nothing that counts
  std::uint64_t start = 0;
  std::uint64_t regenerated = 0;  // changes made by notices since start
  // The first message sequence number a notice of the open could have given: every
  // message from it on was posted by the open's notices.
  std::uint32_t firstNoticeSequence = 0;
  bool noticeSequenceKnown = false;
  unsigned char globals[kGlobalStoredSize] = {};
  std::string resources;  // the document's resource map as the close would write it
};
Baseline sBaseline;

const ProcessStateReset kResetSessionChanges([] {
  sBaseline = Baseline();
});

// The globals as a save would store them: services' numbers and the period table encoded.
const unsigned char* StoredGlobals() {
  FlushDocumentServices();
  gGlobal->EncodePeriods();
  return gGlobal->Stored();
}

// The resource map held in memory (the session reference among others) as a flush would
// write it; empty without one, and a byte no map gives when it cannot be written.
std::string StoredResources() {
  CBlockFile* file = gFileSys ? gFileSys->blockFile : nullptr;
  if (!file || !file->resourceMap) return std::string();
  Handle blob = file->resourceMap->WriteTo(file->GetFileType());
  if (!blob) return std::string(1, '\0');
  std::string bytes(static_cast<const char*>(*blob), GetHandleSize(blob));
  DisposeHandle(blob);
  return bytes;
}

// The counted changes since start, the notices' left out.
std::uint64_t CountedChanges() { return StoredBytesChanges() - sBaseline.start - sBaseline.regenerated; }

// The stored bytes are counted again after the globals: working them out flushes the
// document services, which may write.
bool UnchangedSoFar() {
  if (!gPathSettings.closeKeepsUnchanged || !sBaseline.opened) return false;
  if (unsavedChangeCount != 0 || gReindexAtOpen || NeedsReindex) return false;
  return CountedChanges() == 0 && std::memcmp(sBaseline.globals, StoredGlobals(), kGlobalStoredSize) == 0 &&
         sBaseline.resources == StoredResources() && sBaseline.resources != std::string(1, '\0') &&
         CountedChanges() == 0;
}

}  // namespace

void NoteSessionStart() {
  sBaseline = Baseline();
  sBaseline.started = true;
  sBaseline.start = StoredBytesChanges();
}

void NoteSessionOpened() {
  if (!sBaseline.started) return;
  std::memcpy(sBaseline.globals, StoredGlobals(), kGlobalStoredSize);
  sBaseline.resources = StoredResources();
  sBaseline.opened = CountedChanges() == 0;
}

void ForgetSessionBaseline() { sBaseline = Baseline(); }

bool SessionLeftDocumentAsItWas() { return UnchangedSoFar(); }

bool DueRemindersAreOpenNotices() {
  if (!sBaseline.noticeSequenceKnown || !UnchangedSoFar()) return false;
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  if (!message) return false;
  CSelection& due = *message->Selection();
  // The reminders the close moves on: due, not kept, no schedule.
  SelectDueMessages(due, DateToday(), nullptr);
  due.Search(kSearchNarrow, MessageFields::Keep, kRelationEqual, 0);
  for (std::int32_t i = 0; i < due.Count(); ++i) {
    if (!message->LoadAt(i) || due.CurrentSequenceNumber() < sBaseline.firstNoticeSequence) return false;
  }
  return true;
}

StRegeneratedNotices::StRegeneratedNotices() : mBefore(StoredBytesChanges()) {
  if (!sBaseline.started || sBaseline.noticeSequenceKnown) return;
  if (CSelection* messages = TableSelection(kMessageTable)) {
    sBaseline.firstNoticeSequence = messages->NextSequenceNumber();
    sBaseline.noticeSequenceKnown = true;
  }
}

StRegeneratedNotices::~StRegeneratedNotices() {
  if (sBaseline.started) sBaseline.regenerated += StoredBytesChanges() - mBefore;
}
