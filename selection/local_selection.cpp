/*
 * Keeps a set of record slots from one table, plus a cursor that is a position among them, and
 * turns that position into a record the file can read. Membership is one bit per slot in
 * recordSet, with count kept alongside; an order table or the followed key gives the members their
 * order. Public calls mostly begin with Synchronise, which notices changes to the file and drops
 * dead members and stale shortcuts. ResolveAddress then maps the cursor to a slot through the
 * order table, a prepared walk or steps along the key, and makes that record current in the file.
 * Loading, header and text calls build on that current record.
 */
#include "selection/local_selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/failure.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/record_services.h"
#include "selection/key_entries.h"
#include "selection/live_records.h"
#include "selection/search_fast_paths.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/schema.h"
#include "storage/superblock.h"

namespace {

// The slot number as key 0 stores it.
void SlotKeyValue(std::int32_t slot, unsigned char* value) { WriteLittle32(value, std::uint32_t(slot)); }

}  // namespace

// ---- Opening, copying, disposal ----

CFilesystemSelection::CFilesystemSelection(CLFile* recordFile) : file(recordFile) {
  tableNumber = file->TableNumber();
  recordLength = file->RecordLength();
  table = file->Table();
  count = 0;
  cursor = kNoCursor;
  sortDirection = firstLevelDirection = kDirectionAscending;
  keyNumber = 0;
  key = file->Key(0);
  recordSet = new CSet(0);
  try {
    // Damage met reading the table raises; no destructor runs for a constructor that did.
    // The count walks to the table's last key: taken once for both.
    const std::int32_t slots = SlotCount();
    recordSet->SetCapacity(slots);
    MarkSynchronised(slots);
  } catch (...) {
    recordSet->Dispose();
    recordSet = nullptr;
    throw;
  }
}

// The sets and the order table are duplicated, so changing one selection leaves the other's
// members alone. The file and key pointers are shared, which means both selections move the same
// key cursor; SeekRememberedEntry copes with that. The entries of a prepared walk are not carried
// over.
CFilesystemSelection::CFilesystemSelection(const CFilesystemSelection& other)
    : CSelection(other),
      file(other.file),
      keyNumber(other.keyNumber),
      key(other.key),
      recordSet(static_cast<CSet*>(other.recordSet->Clone())),
      constriction(other.constriction ? static_cast<CSet*>(other.constriction->Clone()) : nullptr),
      orderTable(other.orderTable ? std::make_unique<std::vector<std::uint32_t>>(*other.orderTable) : nullptr),
      resolvedPosition(other.resolvedPosition),
      keyCursorValue(other.keyCursorValue),
      keyCursorAddress(other.keyCursorAddress),
      synchronisedChanges(other.synchronisedChanges),
      synchronisedRecords(other.synchronisedRecords),
      synchronisedSlots(other.synchronisedSlots) {}

// The two sets belong to the selection and are given up through Dispose. The file is borrowed and
// stays open.
CFilesystemSelection::~CFilesystemSelection() {
  if (recordSet) recordSet->Dispose();
  if (constriction) constriction->Dispose();
}

CFilesystemSelection* CFilesystemSelection::OpenOnTable(std::int16_t tableNumber) {
  CLFile* recordFile = LocalRecordFile(tableNumber);
  return recordFile ? new CFilesystemSelection(recordFile) : nullptr;
}

// Synchronising first means the copy starts from current members and from counters that match
// them.
CObject* CFilesystemSelection::Clone() {
  Synchronise();
  return new CFilesystemSelection(*this);
}

// ---- State upkeep ----

void CFilesystemSelection::MarkSynchronised() { MarkSynchronised(SlotCount()); }

// Records the state the members were last checked against. The change count is the quick test in
// Synchronise; the record and slot counts then tell whether records came or went, or whether
// contents alone changed.
void CFilesystemSelection::MarkSynchronised(std::int32_t slots) {
  synchronisedChanges = file->ChangeCount();
  synchronisedRecords = file->FileHdr() ? file->FileHdr()->recordCount : 0;
  synchronisedSlots = slots;
}

