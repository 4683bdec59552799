// The local engine's writes, deletions and record-by-record membership changes. Deletions
// run inside one database transaction of kind "Delete Record(s)"; each write and delete is
// journalled by the record file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/failure.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/record_services.h"
#include "selection/local_selection.h"
#include "selection/search_fast_paths.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"
#include "storage/transaction_kinds.h"

namespace {

// The table of sticky notes and its links to the noted record.
constexpr std::int16_t kStickiesTable = 27;
constexpr std::int16_t kStickyTableField = 4;  // the noted record's table number
constexpr std::int16_t kStickyOwnerField = 7;  // the noted record's SequenceNumber
constexpr std::int16_t kSequenceNumberField = 1;
constexpr std::size_t kOrderTableStep = 128;

bool IsStickies(const TableDescriptor* table) {
  return table && table->name && PStrToString(table->name) == "Stickies";
}

using OwnedSelection = Owned<CFilesystemSelection>;


}  // namespace

// ---- Writing ----

OSErr CFilesystemSelection::WriteResolved(const void* recordData, std::int16_t mode, const char* function,
                                          const char* resolveMessage) {
  Synchronise();
  if (EndSelection() || count == 0) {
    FailAt("WrRec:norec", function, __LINE__);
  }
  const std::int32_t slot = ResolveAddress();
  if (slot < 0) {
    // Deleted through another selection: reported, not written, the program goes on.
    LogMessage("[ERROR] %s: %s (table %d)", function, resolveMessage, int(tableNumber));
    return kRecordMissingErr;
  }
  const OSErr error = file->Write(recordData, mode, false, 0, 0);
  // A write may move the record within a key other than key 0.
  if (keyNumber != 0 && !orderTable) ForgetResolution();
  MarkSynchronised();
  return error;
}

OSErr CFilesystemSelection::WriteRecord(const void* recordData) {
  return WriteResolved(recordData, kWriteOrdinary, "CFilesystemSelection::WriteRecord",
                       "ResolveAddress failed in WriteRecord");
}

OSErr CFilesystemSelection::WriteRecordWithMask(const void* recordData, std::int16_t mode) {
  if (mode == kWriteAllocate) return CFilesystemSelection::AddNewRecord(recordData);
  if (mode < kWriteMaintained || mode > kWriteWhole) {
    LogMessage("[ERROR] WriteRecordWithMask: bad write mode %d (table %d)", int(mode), int(tableNumber));
    return kSearchRefusedErr;
  }
  return WriteResolved(recordData, mode, "CFilesystemSelection::WriteRecordWithMask",
                       "ResolveAddress failed in WriteRecordPrivilegedOnly");
}

OSErr CFilesystemSelection::AddNewRecord(const void* recordData) {
  Synchronise();
  // Caught up, the slot count noted is the table's. A packed table's new record takes a
  // free slot below it or the next one, and key 0 gains that slot alone, so the count
  // after the write follows from the slot (storage fast path); off, it is read again.
  const std::int32_t before = synchronisedSlots;
  file->SetCurrentSlot(0);
  const OSErr error = file->Write(recordData, kWriteAllocate, false, 0, 0);
  if (error != noErr) return error;
  const std::uint32_t slot = file->CurrentSlot();
  const std::uint32_t address = gFastPaths.storage ? file->CurrentRecordAddress() : 0;
  const std::int32_t slots =
      address != 0 && file->IsPacked() && slot < std::uint32_t(kSetMaxCapacity)
          ? std::max(before, std::int32_t(std::min<std::uint64_t>(std::uint64_t(slot) + 1, kSetMaxCapacity)))
          : SlotCount();
  if (gFastPaths.search && address != 0 && slot < std::uint32_t(slots)) {
    // The added record made the sole member in one step, as the clear and
    // AddSlotWithinCapacity below leave it: the set emptied and sized, the member listed as
    // a walk of one entry. The write left the record current (a packed one loaded), so it
    // is not made current again.
    orderTable.reset();
    recordSet->SelectOnly(std::int32_t(slot), slots);
    MarkSynchronised(slots);
    count = 1;
    cursor = 0;
    ForgetResolution();
    walkEntries.push_back(KeyEntry{address, slot});
    walkChanges = file->ChangeCount();
    file->SetCurrentSlot(address);
    return noErr;
  }
  Clear();
  recordSet->SetCapacity(slots);
  MarkSynchronised(slots);
  if (slot == 0xFFFFFFFF) return kRecordMissingErr;
  AddSlotWithinCapacity(std::int32_t(slot), address);  // the capacity was just set
  return noErr;
}

