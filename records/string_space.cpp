#include "records/string_space.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "records/selection.h"
#include "storage/block_header.h"
#include "storage/schema.h"

namespace {

constexpr std::int32_t kEntryHeader = 6;
// Offsets in a string-space record's data.
constexpr std::size_t kOwnerOffset = 0;
constexpr std::size_t kPieceOffset = 4;
constexpr std::size_t kPieceBytesOffset = 6;
constexpr std::size_t kMinRecordData = kPieceBytesOffset + kStringSpacePiece;

// A record buffer of the string-space table, never smaller than the stored piece.
std::size_t RecordDataSize(const CSelection* selection) {
  return std::max<std::size_t>(kMinRecordData, std::size_t(selection->RecordLength() - kRecordHeaderBytes));
}

}  // namespace

struct CStringSpace::Entry {
  std::int32_t at = 0;      // offset of the entry
  std::int32_t length = 0;  // bytes of text present
  std::int32_t size = 0;    // bytes the entry takes
  std::int16_t table = 0;
  std::int16_t field = 0;
  std::uint16_t line = 0;
};

void CStringSpace::Init(CSelection* spaceSelection, std::int16_t table, CSelection* ownerSelection) {
  CSubFile::Init(spaceSelection, table);
  recordSelection = ownerSelection;
  data = NewHandle(0);
  if (!data) BV_FAIL("CStringSpace::Init: no memory");
}

CObject* CStringSpace::Clone() {
  auto* copy = static_cast<CStringSpace*>(CXList::Clone());
  if (copy->data && HandToHand(&copy->data) != noErr) BV_FAIL("CStringSpace::Clone: no memory");
  return copy;
}

CStringSpace::~CStringSpace() { DisposeHandle(data); }

const unsigned char* CStringSpace::Data() const {
  return data ? reinterpret_cast<const unsigned char*>(*data) : nullptr;
}

std::int32_t CStringSpace::DataSize() const { return std::int32_t(GetHandleSize(data)); }

void CStringSpace::Resize(std::int32_t size) {
  if (!data) data = NewHandle(0);
  SetHandleSize(data, std::uint64_t(size));
  if (size > 0 && MemError() != noErr) BV_FAIL("CStringSpace: no memory");
}

bool CStringSpace::EntryAt(std::int32_t at, Entry* entry) const {
  const std::int32_t size = DataSize();
  if (at + kEntryHeader > size) return false;
  const unsigned char* p = Data() + at;
  entry->at = at;
  entry->table = static_cast<signed char>(p[0]);
  entry->field = static_cast<signed char>(p[1]);
  entry->line = ReadBig16(p + 2);
  entry->length = std::min<std::int32_t>(ReadBig16(p + 4), size - at - kEntryHeader);
  entry->size = kEntryHeader + entry->length;
  return true;
}

bool CStringSpace::Find(std::int16_t table, std::int16_t field, std::int16_t line, Entry* entry) const {
  for (std::int32_t at = 0; EntryAt(at, entry); at += entry->size) {
    if (entry->table == table && entry->field == field && entry->line == std::uint16_t(line)) return true;
  }
  return false;
}

void CStringSpace::Erase(std::int32_t at, std::int32_t count) {
  const std::int32_t size = DataSize();
  unsigned char* p = reinterpret_cast<unsigned char*>(*data);
  std::memmove(p + at, p + at + count, std::size_t(size - at - count));
  Resize(size - count);
}

void CStringSpace::SetOwner(std::int32_t owner) {
  if (owner != parentSeq) {
    Resize(0);
    loaded = false;
    changed = false;
  }
  parentSeq = owner;
}