// Drops every shortcut from a position to an entry: the remembered key cursor and any prepared
// walk. Call it whenever the members, their order or the key's own cursor may have changed, or a
// later read could land on the wrong record. An address of 0 marks the key cursor as unknown.
void CFilesystemSelection::ForgetResolution() {
  resolvedPosition = kNoCursor;
  keyCursorAddress = 0;
  walkEntries.clear();
  walkBySlot = false;
}

void CFilesystemSelection::DiscardOrderTable() {
  orderTable.reset();
  ForgetResolution();
}

void CFilesystemSelection::CountFromSet() { count = recordSet->Count(); }

// The caller owns the new set and must Dispose it.
CSet* CFilesystemSelection::NewSlotSet() {
  auto* slots = new CSet(0);
  slots->SetCapacity(SlotCount());
  return slots;
}

void CFilesystemSelection::ApplyConstriction(CSet& slots) {
  if (constriction) slots.Intersect(*constriction);
}

// Costs one comparison while the file is unchanged. After a change it removes members but adds
// none: a record created elsewhere joins the selection when something selects it again.
void CFilesystemSelection::Synchronise() {
  if (file->ChangeCount() == synchronisedChanges) return;
  const std::int32_t before = recordSet->Capacity();
  const std::int32_t slots = SlotCount();
  if (slots > before) recordSet->SetCapacity(slots);
  const std::uint32_t records = file->FileHdr() ? file->FileHdr()->recordCount : 0;
  // Records added or deleted elsewhere: members whose slots no longer hold a record drop
  // out. Under an order table the members stay, so positions keep their meaning; reading
  // a record deleted there reports it missing.
  if (!orderTable && (slots != synchronisedSlots || records != synchronisedRecords) && count > 0) {
    CSet* live = NewSlotSet();
    SelectLiveSlots(file, *live);
    recordSet->Intersect(*live);
    live->Dispose();
    const std::int32_t previous = count;
    CountFromSet();
    // A cursor beyond the shrunken set is parked one past the last member. With 5 members, cursor
    // 4 and two deleted, it becomes 3, which reads as no current record.
    if (count != previous && cursor >= count) cursor = count;
  }
  if (recordSet->Capacity() < before) {
    orderTable.reset();
    if (count > 0) cursor = 0;
  }
  // Done even if no member was lost, since a change to the file can also move entries within a
  // key.
  ForgetResolution();
  MarkSynchronised();
}

// Returns 0 if key 0 has no entry for the slot. On success key 0's cursor is left on the entry
// found, and ResolveAlongKey relies on that to step on from there.
std::uint32_t CFilesystemSelection::AddressOfSlot(std::int32_t slot) {
  if (slot < 0) return 0;
  unsigned char value[4];
  SlotKeyValue(slot, value);
  CKey* slotKey = file->Key(0);
  std::uint32_t address = 0;
  slotKey->Lookup(value, &address);
  if (address == 0) return 0;
  std::uint32_t found = 0;
  // The entry is read back because an address alone does not prove that the lookup ended on the
  // slot asked for.
  slotKey->Here(&address, &found);
  return found == std::uint32_t(slot) ? address : 0;
}

// Reading into no buffer serves as the test that the record is still there and readable.
bool CFilesystemSelection::MakeCurrent(std::uint32_t recordAddress) {
  file->SetCurrentSlot(recordAddress);
  return file->ReadRecord(nullptr) == noErr;
}

// Members and cursor stay as they are, but a position now counts along the new key: cursor 3
// becomes the fourth member in that order.
void CFilesystemSelection::FollowKey(std::int16_t number) {
  keyNumber = number;
  key = file->Key(number);
  orderTable.reset();
  ForgetResolution();
}

// ---- Resolving the cursor ----

std::int32_t CFilesystemSelection::ResolveFailure(const char* message) {
  LogMessage("[ERROR] %s (table %d, position %d)", message, int(tableNumber), int(cursor));
  // The cursor stays: a walk that meets a record it cannot read (deleted elsewhere, or
  // damaged) goes on past it instead of starting again from the first.
  resolvedPosition = kNoCursor;
  keyCursorAddress = 0;
  // LoadAt and StoredRecordResolved test this flag after resolving, so a failed position is not
  // reported as read.
  resolveFailed = true;
  return -1;
}