// ---- A parent's sub-records about to be written ----

// The link key's greatest value bounds the parents that have sub-records: a parent above
// it has none, which is what the search would find. The bound is read from the key's last
// entry and kept while the table file changes only by the lists' own writes, each of which
// stores records linked to its parent or detached (0) and deletes some: none raises a value
// past the larger of the bound and that parent. Any other change of the file (another
// write, a delete, a rebuild, a restore) moves its change count, and the bound is read
// again; a file set up anew starts its count again, but its key's root then differs.

std::uint32_t CFilesystemSelection::KeyRoot(const CKey& key) {
  const CKeyHdr* header = key.KeyHdr();
  return header ? header->root : 0;
}

bool CFilesystemSelection::LinkBoundHolds(std::int16_t field, const CKey& key) const {
  return linkBound.field == field && linkBound.changes == file->ChangeCount() && linkBound.root == KeyRoot(key);
}

bool CFilesystemSelection::SelectNoneLinkedTo(std::int16_t field, std::int32_t parent) {
  linkBound.armed = false;
  if (!gFastPaths.storage || field < kRecordHeaderFields || field >= table->fieldCount) return false;
  const FieldDescriptor& def = table->fields[field];
  if (def.type != kLongField || !def.IsIndexed()) return false;
  CKey* link = file->Key(def.keyNumber);
  if (!LinkBoundHolds(field, *link)) {
    std::uint32_t address = 0;
    link->Last(&address);
    linkBound.field = field;
    linkBound.empty = address == 0;
    if (address != 0) std::memcpy(linkBound.greatest, link->KeyPtr(), sizeof linkBound.greatest);
    linkBound.changes = file->ChangeCount();
    linkBound.root = KeyRoot(*link);
  }
  linkBound.armed = true;
  unsigned char value[4];
  WriteLittle32(value, std::uint32_t(parent));
  if (!linkBound.empty && schm_cmp(def, value, linkBound.greatest, def.length, true) <= 0) return false;
  // As a search along the key that matches nothing leaves the selection: emptied, in key
  // 0's ascending order (mostly followed already, as the last write left it), no cursor.
  Synchronise();
  Clear();
  if (keyNumber != 0 || key != file->Key(0) || sortDirection != kDirectionAscending ||
      firstLevelDirection != kDirectionAscending) {
    SortByKey(0, kDirectionAscending);
  }
  resolvedPosition = kNoCursor;
  return true;
}

void CFilesystemSelection::NoteLinkedWritten(std::int16_t field, std::int32_t parent) {
  if (!linkBound.armed || linkBound.field != field) return;
  linkBound.armed = false;
  const FieldDescriptor& def = table->fields[field];
  unsigned char value[4];
  WriteLittle32(value, std::uint32_t(parent));
  if (linkBound.empty || schm_cmp(def, value, linkBound.greatest, def.length, true) > 0) {
    std::memcpy(linkBound.greatest, value, sizeof value);
    linkBound.empty = false;
  }
  linkBound.changes = file->ChangeCount();
  linkBound.root = KeyRoot(*file->Key(def.keyNumber));
}

// ---- Deleting ----

bool CFilesystemSelection::DeleteCurrentFileRecord() {
  const std::uint32_t address = file->CurrentRecordAddress();
  if (address == 0 || file->ReadRecord(nullptr) != noErr) return false;
  DeleteSubRecords(file->CurrentSequenceNumber());
  file->SetCurrentSlot(address);  // the sub-record deletions may have moved it
  file->Delete();
  return true;
}

