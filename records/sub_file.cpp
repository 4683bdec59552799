#include "records/sub_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/sorting.h"
#include "records/selection.h"
#include "records/sub_record.h"
#include "storage/schema.h"

ServerVersionAtLeastProc gServerVersionAtLeast = nullptr;

namespace {

const ProcessStateReset kResetServerVersionProbe([] { gServerVersionAtLeast = nullptr; });

}  // namespace

void InstallServerVersionTest(ServerVersionAtLeastProc test) { gServerVersionAtLeast = test; }

void CSubFile::Init(CSelection* subSelection, std::int16_t table) {
  CCluster::Init();
  selection = subSelection;
  subTable = table;
}

void CSubFile::Dispose() {
  DisposeItems();
  CXList::Dispose();
}

std::int16_t CSubFile::LinkField() const {
  const TableDescriptor* table = SchemaTable(subTable);
  if (!table) BV_FAIL("sub rec n/k");
  return table->linkField;
}

CSubRecord* CSubFile::MakeSubRecord() {
  // Every table that has a parent holds sub-records; the record object is the same for all.
  const TableDescriptor* table = SchemaTable(subTable);
  if (!table || table->parentTable < 0) BV_FAIL("sub rec n/k");
  auto* record = new CSubRecord(subTable);
  record->AttachSelection(selection);
  return record;
}

CSubRecord* CSubFile::MakeSubRecordHolding(const unsigned char* bytes, std::size_t n) {
  const std::size_t length = selection ? std::size_t(selection->RecordLength() - kRecordHeaderBytes) : 0;
  if (!selection || n != length) {
    CSubRecord* record = MakeSubRecord();
    std::memcpy(record->Data().data(), bytes, std::min(n, record->Data().size()));
    return record;
  }
  const TableDescriptor* table = SchemaTable(subTable);
  if (!table || table->parentTable < 0) BV_FAIL("sub rec n/k");
  auto* record = new CSubRecord(subTable);
  record->Data().assign(bytes, bytes + n);
  record->AttachSelection(selection);
  return record;
}

CSubRecord* CSubFile::SubRecord(std::int32_t position) const { return static_cast<CSubRecord*>(ItemAt(position)); }

CObject* CSubFile::TakeLast() {
  if (mCount == 0) return nullptr;
  CObject* item = Slots()[mCount - 1];
  RemoveAtIndex(mCount - 1);
  return item;
}

int CompareSubRecordOrder(const CSubFile& list, std::int32_t i, std::int32_t j) {
  const std::int32_t a = list.SubRecord(i + 1)->GetNumber(kSubRecordOrderField);
  const std::int32_t b = list.SubRecord(j + 1)->GetNumber(kSubRecordOrderField);
  return a < b ? -1 : a > b ? 1 : 0;
}

void SwapSubRecords(CSubFile& list, std::int32_t i, std::int32_t j) {
  CObject** slots = list.Slots();
  std::swap(slots[i], slots[j]);
}

OSErr CSubFile::ReadSubRecords(std::int32_t parent) {
  DisposeItems();
  if (parent == 0) return noErr;
  if (!selection) return kNoSubSelectionErr;
  parentSeq = parent;
  OSErr error = selection->Search(kSearchNew, LinkField(), kRelationEqual, parent);
  // A walk starts at the first record: a server's selection has the search carried out
  // and its count known only then.
  if (error == noErr) selection->GoToFirst();
  while (error == noErr && !selection->EndSelection()) {
    CSubRecord* record = MakeSubRecord();
    error = record->ReadCurrent();
    record->isNew = true;
    Append(record);
    selection->NextRecord();
  }
  QuickSort(
      0, Count(), [this](std::int32_t i, std::int32_t j) { return CompareSubRecordOrder(*this, i, j); },
      [this](std::int32_t i, std::int32_t j) { SwapSubRecords(*this, i, j); });
  selection->Clear();
  return error;
}

OSErr CSubFile::WriteSubRecords(std::int32_t parent) {
  // A server's selection sends the whole list in one request when the server takes it;
  // a local selection (the local engine of any thread) writes record by record.
  if (selection && selection->IsServerSelection() && gServerVersionAtLeast && gServerVersionAtLeast("8.1b12")) {
    selection->SendSubRecords(this, std::uint32_t(parent));
    return noErr;
  }
  OSErr error = SelectStoredForWriting(parent);
  if (error != noErr) return error;
  const std::int16_t link = LinkField();
  const TableDescriptor* table = SchemaTable(subTable);
  if (table->parentTable < 0) BV_FAIL("sub rec n/k");
  // Each record takes the same two fields: found once for the list.
  const FieldDescriptor& linkDef = CSubRecord::FieldOf(subTable, link);
  const FieldDescriptor& orderDef = CSubRecord::FieldOf(subTable, kSubRecordOrderField);
  // The stored record about to be reused or detached is read through a scratch record of
  // the list's own table, made when the first is met (a new parent's lines meet none).
  CSubRecord* scratch = nullptr;
  StObjectDisposer disposeScratch(&scratch);
  auto stored = [&]() -> CSubRecord& {
    if (!scratch) scratch = MakeSubRecord();
    return *scratch;
  };
  for (std::int32_t i = 1; error == noErr && i <= Count(); ++i) {
    CSubRecord* record = SubRecord(i);
    record->AttachSelection(selection);
    const bool reuse = !selection->EndSelection();
    if (reuse) stored().ReadCurrent();
    record->SetNumber(linkDef, parent);
    record->SetNumber(orderDef, i);
    record->isNew = !reuse;
    error = record->Write();
    selection->NextRecord();
  }
  // The list got shorter: detach the surplus records, then delete them.
  const bool detached = error == noErr && !selection->EndSelection();
  while (error == noErr && !selection->EndSelection()) {
    CSubRecord& surplus = stored();
    surplus.isNew = false;
    error = surplus.ReadCurrent();
    surplus.SetNumber(link, 0);
    if (error == noErr) error = surplus.Write();
    selection->NextRecord();
  }
  error = EndWriting(error, detached);
  selection->NoteLinkedWritten(link, parent);
  return error;
}

OSErr CSubFile::SelectStoredForWriting(std::int32_t parent) {
  if (!selection) {
    LogMessage("[ERROR] sub-records written without their selection");
    return kNoSubSelectionErr;
  }
  // A parent the engine knows to have no stored records (one just added) needs no search.
  const std::int16_t link = LinkField();
  if (!selection->SelectNoneLinkedTo(link, parent)) {
    const OSErr error = selection->Search(kSearchNew, link, kRelationEqual, parent);
    if (error != noErr) return error;
  }
  if (!selection->LockSelection()) {
    // Locally this cannot happen; a server may hold the records for another user.
    LogMessage("[ERROR] Record is locked");
    selection->Clear();
    return kRecordLockedErr;
  }
  selection->GoToFirst();
  return noErr;
}

OSErr CSubFile::EndWriting(OSErr error, bool detached) {
  if (error == noErr && detached) error = selection->Search(kSearchNarrow, LinkField(), kRelationEqual, 0);
  if (error == noErr && detached) error = selection->DeleteSelection();
  selection->UnlockSelection();
  selection->Clear();
  return error;
}