// The addresses date from when the table was built, so a record deleted since is still listed.
// MakeCurrent reads it to find that out before the position counts as resolved.
std::int32_t CFilesystemSelection::ResolveFromOrderTable() {
  if (std::size_t(cursor) >= orderTable->size()) return ResolveFailure("ResolveAddress past the order table");
  const std::uint32_t address = (*orderTable)[std::size_t(cursor)];
  if (!MakeCurrent(address)) return ResolveFailure("ResolveAddress tab seek to deleted record");
  resolvedPosition = cursor;
  return std::int32_t(file->CurrentSlot());
}

// Keeps the key value together with the address because Seek takes both to return to this entry.
void CFilesystemSelection::RememberKeyCursor() {
  std::uint32_t slot = 0;
  key->Here(&keyCursorAddress, &slot);
  const std::size_t width = std::size_t(key->EntrySize() - 8);
  const unsigned char* bytes = key->KeyPtr();
  keyCursorValue.assign(bytes, bytes + width);
}

// The key object is shared, so other code may have moved its cursor. The seek is skipped if the
// cursor is still on the remembered entry; false means the entry can no longer be found.
bool CFilesystemSelection::SeekRememberedEntry() {
  std::uint32_t address = 0;
  std::uint32_t slot = 0;
  key->Here(&address, &slot);
  if (address == keyCursorAddress && address != 0) return true;  // nobody moved the key
  key->Seek(keyCursorValue.data(), keyCursorAddress);
  key->Here(&address, &slot);
  return address == keyCursorAddress && address != 0;
}

// Optional preparation for reading many members in sequence. Every early return that sets up no
// walk leaves ResolveAddress to step along the key, which gives the same order more slowly.
void CFilesystemSelection::WalkInOrder() {
  Synchronise();
  // A walk made before is made anew or not at all.
  walkEntries.clear();
  walkBySlot = false;
  const std::uint32_t records = file->FileHdr() ? file->FileHdr()->recordCount : 0;
  // A walk of a few of many records resolves each one sooner than it lists them all.
  if (!gFastPaths.search || orderTable || count == 0 || std::uint64_t(count) * 4 < records) return;
  walkChanges = file->ChangeCount();
  // Along key 0 with every member a live record of the slot map: the members in slot order
  // are the set's own, read from it as the walk goes, without a list.
  if (key == file->Key(0) && MembersAreLiveRecords(file, *recordSet)) {
    walkBySlot = true;
    walkCount = count;
    // With no position read yet, the first read counts from the start of the set.
    walkPosition = kNoCursor;
    return;
  }
  std::vector<KeyEntry> members = key == file->Key(0) ? LiveRecords(file) : KeyEntries(key);
  // Every record a member (the members are live records): the list as it is; a member
  // that is not is found when it is read (WalkEntry).
  if (members.size() != std::size_t(count))
    std::erase_if(members, [this](const KeyEntry& entry) { return !IsSelected(std::int32_t(entry.slot)); });
  // A list whose length differs from count cannot map positions to entries one to one, so it is
  // thrown away.
  if (members.size() != std::size_t(count)) return;
  walkEntries = std::move(members);
}

// Serves just the position directly after the last one read, and returns -1 otherwise so the
// caller finds the slot another way. If position 6 was slot 9, position 7 is the first member at
// slot 10 or above. The walk state moves only if a member was found.
[[gnu::always_inline]] inline std::int32_t CFilesystemSelection::ReadOnBySlot(std::int32_t position) {
  if (walkPosition == kNoCursor || position != walkPosition + 1) return -1;
  const std::int32_t slot = recordSet->NextMember(walkSlot + 1);
  if (slot >= 0) {
    walkPosition = position;
    walkSlot = slot;
  }
  return slot;
}