OSErr CFilesystemSelection::DeleteRecord() {
  Synchronise();
  if (EndSelection() || count == 0) {
    BV_FAIL("delete:norec");
  }
  bool deleted = false;
  {
    StSessionTransaction transaction(kTransDeleteRecords);
    // The code lookup cache forgets the record's summary line.
    RecordServices().ForgetDeletedInCodeCache(*this, true);
    const std::int32_t slot = ResolveAddress();
    if (slot >= 0 && DeleteCurrentFileRecord()) {
      RemoveRecordBySlot(slot);
      deleted = true;
    }
  }
  cursor = resolvedPosition = kNoCursor;
  MarkSynchronised();
  if (deleted) NoteFileChange(tableNumber);  // a deletion changes the table as a write does
  return deleted ? noErr : kRecordMissingErr;
}

OSErr CFilesystemSelection::DeleteSelection() {
  Synchronise();
  if (count == 0) return noErr;
  OSErr result = noErr;
  {
    StSessionTransaction transaction(kTransDeleteRecords);
    RecordServices().ForgetDeletedInCodeCache(*this, false);
    orderTable.reset();
    for (std::int32_t slot = recordSet->NthSetBit(1); slot >= 0; slot = recordSet->NthSetBit(1)) {
      const std::uint32_t address = AddressOfSlot(slot);
      if (address == 0 || !MakeCurrent(address) || !DeleteCurrentFileRecord()) {
        LogMessage("[ERROR] DeleteSelection: record missing (table %d, slot %d)", int(tableNumber), int(slot));
        result = kRecordMissingErr;
      }
      recordSet->Clear(slot);
    }
  }
  CountFromSet();
  cursor = kNoCursor;
  ForgetResolution();
  MarkSynchronised();
  NoteFileChange(tableNumber);
  return result;
}

bool CFilesystemSelection::TryDeleteRecord() { return DeleteRecord() == noErr; }

bool CFilesystemSelection::TryDeleteSelection() { return DeleteSelection() == noErr; }

void CFilesystemSelection::DeleteSubRecords(std::uint32_t parentSequence) {
  for (std::int16_t sub = 0; sub < LocalRecordFileCount(); ++sub) {
    CLFile* subFile = LocalRecordFile(sub);
    if (!subFile || subFile == file || subFile->Table()->parentTable != tableNumber) continue;
    OwnedSelection children(new CFilesystemSelection(subFile));
    children->Search(kSearchNew, subFile->Table()->linkField, kRelationEqual, std::intptr_t(parentSequence));
    children->DeleteSelection();
  }
  CLFile* stickies = LocalRecordFile(kStickiesTable);
  if (stickies && stickies != file && IsStickies(stickies->Table())) {
    OwnedSelection notes(new CFilesystemSelection(stickies));
    notes->Search(kSearchNew, kStickyTableField, kRelationEqual, std::intptr_t(tableNumber));
    if (notes->Count() > 0) {
      notes->Search(kSearchNarrow, kStickyOwnerField, kRelationEqual, std::intptr_t(parentSequence));
      notes->DeleteSelection();
    }
  }
  MarkSynchronised();
}

// ---- Membership changes ----

void CFilesystemSelection::RemoveRecordBySlot(std::int32_t slot) {
  DiscardOrderTable();
  if (slot >= 0 && slot < recordSet->Capacity()) recordSet->Clear(slot);
  CountFromSet();
}

void CFilesystemSelection::RemoveCurrentRecordFromSelection() {
  Synchronise();
  if (EndSelection() || count == 0) {
    BV_FAIL("rmvcur:norec");
  }
  const std::int32_t slot = ResolveAddress();
  if (slot >= 0) RemoveRecordBySlot(slot);
  cursor = resolvedPosition = kNoCursor;
}

void CFilesystemSelection::AddRecordBySlot(std::int32_t slot) {
  if (recordSet->Capacity() < SlotCount()) recordSet->SetCapacity(SlotCount());
  AddSlotWithinCapacity(slot);
}