void CStringSpace::PlacePiece(const unsigned char* recordData) {
  const std::uint16_t piece = ReadLittle16(recordData + kPieceOffset);
  const std::int32_t at = (std::int32_t(piece) - 1) * kStringSpacePiece;
  if (piece == 0 || at + kStringSpacePiece > kMaxStringSpaceBytes) {
    LogMessage("[ERROR] bad size %ld", long(at) + kStringSpacePiece);
    return;
  }
  const std::int32_t size = DataSize();
  if (at + kStringSpacePiece > size) {
    Resize(at + kStringSpacePiece);
    std::memset(*data + size, 0xFF, std::size_t(at + kStringSpacePiece - size));
  }
  std::memcpy(*data + at, recordData + kPieceBytesOffset, kStringSpacePiece);
}

bool CStringSpace::FetchReadAhead(std::int32_t owner) {
  recordSelection->noReadAheadSubRecords = false;
  std::vector<unsigned char> buffer(RecordDataSize(selection));
  std::int32_t total = -1;
  std::int32_t placed = 0;
  for (std::int32_t i = 0; recordSelection->FetchReadAheadSubRecord(subTable, std::uint32_t(owner), i, buffer.data(),
                                                                     std::int32_t(buffer.size()), &total);
       ++i) {
    PlacePiece(buffer.data());
    ++placed;
    if (i + 1 == total) break;
  }
  return placed == total;
}

void CStringSpace::SearchPieces(std::int32_t owner) {
  std::vector<unsigned char> buffer(RecordDataSize(selection));
  if (selection->Search(kSearchNew, LinkField(), kRelationEqual, owner) == noErr) {
    for (selection->GoToFirst(); !selection->EndSelection(); selection->NextRecord()) {
      if (selection->LoadRecord(buffer.data()) == noErr) PlacePiece(buffer.data());
    }
  }
  selection->Clear();
}

OSErr CStringSpace::Load(std::int32_t owner) {
  Resize(0);
  if (owner == 0) return noErr;
  loaded = true;
  changed = false;
  bool done = false;
  for (int pass = 0; recordSelection && pass < 2 && !done; ++pass) {
    done = FetchReadAhead(owner);
    if (done) break;
    Resize(0);
    if (pass > 0 || !recordSelection->IsRemote()) break;
    if (recordSelection->CurrentSequenceNumber() == std::uint32_t(owner)) {
      recordSelection->RequestSubRecords(std::uint32_t(owner));
    } else {
      LogMessage("[ERROR] not loaded");
    }
  }
  if (!done) SearchPieces(owner);
  std::int32_t size = DataSize();
  while (size > 0 && static_cast<unsigned char>((*data)[size - 1]) == 0xFF) --size;
  Resize(size);
  return noErr;
}

void CStringSpace::GetString(std::int16_t table, std::int16_t field, std::int16_t line, char* text,
                             std::int32_t* length, std::int32_t capacity) {
  if (!loaded) Load(parentSeq);
  std::int32_t n = 0;
  Entry entry;
  if (capacity > 0 && Find(table, field, line, &entry)) {
    n = std::min(entry.length, capacity - 1);
    std::memcpy(text, Data() + entry.at + kEntryHeader, std::size_t(n));
  }
  if (capacity > 0) text[n] = 0;
  if (length) *length = n;
}

void CStringSpace::PutString(std::int16_t table, std::int16_t field, std::int16_t line, const void* text,
                             std::int32_t length) {
  if (field > 254) BV_FAIL("bad StrSpc idx");
  // Putting into an unloaded space would drop the owner's other texts at the next write.
  if (!loaded) Load(parentSeq);
  if (length < 0 || length > 0xFFFF) {
    LogMessage("[ERROR] bad size %ld", long(length));
    return;
  }
  Entry entry;
  const bool found = Find(table, field, line, &entry);
  const std::int64_t grown = std::int64_t(DataSize()) - (found ? entry.size : 0) + (length > 0 ? kEntryHeader + length : 0);
  if (grown > kMaxStringSpaceBytes) {
    LogMessage("[ERROR] bad size %ld", long(grown));
    return;
  }
  loaded = true;
  changed = true;
  if (found) {
    if (entry.length == length) {
      std::memcpy(*data + entry.at + kEntryHeader, text, std::size_t(length));
      return;
    }
    Erase(entry.at, entry.size);
  }
  if (length == 0) return;
  const std::int32_t at = DataSize();
  Resize(at + kEntryHeader + length);
  auto* p = reinterpret_cast<unsigned char*>(*data + at);
  p[0] = static_cast<unsigned char>(table);
  p[1] = static_cast<unsigned char>(field);
  WriteBig16(p + 2, std::uint16_t(line));
  WriteBig16(p + 4, std::uint16_t(length));
  std::memcpy(p + kEntryHeader, text, std::size_t(length));
}