// Expects a cursor already checked against count, as ResolveAddress does. False means the walk no
// longer fits the file or the set, and the key must be used instead.
[[gnu::always_inline]] inline bool CFilesystemSelection::WalkEntry(KeyEntry& entry) {
  if (walkChanges != file->ChangeCount()) return false;
  if (walkBySlot) {
    if (count != walkCount) return false;
    // The next member from the last one read, else counted from the first.
    std::int32_t slot = ReadOnBySlot(cursor);
    if (slot < 0) {
      // A repeated read of the same position reuses its slot if that is still a member. NthSetBit
      // counts from 1, hence cursor + 1: cursor 0 asks for the first set bit.
      slot = cursor == walkPosition && recordSet->Test(walkSlot) ? walkSlot : recordSet->NthSetBit(cursor + 1);
      if (slot < 0) return false;
      walkPosition = cursor;
      walkSlot = slot;
    }
    entry = KeyEntry{PackedRecordAddress(std::uint32_t(slot)), std::uint32_t(slot)};
    return true;
  }
  if (walkEntries.size() != std::size_t(count)) return false;
  entry = walkEntries[std::size_t(cursor)];
  // A slot taken out of the set since the list was made is refused here.
  return recordSet->Test(std::int32_t(entry.slot));
}

// Returns the slot at the cursor and makes it current in the file, or returns -1. The order table
// is asked first because its order overrides the key's; the prepared walk comes next, and stepping
// along the key is the slowest way.
std::int32_t CFilesystemSelection::ResolveAddress() {
  if (count == 0) {
    LogMessage("[ERROR] ResolveAddress no recs");
    cursor = resolvedPosition = kNoCursor;
    return -1;
  }
  if (cursor < 0 || cursor >= count) return ResolveFailure("ResolveAddress no current record");
  if (orderTable) return ResolveFromOrderTable();
  if (KeyEntry entry; WalkEntry(entry)) {
    file->SetCurrentSlot(entry.address);
    return std::int32_t(entry.slot);
  }
  return ResolveAlongKey();
}

std::int32_t CFilesystemSelection::ResolveAlongKey() {
  // Picks the nearest of three starting points: f steps from the first member, g from the last, h
  // from the position resolved last. With 100 members, cursor 90 and position 50 remembered, these
  // are 90, 9 and 40, so the walk starts at the last member and goes back 9.
  const std::int32_t f = cursor;
  const std::int32_t g = count - 1 - cursor;
  const bool known = resolvedPosition != kNoCursor && keyCursorAddress != 0;
  const std::int32_t h = known ? std::abs(resolvedPosition - cursor) : INT32_MAX;
  std::int32_t position = 0;
  std::uint32_t address = 0;
  std::uint32_t slot = 0;
  // Loads address and slot from the entry the key stands on, and tells whether that entry is a
  // member.
  auto selected = [&]() {
    key->Here(&address, &slot);
    return address != 0 && slot != 0xFFFFFFFF && recordSet->Test(std::int32_t(slot));
  };
  if (known && h <= f && h <= g) {
    if (!SeekRememberedEntry()) return ResolveFailure("ResolveAddress ascending first rec opt no record");
    position = resolvedPosition;
  } else if (g < f || h < f) {
    position = count - 1;
    if (keyNumber == 0) {
      // Key 0 is in slot order, so the last member is the highest set bit and can be looked up
      // directly. The lookup also places the key's cursor for the walk below.
      const std::uint32_t at = AddressOfSlot(recordSet->NthSetBit(recordSet->Count()));
      if (at == 0) return ResolveFailure("ResolveAddress descending last rec opt no record");
    } else {
      // Other keys say nothing about where members lie, so entries are passed over from the end
      // until one is selected.
      for (key->Last(&address); address != 0 && !selected(); key->Prev(&address)) {
      }
      if (address == 0) return ResolveFailure("ResolveAddress descending bad scan");
    }
  } else {
    position = 0;
    if (keyNumber == 0) {
      const std::uint32_t at = AddressOfSlot(recordSet->NthSetBit(1));
      if (at == 0) return ResolveFailure("ResolveAddress slotnum opt no record");
    } else {
      for (key->First(&address); address != 0 && !selected(); key->Next(&address)) {
      }
      if (address == 0) return ResolveFailure("ResolveAddress ascending bad scan");
    }
  }
  // Walk one selected entry at a time to the cursor.
  while (position != cursor) {
    const bool forward = cursor > position;
    do {
      if (forward) key->Next(&address); else key->Prev(&address);
    } while (address != 0 && !selected());
    if (address == 0) return ResolveFailure("ResolveAddress display scan bad scan");
    position += forward ? 1 : -1;
  }
  // Read again because a start from the remembered entry or through key 0 leaves address and slot
  // unset if no step was needed.
  key->Here(&address, &slot);
  file->SetCurrentSlot(address);
  RememberKeyCursor();
  resolvedPosition = cursor;
  return std::int32_t(slot);
}