void CFilesystemSelection::AddSlotWithinCapacity(std::int32_t slot, std::uint32_t addedAddress) {
  if (IsSelected(slot)) return;
  const std::uint32_t address = addedAddress != 0 ? addedAddress : AddressOfSlot(slot);
  if (address == 0) {
    LogMessage("[ERROR] AddRecordBySlot: no record (table %d, slot %d)", int(tableNumber), int(slot));
    return;
  }
  recordSet->Select(slot);
  CountFromSet();
  if (orderTable) {
    if (orderTable->size() == orderTable->capacity()) orderTable->reserve(orderTable->size() + kOrderTableStep);
    orderTable->push_back(address);
    cursor = count - 1;
    MakeCurrent(address);
    resolvedPosition = cursor;
    return;
  }
  // The one member of a selection (an add's, after its clear) is first in any order, and
  // is resolved from its address as a walk of one entry, the key left where it is.
  if (count == 1 && gFastPaths.search) {
    cursor = 0;
    MakeCurrent(address);
    ForgetResolution();
    walkEntries.push_back(KeyEntry{address, std::uint32_t(slot)});
    walkChanges = file->ChangeCount();
    file->SetCurrentSlot(address);
    return;
  }
  const std::int32_t position = IndexOfSlot(slot);
  cursor = sortDirection == kDirectionDescending ? count - 1 - position : position;
  // Put the key on the new record so walks from it cost one step.
  MakeCurrent(address);
  if (addedAddress == 0 || !key->SeekInserted(address)) SeekAddedRecord(slot, address);
  RememberKeyCursor();
  resolvedPosition = keyCursorAddress == address ? cursor : kNoCursor;
  file->SetCurrentSlot(address);
}

// Puts the key on the current record, at address, from its stored value.
void CFilesystemSelection::SeekAddedRecord(std::int32_t slot, std::uint32_t address) {
  // A read copies the whole record over the kept image; only a failed one leaves it blank.
  addedImage.resize(std::size_t(recordLength));
  unsigned char* data = addedImage.data();
  std::memset(data, 0, kRecordHeaderBytes);
  if (file->ReadRecord(data + kRecordHeaderBytes) != noErr) std::fill(addedImage.begin(), addedImage.end(), 0);
  WriteLittle32(data + kSlotOffset, std::uint32_t(slot));
  WriteLittle32(data + kSequenceNumberOffset, file->CurrentSequenceNumber());
  key->Seek(data + key->FieldDef()->offset, address);
}

void CFilesystemSelection::SetSelected(std::int32_t slot, bool on) {
  if (slot < 0) {
    LogMessage("[ERROR] SetSelected: bad slot %d (table %d)", int(slot), int(tableNumber));
    return;
  }
  if (on) {
    recordSet->Select(slot);
  } else if (slot < recordSet->Capacity()) {
    recordSet->Clear(slot);
  }
  DiscardOrderTable();
  CountFromSet();
}

void CFilesystemSelection::KeepPositions(const CSet& positions) {
  Synchronise();
  const std::int32_t kept = positions.Count();
  const std::int32_t n = count;
  const std::int32_t records = TableRecordCount();
  if (kept >= 2 && kept <= 99 && records > 1000 && records / kept > 200 && !orderTable) Tabularise();
  if (kept == 0) {
    Clear();
    return;
  }
  auto position = [&](std::int32_t internal) { return sortDirection == kDirectionDescending ? n - 1 - internal : internal; };
  if (kept == 1) {
    const std::int32_t p = positions.NthSetBit(1);
    if (p < 0 || p >= n) {
      LogMessage("[ERROR] KeepPositions: no position %d among %d (table %d)", int(p), int(n), int(tableNumber));
      return;
    }
    SetCursor(p);
    const std::int32_t slot = ResolveAddress();
    if (slot < 0) return;
    recordSet->RemoveAll();
    recordSet->Select(slot);
    count = 1;
    cursor = 0;
    if (orderTable) {
      orderTable.reset();
      ForgetResolution();
    } else {
      resolvedPosition = 0;
    }
    return;
  }
  if (orderTable) {
    std::vector<std::uint32_t>& entries = *orderTable;
    std::size_t next = 0;
    recordSet->RemoveAll();
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t p = position(i);
      if (p >= positions.Capacity() || !positions.Test(p)) continue;
      // Only records that can still be read are kept, so the table and the set agree.
      if (!MakeCurrent(entries[std::size_t(i)])) continue;
      entries[next++] = entries[std::size_t(i)];
      recordSet->Select(std::int32_t(file->CurrentSlot()));
    }
    entries.resize(next);
    CountFromSet();
  } else {
    std::vector<std::int32_t> dropped;
    std::int32_t internal = 0;
    std::uint32_t address = 0;
    for (key->First(&address); address != 0; key->Next(&address)) {
      std::uint32_t slot = 0;
      key->Here(&address, &slot);
      if (!recordSet->Test(std::int32_t(slot))) continue;
      const std::int32_t p = position(internal++);
      if (p >= positions.Capacity() || !positions.Test(p)) dropped.push_back(std::int32_t(slot));
    }
    for (std::int32_t slot : dropped) recordSet->Clear(slot);
    CountFromSet();
  }
  ForgetResolution();
  GoToFirst();
}