void CStringSpace::RemoveDetailString(std::int16_t line) {
  // An unloaded space would lose the renumbering at its next load.
  if (!loaded) Load(parentSeq);
  Entry entry;
  std::int32_t chosen = -1;
  std::int32_t chosenSize = 0;
  for (std::int32_t at = 0; EntryAt(at, &entry); at += entry.size) {
    if (entry.table != kDetailLinesTable) continue;
    if (entry.line == std::uint16_t(line)) {
      chosen = at;
      chosenSize = entry.size;
    } else if (entry.line > std::uint16_t(line)) {
      WriteBig16(reinterpret_cast<unsigned char*>(*data + at + 2), std::uint16_t(entry.line - 1));
      changed = true;
    }
  }
  if (chosen >= 0) {
    Erase(chosen, chosenSize);
    changed = true;
  }
}

void CStringSpace::InsertDetailString(std::int16_t line) {
  if (!loaded) Load(parentSeq);
  Entry entry;
  for (std::int32_t at = 0; EntryAt(at, &entry); at += entry.size) {
    if (entry.table != kDetailLinesTable || entry.line < std::uint16_t(line)) continue;
    WriteBig16(reinterpret_cast<unsigned char*>(*data + at + 2), std::uint16_t(entry.line + 1));
    changed = true;
  }
}

OSErr CStringSpace::WriteSubRecords(std::int32_t owner) {
  if (owner != parentSeq) {
    if (!loaded && parentSeq != 0) Load(parentSeq);
    changed = true;
  }
  if (!loaded || !changed) return noErr;
  changed = false;
  chunkCount = std::int16_t((DataSize() + kStringSpacePiece - 1) / kStringSpacePiece);
  parentSeq = owner;
  const OSErr error = StorePieces(owner);
  // A refused or failed write leaves the space to be written again.
  if (error != noErr) changed = true;
  return error;
}

OSErr CStringSpace::StorePieces(std::int32_t owner) {
  OSErr error = SelectStoredForWriting(owner);
  if (error != noErr) return error;
  std::vector<unsigned char> buffer(RecordDataSize(selection));
  const std::int32_t size = DataSize();
  for (std::int32_t i = 1; error == noErr && i <= chunkCount; ++i) {
    selection->ClearRecordBuffer(buffer.data());
    WriteLittle32(buffer.data() + kOwnerOffset, std::uint32_t(owner));
    WriteLittle16(buffer.data() + kPieceOffset, std::uint16_t(i));
    const std::int32_t at = (i - 1) * kStringSpacePiece;
    const std::int32_t n = std::min(kStringSpacePiece, size - at);
    std::memcpy(buffer.data() + kPieceBytesOffset, Data() + at, std::size_t(n));
    std::memset(buffer.data() + kPieceBytesOffset + n, 0xFF, std::size_t(kStringSpacePiece - n));
    error = selection->EndSelection() ? selection->AddNewRecord(buffer.data()) : selection->WriteRecord(buffer.data());
    selection->NextRecord();
  }
  // A shorter space: detach the records left over (owner 0), then delete them.
  const bool detached = error == noErr && !selection->EndSelection();
  selection->ClearRecordBuffer(buffer.data());
  for (; error == noErr && !selection->EndSelection(); selection->NextRecord()) {
    error = selection->WriteRecord(buffer.data());
  }
  return EndWriting(error, detached);
}