// ---- Membership basics ----

void CFilesystemSelection::Clear() {
  // The constriction is kept, so a later SelectAll is still limited by it.
  orderTable.reset();
  recordSet->RemoveAll();
  count = 0;
  cursor = kNoCursor;
  ForgetResolution();
}

std::int32_t CFilesystemSelection::SelectAll() {
  Synchronise();
  DiscardOrderTable();
  recordSet->RemoveAll();
  recordSet->SetCapacity(SlotCount());
  SelectLiveSlots(file, *recordSet);
  // Must come before the count, so that count covers just the members that remain.
  ApplyConstriction(*recordSet);
  CountFromSet();
  return GoToFirst();
}

std::vector<std::uint32_t> CFilesystemSelection::AddressesAlongKey() {
  Synchronise();
  std::vector<std::uint32_t> addresses;
  addresses.reserve(std::size_t(count));
  // Key 0 orders by slot: where the slot map lists the live records and the members are
  // among them, their addresses come from their slots, member by member, without listing
  // every live record (a search's few found among a large table).
  if (gFastPaths.search && key == file->Key(0) && MembersAreLiveRecords(file, *recordSet)) {
    for (std::int32_t slot = recordSet->NextMember(0); slot >= 0; slot = recordSet->NextMember(slot + 1))
      addresses.push_back(PackedRecordAddress(std::uint32_t(slot)));
    ForgetResolution();
    return addresses;
  }
  // Key 0 orders by slot, as the live records are listed.
  for (const KeyEntry& entry : key == file->Key(0) ? LiveRecords(file) : KeyEntries(key)) {
    if (IsSelected(std::int32_t(entry.slot))) addresses.push_back(entry.address);
  }
  // Listing entries can move the key's cursor, so the remembered position is no longer relied on.
  ForgetResolution();
  return addresses;
}

// Freezes the present order as a list of addresses. An existing table is handed back as it is,
// with the cursor sent to the first record. The selection owns the table, and the pointer is good
// until the table is dropped.
const std::vector<std::uint32_t>* CFilesystemSelection::Tabularise() {
  if (orderTable) {
    GoToFirst();
    return orderTable.get();
  }
  orderTable = std::make_unique<std::vector<std::uint32_t>>(AddressesAlongKey());
  // Positions now index the table, so count must equal its length even if some member had no entry
  // along the key.
  count = std::int32_t(orderTable->size());
  GoToFirst();
  return orderTable.get();
}

// Takes a snapshot of the present members as the limit for later selections. Turning it on again
// replaces the snapshot; turning it off lifts the limit.
void CFilesystemSelection::Constrict(bool on) {
  if (constriction) constriction->Dispose();
  constriction = on ? static_cast<CSet*>(recordSet->Clone()) : nullptr;
}

// The range is checked before Test because slots from key entries may lie outside the set. An
// entry slot of 0xFFFFFFFF arrives here as -1 and is refused.
bool CFilesystemSelection::IsSelected(std::int32_t slot) {
  return slot >= 0 && slot < recordSet->Capacity() && recordSet->Test(slot);
}

// The caller owns the copy.
CSet* CFilesystemSelection::CopyRecordSet() { return static_cast<CSet*>(recordSet->Clone()); }

// ---- Cursor ----

std::int32_t CFilesystemSelection::GoToFirst() {
  Synchronise();
  if (count == 0) {
    cursor = resolvedPosition = kNoCursor;
    return cursor;
  }
  // Positions keep their ascending meaning; descending order just starts at the other end. With 5
  // members the first record is then position 4. Nothing is read here.
  cursor = sortDirection == kDirectionDescending ? count - 1 : 0;
  return cursor;
}

std::int32_t CFilesystemSelection::GoToLast() {
  Synchronise();
  if (count == 0) {
    cursor = resolvedPosition = kNoCursor;
    return cursor;
  }
  cursor = sortDirection == kDirectionDescending ? 0 : count - 1;
  return cursor;
}