// ---- Set operations ----

CFilesystemSelection* CFilesystemSelection::SameTableLocal(CSelection* other, const char* operation) {
  auto* local = dynamic_cast<CFilesystemSelection*>(other);
  if (!local || local->file != file) {
    LogMessage("[ERROR] %s: not a local selection of table %d", operation, int(tableNumber));
    return nullptr;
  }
  local->Synchronise();
  Synchronise();
  return local;
}

void CFilesystemSelection::CombineWith(CSelection* other, void (CSet::*operation)(CSet&), const char* name) {
  CFilesystemSelection* local = SameTableLocal(other, name);
  if (!local) return;
  // Adding or removing nothing keeps the order; an intersection always follows the key.
  if (operation != &CSet::Intersect && local->count == 0) {
    GoToFirst();
    return;
  }
  (recordSet->*operation)(*local->recordSet);
  ApplyConstriction(*recordSet);
  DiscardOrderTable();
  CountFromSet();
  GoToFirst();
}

void CFilesystemSelection::IntersectWith(CSelection* other) { CombineWith(other, &CSet::Intersect, "IntersectWith"); }

void CFilesystemSelection::UnionWith(CSelection* other) { CombineWith(other, &CSet::Union, "UnionWith"); }

void CFilesystemSelection::Subtract(CSelection* other) { CombineWith(other, &CSet::Difference, "Subtract"); }

void CFilesystemSelection::UseSelection(CSelection* other, bool disposeOther) {
  if (other == this) return;  // taking itself over would free its own sets first
  if (locked) LogMessage("[ERROR] UseSel sel locked");
  CFilesystemSelection* local = SameTableLocal(other, "UseSelection");
  if (!local) return;
  recordSet->Dispose();
  recordSet = static_cast<CSet*>(local->recordSet->Clone());
  orderTable = local->orderTable ? std::make_unique<std::vector<std::uint32_t>>(*local->orderTable) : nullptr;
  keyNumber = local->keyNumber;
  key = local->key;
  count = local->count;
  cursor = local->cursor;
  sortDirection = local->sortDirection;
  firstLevelDirection = local->firstLevelDirection;
  std::memcpy(name, local->name, sizeof name);
  ForgetResolution();
  if (disposeOther) other->Dispose();
}

// ---- Lookups through a search ----

bool CFilesystemSelection::LoadBySequenceNumber(std::uint32_t sequence, CSelection*, CRecord* record) {
  Search(kSearchNew, kSequenceNumberField, kRelationEqual, std::intptr_t(sequence));
  if (count > 0 && record) return record->LoadAt(0);
  LogMessage("[ERROR] missing trans seq %d", int(sequence));
  return false;
}

bool CFilesystemSelection::LoadRecordByField(const void* value, CSubFile*, std::int16_t, std::int16_t field,
                                             CRecord* record) {
  SearchField(kSearchNew, field, kRelationEqual, value, nullptr);
  if (count != 1 || !record) return false;
  record->ReadCurrent();
  return true;
}