// The cursor may step off the end, to count when ascending or -1 when descending, and stays there
// on further calls. That is how a loop sees the end. From before the beginning it enters at the
// first record.
void CFilesystemSelection::NextRecord() {
  Synchronise();
  if (sortDirection == kDirectionDescending) {
    if (cursor >= 0 && cursor < count) --cursor;
    else if (cursor >= count) GoToFirst();
  } else {
    if (cursor >= 0 && cursor < count) ++cursor;
    else if (cursor < 0) GoToFirst();
  }
}

// The mirror of NextRecord: it steps off before the first record, and from past the last one it
// comes back in at the last.
void CFilesystemSelection::PreviousRecord() {
  Synchronise();
  if (sortDirection == kDirectionDescending) {
    if (cursor >= 0 && cursor < count) ++cursor;
    else if (cursor < 0) GoToLast();
  } else {
    if (cursor >= 0 && cursor < count) --cursor;
    else if (cursor >= count) GoToLast();
  }
}

// k counts from 1, and the result follows slot order whatever key or order table is in use.
std::int32_t CFilesystemSelection::SlotAtIndex(std::int32_t k) { return recordSet->NthSetBit(k); }

// Returns -1 if the slot is not a member or has no place in the current order.
std::int32_t CFilesystemSelection::IndexOfSlot(std::int32_t slot) {
  if (!IsSelected(slot)) return -1;
  std::int32_t index = -1;
  if (orderTable) {
    const std::uint32_t address = AddressOfSlot(slot);
    // An address of 0 skips the search, leaving the index at -1.
    for (std::size_t i = orderTable->size(); address != 0 && i-- > 0;) {
      if ((*orderTable)[i] == address) {
        index = std::int32_t(i);
        break;
      }
    }
  } else if (keyNumber == 0) {
    index = recordSet->BitIndex(slot);
    if (index >= count) index = -1;
  } else {
    std::int32_t seen = 0;
    std::uint32_t address = 0;
    // Along other keys the index is the number of members met before the slot's own entry, so the
    // cost grows with its distance from the start.
    for (key->First(&address); address != 0; key->Next(&address)) {
      std::uint32_t entrySlot = 0;
      key->Here(&address, &entrySlot);
      if (entrySlot == std::uint32_t(slot)) {
        index = seen;
        break;
      }
      if (recordSet->Test(std::int32_t(entrySlot))) ++seen;
    }
    ForgetResolution();  // the key's cursor has moved
  }
  if (index < 0) return -1;
  // Descending order counts from the other end: of 5 members, index 1 becomes 5 - 1 - 1 = 3.
  return sortDirection == kDirectionDescending ? count - 1 - index : index;
}

// ---- Reading ----

OSErr CFilesystemSelection::LoadRecord(void* recordData) { return LoadFields(recordData, nullptr); }

// A null fields pointer asks for the whole record, and a null recordData reads without handing
// data back. The buffer is blanked if there is no current record or it cannot be resolved, so an
// earlier record's data does not linger there.
OSErr CFilesystemSelection::LoadFields(void* recordData, const std::span<const std::int16_t>* fields) {
  resolveFailed = false;
  Synchronise();
  if (cursor < 0 || cursor >= count) {
    if (recordData) file->BlankRecord(recordData);
    return kNoCurrentRecordErr;
  }
  if (ResolveAddress() < 0) {
    // A record deleted through another selection is missing, not a broken program.
    if (recordData) file->BlankRecord(recordData);
    return kRecordMissingErr;
  }
  const OSErr error = fields && recordData ? file->ReadChosenFields(recordData, *fields) : file->ReadRecord(recordData);
  return error == noErr ? noErr : kRecordMissingErr;
}

// Leaves the cursor on the position asked for, not where it was before.
bool CFilesystemSelection::LoadAt(std::int32_t position, void* recordData, const std::span<const std::int16_t>* fields) {
  Synchronise();
  if (position < 0 || position >= count) return false;
  quietRead = true;
  SetCursor(position);
  const bool read = LoadFields(recordData, fields) == noErr;
  quietRead = false;
  return read && !resolveFailed;
}

bool CFilesystemSelection::LoadRecordAt(std::int32_t position, void* recordData) {
  return LoadAt(position, recordData, nullptr);
}

bool CFilesystemSelection::LoadFieldsAt(std::int32_t position, void* recordData,
                                        std::span<const std::int16_t> fields) {
  return LoadAt(position, recordData, &fields);
}

std::span<const std::uint8_t> CFilesystemSelection::StoredRecordAt(std::int32_t position) {
  // The member after the one last read by a walk by slot of the unchanged file: the next
  // member of the set is its slot, as WalkEntry would find it through the cursor.
  const std::int32_t changes = file->ChangeCount();
  // These tests stand in for Synchronise and WalkEntry: an unchanged file and count mean neither
  // would find anything to do. A negative position needs no test, since ReadOnBySlot accepts only
  // the one following a position already read.
  if (walkBySlot && changes == synchronisedChanges && changes == walkChanges && count == walkCount &&
      position < count && !orderTable && sortDirection != kDirectionDescending) {
    if (const std::int32_t slot = ReadOnBySlot(position); slot >= 0) {
      cursor = position;
      resolveFailed = false;
      file->SetCurrentSlot(PackedRecordAddress(std::uint32_t(slot)));
      return file->StoredPackedOfCurrent();
    }
  }
  return StoredRecordResolved(position);
}

// Gives an empty span for a position out of range or a record that cannot be resolved.
std::span<const std::uint8_t> CFilesystemSelection::StoredRecordResolved(std::int32_t position) {
  Synchronise();
  if (position < 0 || position >= count) return {};
  quietRead = true;
  SetCursor(position);
  resolveFailed = false;
  const bool found = ResolveAddress() >= 0 && !resolveFailed;
  quietRead = false;
  return found ? file->StoredPackedOfCurrent() : std::span<const std::uint8_t>{};
}

// Does what LoadRecord does and reduces its error code to yes or no.
bool CFilesystemSelection::LoadRecordWithLock(void* recordData) { return LoadRecord(recordData) == noErr; }

bool CFilesystemSelection::ReadFullText(std::string& text) {
  Synchronise();
  // With no readable record the text is empty, and the result is still true.
  text = cursor < 0 || cursor >= count || ResolveAddress() < 0 ? "" : file->ReadFullText(&GetCategoryLabel);
  return true;
}

// Returns 0 also if there is no readable current record, so a caller cannot tell that from a
// stored 0.
std::uint32_t CFilesystemSelection::HeaderValue(std::int16_t field) {
  Synchronise();
  if (cursor < 0 || cursor >= count || ResolveAddress() < 0) return 0;
  if (file->ReadRecord(nullptr) != noErr) return 0;
  switch (field) {
    case 0: return file->CurrentSlot();
    case 1: return file->CurrentSequenceNumber();
    case 2: {
      std::vector<unsigned char> scratch(std::size_t(recordLength), 0);
      std::uint32_t header[3] = {0, 0, 0};
      // Unpacks the first field after the header; the header values arrive as a by-product, and
      // the field itself goes to scratch and is dropped.
      if (file->IsPacked()) return file->UnpackOneField(kRecordHeaderFields, scratch.data(), header) ? header[2] : 0;
      return 0;
    }
    default: return kRecordInUse;
  }
}

std::uint32_t CFilesystemSelection::CurrentSlot() { return HeaderValue(0); }

std::uint32_t CFilesystemSelection::CurrentSequenceNumber() {
  const std::uint32_t sequence = HeaderValue(1);
  // With no sequence number to report, gives the one that follows the last used in the file.
  return sequence != 0 ? sequence : NextSequenceNumber();
}

std::uint32_t CFilesystemSelection::CurrentModifiedTime() { return HeaderValue(2); }

std::uint32_t CFilesystemSelection::NextSequenceNumber() { return file->FileHdr()->lastSequenceNumber + 1; }

std::int32_t CFilesystemSelection::TableRecordCount() {
  // A constricted selection can never hold more than its constriction.
  if (constriction) return constriction->Count();
  return std::int32_t(file->FileHdr()->recordCount);
}

std::int32_t CFilesystemSelection::SlotCount() {
  // Takes the larger of the header's count and the slot after the last keyed one: 100 and 103 give
  // 103, so sets have room for keyed slots the header does not count. The next line caps this at
  // what a set can hold.
  const std::uint32_t slots = std::max(file->FileHdr() ? file->FileHdr()->slotCount : 0, file->SlotAfterLastKeyed());
  return std::int32_t(std::min<std::uint32_t>(slots, std::uint32_t(kSetMaxCapacity)));
}

// ---- Fields ----

const FieldDescriptor* CFilesystemSelection::FieldDef(std::int16_t field, const char* operation) const {
  // Callers must handle null; operation names the caller in the log.
  if (field < 0 || field >= table->fieldCount) {
    LogMessage("[ERROR] %s: table %d has no field %d", operation, int(tableNumber), int(field));
    return nullptr;
  }
  return &table->fields[field];
}

StringPtr CFilesystemSelection::GetFieldText(const void* recordData, std::int16_t field, StringPtr text) {
  // A zero length byte makes this an empty Pascal string, which is what an unknown field returns.
  text[0] = 0;
  const FieldDescriptor* def = FieldDef(field, "GetFieldText");
  if (!def) return text;
  // Header fields come from the selection's current record, not from recordData, which starts
  // after the header.
  if (field < kRecordHeaderFields) {
    unsigned char value[4];
    WriteLittle32(value, HeaderValue(field));
    schm_print_wire(*def, text, value);
    return text;
  }
  return RecordFieldDisplayText(*def, recordData, text);
}

bool CFilesystemSelection::FieldFromText(void* recordData, std::int16_t field, ConstStr255Param text) {
  const FieldDescriptor* def = FieldDef(field, "FieldFromText");
  if (!def || field < kRecordHeaderFields) return false;
  // Offsets count from the start of the stored record, header included, while recordData begins
  // after it. A field at offset kRecordHeaderBytes is therefore byte 0 of the buffer.
  return schm_scan(*def, text, static_cast<unsigned char*>(recordData) + def->offset - kRecordHeaderBytes);
}

void CFilesystemSelection::GetFieldValue(const void* recordData, std::int16_t field, void* bytes,
                                         std::int32_t length) {
  const FieldDescriptor* def = FieldDef(field, "GetFieldValue");
  if (!def) return;
  if (field < kRecordHeaderFields) {
    unsigned char value[4];
    WriteLittle32(value, HeaderValue(field));
    // At most 4 bytes are copied, and a negative length copies none.
    std::memcpy(bytes, value, std::size_t(std::clamp<std::int32_t>(length, 0, 4)));
    return;
  }
  CopyFieldValue(*def, static_cast<const unsigned char*>(recordData) + def->offset - kRecordHeaderBytes, bytes,
                 length);
}

void CFilesystemSelection::SetFieldValue(void* recordData, std::int16_t field, const void* bytes,
                                         std::int32_t length) {
  const FieldDescriptor* def = FieldDef(field, "SetFieldValue");
  if (!def || field < kRecordHeaderFields) return;
  CopyFieldValue(*def, bytes, static_cast<unsigned char*>(recordData) + def->offset - kRecordHeaderBytes,
                 std::min<std::int32_t>(length, def->length));
}

// Reads the field from the current record in the file, not from a caller's buffer.
void CFilesystemSelection::GetFieldBytes(std::int16_t field, void* bytes, std::int32_t length) {
  const FieldDescriptor* def = FieldDef(field, "GetFieldBytes");
  if (!def) return;
  const std::size_t n = std::size_t(std::clamp<std::int32_t>(length, 0, def->length));
  if (field < kRecordHeaderFields) {
    unsigned char value[4];
    WriteLittle32(value, HeaderValue(field));
    std::memcpy(bytes, value, std::min<std::size_t>(n, 4));
    return;
  }
  std::vector<unsigned char> stored(std::size_t(recordLength - kRecordHeaderBytes), 0);
  // A failed load may leave blank-record contents behind, so the buffer is zeroed and the caller
  // receives zeros.
  if (LoadRecord(stored.data()) != noErr) std::fill(stored.begin(), stored.end(), 0);
  // Asking for 10 bytes of a 4-byte field copies 4 and leaves the other 6 untouched.
  std::memcpy(bytes, stored.data() + def->offset - kRecordHeaderBytes, n);
}
