// CLFile: reading, writing, allocating and deleting the records of one table, and keeping
// the table's key indexes in step with them.
#include "storage/record_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/mapped_blocks.h"
#include "storage/packed_record.h"
#include "storage/page_store.h"
#include "storage/record_file_journal.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

MRecordJournal* gRecordJournal = nullptr;

namespace {

// Index pages: 1020-byte slots in 0xABC2 blocks, freed slots marked at offset 6.
constexpr std::int16_t kPageSlotSize = 1020;
constexpr std::int32_t kPageFreeFlagOffset = 6;
// Record slots link their free list through the FREE field.
constexpr std::int32_t kRecordLinkOffset = kFreeOffset;

bool IsFieldText(const FieldDescriptor& field) { return field.type == kTextField; }

// Whether a field's value is a text of one chunk, whose length byte must fit it.
bool IsShortText(const FieldDescriptor& field) { return IsFieldText(field) && !field.IsLongText(); }

// A text's stored length byte that does not fit its field of length bytes is cut to length - 1.
bool CutTextTo(std::int16_t length, unsigned char* value) {
  if (value[0] < length) return false;
  value[0] = static_cast<unsigned char>(length - 1);
  return true;
}

bool CutOverlongText(const FieldDescriptor& field, unsigned char* value) {
  return IsShortText(field) && CutTextTo(field.length, value);
}

}  // namespace

RecordHeader ReadRecordHeader(const unsigned char* image) {
  RecordHeader header;
  header.Slot = ReadLittle32(image + kSlotOffset);
  header.SequenceNumber = ReadLittle32(image + kSequenceNumberOffset);
  header.LastModifiedTime = ReadLittle32(image + kLastModifiedTimeOffset);
  header.FREE = ReadLittle32(image + kFreeOffset);
  return header;
}

void WriteRecordHeader(unsigned char* image, const RecordHeader& header) {
  WriteLittle32(image + kSlotOffset, header.Slot);
  WriteLittle32(image + kSequenceNumberOffset, header.SequenceNumber);
  WriteLittle32(image + kLastModifiedTimeOffset, header.LastModifiedTime);
  WriteLittle32(image + kFreeOffset, header.FREE);
}

void CopyMaintainedFields(const TableDescriptor& table, const unsigned char* data, unsigned char* image) {
  for (int i = kRecordHeaderFields; i < table.fieldCount; ++i) {
    const FieldDescriptor& field = table.fields[i];
    if (!(field.flags & kFieldMaintained)) continue;
    const unsigned char* from = data + field.offset - kRecordHeaderBytes;
    unsigned char* to = image + field.offset;
    if (IsFieldText(field) && field.length <= kLongTextChunk) {
      const int characters = std::min<int>(from[0], field.length - 1);
      to[0] = static_cast<unsigned char>(characters);
      std::memcpy(to + 1, from + 1, characters);
    } else {
      std::memcpy(to, from, field.length);
    }
  }
}

void CopyUnmaintainedFields(const TableDescriptor& table, const unsigned char* data, unsigned char* image) {
  for (int i = kRecordHeaderFields; i < table.fieldCount; ++i) {
    const FieldDescriptor& field = table.fields[i];
    if (field.flags & kFieldMaintained) continue;
    std::memcpy(image + field.offset, data + field.offset - kRecordHeaderBytes, field.length);
  }
}

// ---- Setting up ----

OSErr CLFile::Init(const TableDescriptor* tableDescriptor, std::int16_t number, CBlockFile* file, CSuperBlock* super,
                   CPageCache* pageCache, bool packed, CStorMan** pageStore) {
  fileHdr = super->GetFileHdr(number);
  table = tableDescriptor;
  tableNumber = number;
  blockFile = file;
  superBlock = super;
  isPacked = packed;

  // Changed keys travel as bits of a 32-bit mask.
  if (table->keyCount > kMaxTableKeys) BV_FAIL("too many keys in a table");
  keyedFields.clear();
  keyedFields.reserve(std::size_t(table->keyCount));
  cache = pageCache;
  keySetup = SKeySetup::FromFastPaths();
  recordLength = 0;
  for (int i = 0; i < table->fieldCount; ++i) {
    const FieldDescriptor& field = table->fields[i];
    recordLength = static_cast<std::int16_t>(recordLength + field.length);
    if (!field.IsIndexed()) continue;
    if (*pageStore == nullptr) {
      CStorMan* store = new CPageStore;
      BlockHeader kind;
      kind.tag = kIndexPageBlockTag;
      kind.value2 = kIndexPageBlockMarker;
      store->Init(kPageSlotSize, 0, super, file, kind);
      store->freeFlagOffset = kPageFreeFlagOffset;
      *pageStore = store;
    }
    // The header is found (or added to the superblock) and the field checked here, whenever
    // the key itself is set up.
    CKey::CheckKeyField(field);
    if (field.keyNumber != keyedFields.size()) BV_FAIL("key numbers out of field order");
    const auto fieldIndex = static_cast<std::int16_t>(i);
    keyedFields.push_back({std::uint32_t(field.offset), 1u << field.keyNumber, nullptr,
                           super->GetKeyHdr(number, fieldIndex), fieldIndex, field.length, IsShortText(field)});
  }
  if (keyedFields.size() != std::size_t(table->keyCount)) BV_FAIL("key numbers out of field order");
  keyPageStore = *pageStore;
  if (!gFastPaths.keysAtFirstUse)
    for (KeyedField& keyed : keyedFields) MakeKey(keyed);

  // The image is made at the table's first use of it (most tables of an open are never read).
  record.clear();
  if (!gFastPaths.imagesAtFirstUse) Image();
  state = 0;

  storageManager = packed ? new CPackMan : new CStorMan;
  BlockHeader kind;
  kind.tag = packed ? kPackedDataBlockTag : kFixedDataBlockTag;
  kind.value2 = static_cast<std::uint16_t>(number);
  kind.value4 = fileHdr->dataBlockCount - 1;
  storageManager->Init(recordLength, kRecordLinkOffset, fileHdr, file, kind);
  if (packed) file->SetPackedTableManager(number, PackMan());

  currentSlot = 0;
  changeCount = 0;
  writeCount = 0;
  slotAfterLastKept = false;
  return 0;
}

void CLFile::Dispose() {
  for (KeyedField& keyed : keyedFields) {
    if (keyed.key) keyed.key->Dispose();
    keyed.key = nullptr;
  }
  keyedFields.clear();
  if (storageManager) {
    if (isPacked && blockFile && blockFile->PackedTableManager(tableNumber) == PackMan()) {
      blockFile->SetPackedTableManager(tableNumber, nullptr);
    }
    storageManager->Dispose();
    storageManager = nullptr;
  }
  CObject::Dispose();
}

CObject* CLFile::Clone() { BV_FAIL("a record file cannot be copied"); }

CKey* CLFile::MakeKey(KeyedField& keyed) {
  if (keyed.key) return keyed.key;
  keyed.key = new CKey;
  keyed.key->IKey(table, keyed.field, superBlock, cache, keyed.keyHdr, keyPageStore, keySetup);
  return keyed.key;
}

CLFile::~CLFile() = default;

// ---- Small helpers ----

CPackMan* CLFile::PackMan() const { return static_cast<CPackMan*>(storageManager); }

std::uint32_t CLFile::AllKeys() const {
  return keyedFields.size() >= 32 ? 0xFFFFFFFFu : ((1u << keyedFields.size()) - 1);
}

std::uint32_t CLFile::BlockSize() const { return blockFile->BlockSize(); }

unsigned char* CLFile::Image() const {
  if (record.size() != std::size_t(recordLength)) record.assign(std::size_t(recordLength), 0);
  return record.data();
}

std::uint32_t CLFile::ImageWord(int offset) const { return ReadLittle32(Image() + offset); }

void CLFile::SetImageWord(int offset, std::uint32_t value) { WriteLittle32(Image() + offset, value); }

CKey* CLFile::Key(std::int16_t keyNumber) {
  if (keyNumber < 0 || keyNumber >= static_cast<std::int16_t>(keyedFields.size())) {
    LogMessage("[ERROR] CLFile fileNum = %d", int(tableNumber));
    char message[32];
    std::snprintf(message, sizeof message, "bad key %d", int(keyNumber));
    BV_FAIL(message);
  }
  return KeyOf(keyedFields[std::size_t(keyNumber)]);
}

// ---- The current record ----

// The current slot's record in the block of the last read while that block's cache line
// holds the version read; null otherwise (no block, another block or version, a slot the
// index does not know). Inline in the reads below: a walk asks it for every record.
[[gnu::always_inline]] inline unsigned char* CLFile::PackedRecordInLastRead(std::uint32_t slot,
                                                                           std::uint32_t blockAddress) {
  if (blockAddress == 0 || blockAddress != lastRead.address ||
      !blockFile->LineHolds(lastRead.line, blockAddress, lastRead.version))
    return nullptr;
  const long offset = PackMan()->RecordOffset(slot, lastRead.noted);
  return offset >= 0 ? const_cast<unsigned char*>(lastRead.buffer) + offset : nullptr;
}

// The packed record of the current slot inside its cached block, or null when the slot has
// no block or (quiet) the block does not hold it. Not quiet, a missing record is fatal.
// The slot's block is read from the slot map once: the block of the last read, its line
// unchanged since, is reached by the offset index alone; every other read looks the block
// up (PackedRecordLookedUp).
[[gnu::always_inline]] inline unsigned char* CLFile::PackedRecordOfCurrent(bool dirty, bool quiet) {
  const std::uint32_t slot = PackedSlotOf(currentSlot);
  // No block of the table was ever read (all of them lost): whatever names the slot is
  // damaged, not the program.
  if (!PackMan()->HasSlotMap()) [[unlikely]] {
    if (quiet) return nullptr;
    ReportFileSystemCorruption("A record lies in none of its table's blocks.");
  }
  // Tested here, not in the call: a walk whose blocks the cache holds asks for nothing.
  if (!dirty && gFastPaths.readAheadBlocks) {
    if (lastReadFilled) {
      ReadAheadAlongWalk();
    } else {
      readAhead = false;
    }
  }
  const std::uint32_t blockAddress = PackMan()->GetBlockAddrForSlot(slot);
  if (!dirty && gFastPaths.storage)
    if (unsigned char* packed = PackedRecordInLastRead(slot, blockAddress)) return packed;
  return PackedRecordLookedUp(slot, blockAddress, dirty, quiet);
}

namespace {
// How far ahead of the record it reads a walk asks for blocks: far enough that a block
// asked for has come before its record is read, near enough that it is still there.
constexpr int kReadAheadRecords = 8;
}  // namespace

// A record read at the cursor of a key that Next stepped onto it is read by a walk in
// that key's order: while the walk's reads miss the cache, the blocks of the records
// kReadAheadRecords entries on are asked for, all those up to there as the walk starts,
// enters a leaf or begins to miss, the one that comes into reach at each step after that.
// With gFastPaths.readAheadSlots the slot map and offset-index entries of the records twice as far
// on are asked for the same way, so that each block asked for is learnt from an entry at
// hand, and with each block what the offset index knows of it. Only entries of the
// cursor's leaf are looked at.
void CLFile::ReadAheadAlongWalk() {
  const bool asked = readAhead;
  readAhead = false;
  for (const KeyedField& keyed : keyedFields) {
    CKey* key = keyed.key;
    if (!key || key->ForwardSteps() == 0 || key->CursorRecord() != currentSlot) continue;
    constexpr int kSlotsAhead = 2 * kReadAheadRecords;
    std::uint32_t ahead[kSlotsAhead];
    int blocks = 0;
    const int count = key->RecordsComingIntoReach(kReadAheadRecords, gFastPaths.readAheadSlots ? kSlotsAhead : kReadAheadRecords,
                                                  !asked, ahead, &blocks);
    // The entries of the slots beyond the blocks' reach (those within it are read now).
    if (gFastPaths.readAheadSlots)
      for (int i = blocks; i < count; ++i) PackMan()->AskForSlot(PackedSlotOf(ahead[i]));
    for (int i = 0; i < blocks; ++i) {
      const std::uint32_t blockAddress = PackMan()->GetBlockAddrForSlot(PackedSlotOf(ahead[i]));
      // Only for a block the cache is to read in: its read then meets a version new to the
      // offset index and looks up what the index learnt of the block.
      if (blockFile->ReadAhead(blockAddress) && gFastPaths.readAheadSlots) PackMan()->AskForBlockContent(blockAddress);
    }
    readAhead = true;
    return;
  }
}

unsigned char* CLFile::PackedRecordLookedUp(std::uint32_t slot, std::uint32_t blockAddress, bool dirty, bool quiet) {
  if (blockAddress == 0 && quiet) return nullptr;
  if (!dirty && blockAddress != 0) {
    // A read finds the record through the block's offset index (CPackMan::FindRecordOffset).
    // A slot the walk does not find falls through to the walk below, which says what is
    // wrong.
    std::uint64_t version = 0;
    std::int32_t line = 0;
    const std::uint32_t fills = blockFile->Fills();
    const unsigned char* block = blockFile->GetBlockForOneRead(blockAddress, &version, &line);
    lastReadFilled = blockFile->Fills() != fills || line == CBlockFile::kInPlaceLine;
    std::uint64_t noted = 0;
    const long offset = PackMan()->FindRecordOffset(block, blockAddress, slot, version, &noted);
    if (offset >= 0) {
      lastRead = ReadBlock{blockAddress, line, version, block, noted};
      return const_cast<unsigned char*>(block) + offset;
    }
  }
  unsigned char* block = blockFile->GetCacheBufferPtr(blockAddress, dirty);
  if (quiet) return FindRecordInBlockQuiet(block, BlockSize(), slot, tableNumber);
  return FindRecordInBlock(block, BlockSize(), slot, tableNumber);
}

void CLFile::UnpackImage(const unsigned char* packed) {
  if (!::UnpackRecord(*table, packed, Image(), std::size_t(recordLength))) {
    ReportFileSystemCorruption("A packed record is damaged.");
  }
}

// Loads the stored copy of the current record into the image and sets kIsLoaded. A
// missing packed record is fatal, or (quiet) gives false with the image's FREE set to 0.
bool CLFile::LoadStoredImage(bool dirty, bool quiet) {
  if (isPacked) {
    const unsigned char* packed = PackedRecordOfCurrent(dirty, quiet);
    if (!packed) {
      SetImageWord(kFreeOffset, 0);
      return false;
    }
    UnpackImage(packed);
    SetImageWord(kFreeOffset, kRecordInUse);
  } else {
    OSErr error = blockFile->ReadBytes(currentSlot, Image(), recordLength);
    if (error) Abort(error);
  }
  state |= kIsLoaded;
  return true;
}

OSErr CLFile::ReadRecord(void* data) {
  // Without a current record nothing can be read: an address of 0 names no slot.
  if (currentSlot == 0) {
    if (data) BlankRecord(data);
    return 1;
  }
  if (!(state & (kIsLoaded | kIsNew)) && !LoadStoredImage(false, true)) return 1;
  if (data) std::memcpy(data, Image() + kRecordHeaderBytes, recordLength - kRecordHeaderBytes);
  if (isPacked) {
    SetImageWord(kFreeOffset, kRecordInUse);
    return 0;
  }
  return ImageWord(kFreeOffset) == kRecordInUse ? 0 : 1;
}

OSErr CLFile::ReadChosenFields(void* data, std::span<const std::int16_t> fields) {
  // A loaded or new image is the record as it stands; only a stored packed one is decoded
  // in part.
  if (currentSlot == 0 || !isPacked || (state & (kIsLoaded | kIsNew))) return ReadRecord(data);
  const unsigned char* packed = PackedRecordOfCurrent(false, true);
  if (!packed) {
    SetImageWord(kFreeOffset, 0);
    return 1;
  }
  if (!UnpackChosenFields(*table, packed, static_cast<std::uint8_t*>(data), recordLength - kRecordHeaderBytes,
                          fields))
    ReportFileSystemCorruption("A packed record is damaged.");
  return 0;
}

std::span<const std::uint8_t> CLFile::StoredPackedOfCurrent() {
  if (currentSlot == 0 || !isPacked || (state & (kIsLoaded | kIsNew))) return {};
  const unsigned char* packed = PackedRecordOfCurrent(false, true);
  if (!packed) return {};
  const PackedHeader header = ReadPackedHeader(packed);
  if (!IsPackedMagic(header.flags) || header.length < std::int16_t(kPackedHeaderSize) || header.length % 4 != 0)
    return {};
  return {packed, std::size_t(header.length)};
}

std::uint32_t CLFile::CurrentSequenceNumber() {
  if (currentSlot == 0) return 0;
  if (state & (kIsLoaded | kIsNew)) return ImageWord(kSequenceNumberOffset);
  if (isPacked) {
    const PackedHeader header = ReadPackedHeader(PackedRecordOfCurrent(false, false));
    SetImageWord(kSequenceNumberOffset, header.sequenceNumber);
    return header.sequenceNumber;
  }
  ReadRecord(nullptr);
  return ImageWord(kSequenceNumberOffset);
}

// A reindex empties key 0 (its root) before its records are counted again.
std::uint32_t CLFile::KeyZeroRoot() const {
  const CKeyHdr* header = KeyHdrOf(0);
  return header ? header->root : 0;
}

const CKeyHdr* CLFile::KeyHdrOf(std::int16_t keyNumber) const {
  return std::size_t(keyNumber) < keyedFields.size() ? keyedFields[std::size_t(keyNumber)].keyHdr : nullptr;
}

bool CLFile::SlotAfterLastIsKept() const {
  return gFastPaths.storage && slotAfterLastKept && keptSlotChanges == changeCount && keptSlotRoot == KeyZeroRoot();
}

std::uint32_t CLFile::SlotAfterLastKeyed() {
  if (SlotAfterLastIsKept()) return keptSlotAfterLast;
  CKey* slotKey = Key(0);
  std::uint32_t address = 0;
  std::uint32_t last = 0xFFFFFFFF;
  slotKey->Last(&address);
  if (address != 0) slotKey->Here(&address, &last);
  KeepSlotAfterLast(last != 0xFFFFFFFF ? last + 1 : 0);
  return keptSlotAfterLast;
}

void CLFile::KeepSlotAfterLast(std::uint32_t slot) {
  keptSlotAfterLast = slot;
  keptSlotChanges = changeCount;
  keptSlotRoot = KeyZeroRoot();
  slotAfterLastKept = true;
}

std::uint32_t CLFile::CurrentSlot() {
  if (currentSlot == 0) return 0xFFFFFFFF;
  if (!(state & (kIsLoaded | kIsNew))) ReadRecord(nullptr);
  return ImageWord(kSlotOffset);
}

// ---- Allocating ----

void CLFile::Allocate(std::uint16_t bytesNeeded) {
  // The access the block file was opened with (no system call per new record).
  if (!blockFile->IsWritable()) BV_FAIL("CLFile::Allocate for read only file!");

  std::uint32_t slot = 0;
  if (isPacked) {
    std::uint32_t blockAddress = 0;
    PackMan()->AllocateSlot(&blockAddress, &slot, bytesNeeded);
    allocatedBlock = blockAddress;
    currentSlot = PackedRecordAddress(slot);
  } else {
    storageManager->AllocSlot(&currentSlot, &slot);
  }
  SetImageWord(kSlotOffset, slot);
  fileHdr->lastSequenceNumber += 1;
  SetImageWord(kSequenceNumberOffset, fileHdr->lastSequenceNumber);
  SetImageWord(kFreeOffset, kRecordInUse);
  fileHdr->recordCount += 1;
  state &= ~kIsLoaded;
  state |= kIsNew;
  changeCount += 1;
  writeCount += 1;
}

// ---- Writing ----

void CLFile::RaiseLastSequenceNumber(std::uint32_t sequenceNumber) {
  if (fileHdr->lastSequenceNumber < sequenceNumber) fileHdr->lastSequenceNumber = sequenceNumber;
}

// Copies data into the image as the mode says and gives the keys whose value changed.
void CLFile::TakeData(const unsigned char* data, std::int16_t mode, std::uint32_t* changedKeys) {
  unsigned char* image = Image();
  const std::size_t dataLength = recordLength - kRecordHeaderBytes;
  switch (mode) {
    case kWriteAllocate:
      // A new record carries nothing of the record that was current before it.
      SetImageWord(kLastModifiedTimeOffset, 0);
      std::memcpy(image + kRecordHeaderBytes, data, dataLength);
      *changedKeys = AllKeys();
      break;
    case kWriteMaintained:
      CopyMaintainedFields(*table, data, image);
      *changedKeys = 0;
      break;
    case kWriteOrdinary:
      *changedKeys = UpdateChangedKeys(data);
      CopyUnmaintainedFields(*table, data, image);
      break;
    default:
      *changedKeys = UpdateChangedKeys(data);
      std::memcpy(image + kRecordHeaderBytes, data, dataLength);
      break;
  }
}

void CLFile::StampHeader(const unsigned char* data, bool keepTime, std::uint32_t time, std::uint32_t sequenceNumber) {
  if (!data) return;
  if (sequenceNumber != 0) SetImageWord(kSequenceNumberOffset, sequenceNumber);
  if (!keepTime) SetImageWord(kLastModifiedTimeOffset, DateTimeNow());
  if (time != 0) SetImageWord(kLastModifiedTimeOffset, time);
}

void CLFile::JournalWrite(bool added, const void* bytes, std::uint32_t length) {
  if (!gRecordJournal) return;
  const std::uint32_t sequenceNumber = ImageWord(kSequenceNumberOffset);
  if (added) {
    gRecordJournal->JournalAddRecord(bytes, length, tableNumber, currentSlot, sequenceNumber);
  } else {
    gRecordJournal->JournalModifyRecord(bytes, length, tableNumber, currentSlot, sequenceNumber);
  }
}

OSErr CLFile::Write(const void* data, std::int16_t mode, bool keepTime, std::uint32_t time,
                    std::uint32_t sequenceNumber) {
  if (gRecordJournal) gRecordJournal->JournalBeforeChange();
  NoteStoredBytesChange();
  const auto* bytes = static_cast<const unsigned char*>(data);
  // A new record's slot, now in key 0, moves the kept end of key 0 to past it at most.
  const bool keepSlotAfterLast = mode == kWriteAllocate && keptSlotAfterLast != 0 && SlotAfterLastIsKept();
  if (isPacked) {
    WritePacked(bytes, mode, keepTime, time, sequenceNumber);
  } else {
    WriteFixed(bytes, mode, keepTime, time, sequenceNumber);
  }
  if (keepSlotAfterLast) KeepSlotAfterLast(std::max(keptSlotAfterLast, ImageWord(kSlotOffset) + 1));
  // A SequenceNumber given by the caller is never handed out again.
  if (sequenceNumber != 0) RaiseLastSequenceNumber(ImageWord(kSequenceNumberOffset));
  return 0;
}

void CLFile::WritePacked(const unsigned char* data, std::int16_t mode, bool keepTime, std::uint32_t time,
                         std::uint32_t sequenceNumber) {
  const std::uint32_t blockSize = BlockSize();
  if (scratch.size() < blockSize) scratch.assign(blockSize, 0);
  const bool adding = mode == kWriteAllocate;

  if (!adding) {
    if (currentSlot == 0) Abort(kNoCurrentRecordErr);
    if (!(state & (kIsLoaded | kIsNew))) LoadStoredImage(true, false);
  }
  std::uint32_t changedKeys = 0;
  if (data) TakeData(data, mode, &changedKeys);
  StampHeader(data, keepTime, time, sequenceNumber);

  // The packed record, built in the scratch buffer; a record must fit one block.
  const std::uint16_t entries =
      PackRecord(*table, Image() + kRecordHeaderBytes, scratch.data() + kPackedHeaderSize,
                 blockSize - kPackedBlockOverhead - kPackedHeaderSize);
  PackedHeader header;
  header.flags = kPackedWriteFlags;
  header.length = static_cast<std::int16_t>(kPackedHeaderSize + entries);
  const std::uint16_t length = static_cast<std::uint16_t>(header.length);

  if (adding) {
    Allocate(length);
    if (sequenceNumber != 0) SetImageWord(kSequenceNumberOffset, sequenceNumber);
  }
  header.slot = ImageWord(kSlotOffset);
  header.sequenceNumber = ImageWord(kSequenceNumberOffset);
  header.lastModifiedTime = ImageWord(kLastModifiedTimeOffset);
  WritePackedHeader(scratch.data(), header);

  JournalWrite(adding, scratch.data(), length);

  // Place it: the old copy leaves its block first; a record that no longer fits moves to
  // a block with room under the same slot number.
  CPackMan* manager = PackMan();
  const std::uint32_t slot = PackedSlotOf(currentSlot);
  std::uint32_t blockAddress = manager->GetBlockAddrForSlot(slot);
  unsigned char* block = blockFile->GetCacheBufferPtr(blockAddress, true);
  std::uint16_t freeCount = manager->GetFreeCountForBlock(blockAddress);
  if (!adding) freeCount = RemovePackedRecord(block, blockSize, freeCount, slot, tableNumber);
  if (length > freeCount) {
    manager->SetFreeCountForBlock(blockAddress, freeCount);
    blockAddress = manager->FindBlockWithRoom(length);
    freeCount = manager->GetFreeCountForBlock(blockAddress);
    block = blockFile->GetCacheBufferPtr(blockAddress, true);
  }
  freeCount = AppendPackedRecord(block, blockSize, freeCount, scratch.data());
  manager->SetFreeCountForBlock(blockAddress, freeCount);

  // The image is the record just stored: it stays loaded.
  SetImageWord(kFreeOffset, kRecordInUse);
  state = (state & ~kIsNew) | kIsLoaded;
  InsertKeys(changedKeys);
  if (changedKeys != 0) changeCount += 1;
  writeCount += 1;
  // A new record stored in the block its slot was given: the slot map says so already
  // (storage fast path).
  if (!(gFastPaths.storage && adding && blockAddress == allocatedBlock)) manager->SetSlotState(slot, blockAddress);
}

void CLFile::WriteFixed(const unsigned char* data, std::int16_t mode, bool keepTime, std::uint32_t time,
                        std::uint32_t sequenceNumber) {
  const bool adding = mode == kWriteAllocate;
  if (adding) {
    Allocate(0);
    if (!(state & kIsNew)) BV_FAIL("kWriteAllocate without NEWREC");
  }
  if (currentSlot == 0) Abort(kNoCurrentRecordErr);
  if (!(state & (kIsLoaded | kIsNew))) LoadStoredImage(false, false);
  if (static_cast<std::int32_t>(ImageWord(kSequenceNumberOffset)) < 0) BV_FAIL("bad seq_num");
  if (static_cast<std::int32_t>(ImageWord(kSlotOffset)) < 0) BV_FAIL("bad slot_num");

  std::uint32_t changedKeys = 0;
  if (data) TakeData(data, adding ? kWriteAllocate : mode, &changedKeys);
  StampHeader(data, keepTime, time, sequenceNumber);

  JournalWrite(adding, Image() + kRecordHeaderBytes, recordLength - kRecordHeaderBytes);

  state &= ~kIsNew;
  OSErr error = blockFile->WriteBytes(currentSlot, Image(), recordLength);
  if (error) Abort(error);
  if (InsertKeys(changedKeys)) {
    error = blockFile->WriteBytes(currentSlot, Image(), recordLength);
    if (error) Abort(error);
  }
  if (changedKeys != 0) changeCount += 1;
  writeCount += 1;
}

// ---- Keys ----

std::uint32_t CLFile::UpdateChangedKeys(const unsigned char* data) {
  std::uint32_t mask = 0;
  unsigned char* image = Image();
  for (KeyedField& keyed : keyedFields) {
    if (keyed.field < kRecordHeaderFields) continue;
    const FieldDescriptor& field = table->fields[keyed.field];
    unsigned char* stored = image + field.offset;
    CutOverlongText(field, stored);
    // Compared exactly: a change of letter case or a '@' must reach the key as well.
    const unsigned char* value = data + field.offset - kRecordHeaderBytes;
    if (schm_cmp(field, value, stored, kLongTextChunk, true) != 0) {
      KeyOf(keyed)->Delete(stored, currentSlot);
      mask |= keyed.keyBit;
    }
  }
  return mask;
}

bool CLFile::InsertKeys(std::uint32_t keyMask) {
  bool cut = false;
  unsigned char* image = Image();
  const std::uint32_t slotValue = ImageWord(kSlotOffset);
  if (gFastPaths.storage) {
    // The loop below with each field's descriptor, key and test worked out at Init.
    for (KeyedField& keyed : keyedFields) {
      unsigned char* value = image + keyed.offset;
      if (keyed.cutText && CutTextTo(keyed.length, value)) cut = true;
      if (keyMask & keyed.keyBit) KeyOf(keyed)->Insert(value, currentSlot, slotValue);
    }
    return cut;
  }
  for (KeyedField& keyed : keyedFields) {
    const FieldDescriptor& field = table->fields[keyed.field];
    if (CutOverlongText(field, image + field.offset)) cut = true;
    if (keyMask & (1u << field.keyNumber)) KeyOf(keyed)->Insert(image + field.offset, currentSlot, slotValue);
  }
  return cut;
}

void CLFile::DeleteKeys() {
  for (KeyedField& keyed : keyedFields) KeyOf(keyed)->Delete(Image() + table->fields[keyed.field].offset, currentSlot);
}

// ---- Deleting ----

// A delete changes its record's block where the change can be put back into the file's
// mapping at once, with the block's new check (gFastPaths.editsInMapping):
// - a block no cache line holds is copied out of the mapping with its check verified
//   (CBlockFile::ReadUncached); the record is found and unpacked there for its key values,
//   removed there after the keys, and the bytes that moved are put back (WriteUncached).
//   The block takes no line, so no other line's block is written back to make room;
// - a block a clean line holds (a record read before its delete) is changed in the line and
//   the bytes that moved put through at once (PutLineThrough): the line stays clean and is
//   not written back whole when it leaves.
// Elsewhere, and for a record or block that is not sound (which the cache's path reports),
// the block is changed in its line, left dirty.
struct CLFile::BlockCopy : UncachedBlock {
  std::uint32_t address = 0;
  std::uint32_t offset = 0;  // of the record
};

namespace {
// The offset of slot's record in a packed block with freeCount free bytes, -1 where the
// walk meets damage or the end first, or the free count does not fit the records.
long SoundRecordOffset(const unsigned char* block, std::uint32_t size, std::uint32_t slot, std::uint16_t freeCount) {
  PackedBlockWalk walk(block, size);
  PackedWalkStep step;
  while ((step = walk.Next()) == PackedWalkStep::kRecord && walk.Slot() != slot) {
  }
  if (step != PackedWalkStep::kRecord) return -1;
  if (std::uint64_t(freeCount) + walk.Offset() + walk.Length() + kPackedEndWordSize > size) return -1;
  return long(walk.Offset());
}
}  // namespace

bool CLFile::CopyRecordBlock(BlockCopy& copy) {
  if (!PackMan()->HasSlotMap()) return false;
  copy.address = PackMan()->GetBlockAddrForSlot(PackedSlotOf(currentSlot));
  if (copy.address == 0) return false;
  // The records and the end word are all the delete reads and moves: the free bytes after
  // them need not be copied (a free count that does not fit copies the block whole).
  const std::uint32_t size = BlockSize();
  const std::uint16_t freeCount = PackMan()->GetFreeCountForBlock(copy.address);
  const std::uint32_t used = freeCount + kPackedBlockOverhead <= size ? size - freeCount : size;
  if (!blockFile->ReadUncached(copy.address, copy, 0, used)) return false;
  if (BlockTag(copy.bytes) != kPackedDataBlockTag || ReadLittle16(copy.bytes + 2) != std::uint16_t(tableNumber)) {
    return false;
  }
  // A partial copy is walked within the bytes it holds; a record it finds is one the whole
  // block's walk finds within its records.
  const long offset = copy.partial ? SoundRecordOffset(copy.bytes, used, PackedSlotOf(currentSlot), 0)
                                   : SoundRecordOffset(copy.bytes, size, PackedSlotOf(currentSlot), freeCount);
  if (offset < 0) return false;
  copy.offset = std::uint32_t(offset);
  if (state & kIsLoaded) return true;
  if (!::UnpackRecord(*table, copy.bytes + offset, Image(), std::size_t(recordLength))) return false;
  SetImageWord(kFreeOffset, kRecordInUse);
  state |= kIsLoaded;
  return true;
}

void CLFile::RemovePacked(BlockCopy* copy) {
  CPackMan* manager = PackMan();
  const std::uint32_t slot = PackedSlotOf(currentSlot);
  const std::uint32_t address = copy ? copy->address : manager->GetBlockAddrForSlot(slot);
  const std::uint16_t freeCount = manager->GetFreeCountForBlock(address);
  const std::uint32_t size = BlockSize();
  // A key's delete reads index pages alone; should the copied block have come into a line
  // all the same, the line is changed.
  if (copy && blockFile->IsResident(address)) copy = nullptr;
  std::int32_t line = -1;
  unsigned char* block = copy ? copy->bytes : blockFile->CleanLineForEdit(address, &line);
  long offset = copy ? long(copy->offset) : block ? SoundRecordOffset(block, size, slot, freeCount) : -1;
  if (offset < 0) block = blockFile->GetCacheBufferPtr(address, true);
  // The removal is a move down of the bytes after the record where the end word it rewrites
  // is the 0 that moves with them.
  const bool endWordMoves = offset >= 0 && freeCount + kPackedBlockOverhead <= size &&
                            ReadLittle16(block + size - freeCount - kPackedEndWordSize) == 0;
  // A sound offset is the record the removal's own walk would find.
  const std::uint16_t freeAfter = offset >= 0 ? RemovePackedRecordAt(block, size, freeCount, std::uint32_t(offset))
                                              : RemovePackedRecord(block, size, freeCount, slot, tableNumber);
  manager->SetFreeCountForBlock(address, freeAfter);
  if (offset < 0) return;
  // The records after it and the end word moved down by its length; beyond them the bytes
  // are as they were.
  const std::uint32_t moved = size - freeAfter - std::uint32_t(offset);
  const std::uint32_t shift = endWordMoves ? std::uint32_t(freeAfter - freeCount) : 0;
  if (copy) {
    blockFile->WriteUncached(address, *copy, std::uint32_t(offset), moved, 0, 0, shift);
  } else {
    blockFile->PutLineThrough(line, std::uint32_t(offset), moved, shift);
  }
}

OSErr CLFile::Delete() {
  if (currentSlot == 0) Abort(kNoCurrentRecordErr);
  if (gRecordJournal && !(state & kIsNew)) gRecordJournal->JournalBeforeChange();
  NoteStoredBytesChange();
  BlockCopy copy;
  const bool inCopy = isPacked && !(state & kIsNew) && CopyRecordBlock(copy);
  // Read as a read is where the change may be put through (its line then stays clean for
  // RemovePacked), else with its line marked changed at once.
  if (!inCopy && !(state & (kIsLoaded | kIsNew))) LoadStoredImage(!gFastPaths.editsInMapping, false);
  if (!isPacked) {
    storageManager->FreeSlot(currentSlot);
    fileHdr->recordCount -= 1;
  }
  if (!(state & kIsNew)) {
    DeleteKeys();
    if (gRecordJournal) gRecordJournal->JournalDeleteRecord(tableNumber, currentSlot, ImageWord(kSequenceNumberOffset));
    if (isPacked) {
      RemovePacked(inCopy ? &copy : nullptr);
      PackMan()->FreeSlot(currentSlot);
      fileHdr->recordCount -= 1;
    }
  }
  state &= ~(kIsLoaded | kIsNew);
  changeCount += 1;
  writeCount += 1;
  currentSlot = 0;
  return 0;
}

// ---- Blank data, search text, single fields ----

void CLFile::BlankRecord(void* data) {
  auto* bytes = static_cast<unsigned char*>(data);
  std::memset(bytes, 0, recordLength - kRecordHeaderBytes);
  if (isPacked) return;
  for (int i = kRecordHeaderFields; i < table->fieldCount; ++i) {
    const FieldDescriptor& field = table->fields[i];
    unsigned char* value = bytes + field.offset - kRecordHeaderBytes;
    if (field.type == kFourCharField) std::memset(value, ' ', 4);
    if (field.type == kTwoCharField) std::memset(value, ' ', 2);
  }
}

std::string CLFile::ReadFullText(ColourLabelProc colourLabel) {
  if (!isPacked || currentSlot == 0) return "";
  const unsigned char* packed = PackedRecordOfCurrent(false, true);
  if (!packed) return "";
  const PackedHeader header = ReadPackedHeader(packed);
  if (!IsPackedMagic(header.flags)) BV_FAIL("bad magic");

  StInvariantDates invariantDates;
  const std::int16_t colourField = table->colourField;
  std::string text;
  std::int64_t previousField = -1;
  WalkPackedEntries(
      header.flags, packed + kPackedHeaderSize, header.length - kPackedHeaderSize,
      [&](std::uint32_t f, const std::uint8_t* value, std::size_t length) {
        if (std::int64_t(f) != previousField) text += ' ';
        previousField = f;
        if (f >= std::uint32_t(table->fieldCount)) return true;
        const FieldDescriptor& field = table->fields[f];
        if (field.flags & kFieldHidden) return true;
        Str255 out = {0};
        const bool rawDate = (header.flags & kPackedRawDates) &&
                             (field.type == kDateField || field.type == kDateTimeField) && length == 4;
        if (rawDate) {
          schm_print_wire(field, out, value);
          text.append(reinterpret_cast<const char*>(out + 1), out[0]);
        } else if (colourField != 0 && std::int16_t(f) == colourField) {
          Str255 valueText;
          valueText[0] = static_cast<unsigned char>(length);
          std::memcpy(valueText + 1, value, length);
          unsigned char colourBytes[8] = {0};
          schm_scan_safe(field, valueText, colourBytes);
          const std::int16_t colour = std::int16_t(ReadLittle16(colourBytes));
          colourLabel(colour, out, tableNumber);
          text.append(reinterpret_cast<const char*>(out + 1), out[0]);
        } else {
          text.append(reinterpret_cast<const char*>(value), length);
        }
        return true;
      });
  return text;
}

bool CLFile::UnpackOneField(std::int16_t field, void* data, std::uint32_t* header) {
  if (!isPacked || currentSlot == 0 || field < 0 || field >= table->fieldCount) return false;
  const unsigned char* packed = PackedRecordOfCurrent(false, true);
  if (!packed) return false;
  std::uint32_t fields[3] = {0, 0, 0};
  const bool sound = ::UnpackOneField(*table, packed, fields, static_cast<std::uint8_t*>(data),
                                      recordLength - kRecordHeaderBytes, field);
  if (header) std::memcpy(header, fields, sizeof fields);
  return sound;
}

// ---- Index rebuild ----

// A record met by the rebuild: counted, and the last SequenceNumber kept above its own.
void CLFile::CountRebuiltRecord() {
  fileHdr->recordCount += 1;
  const std::uint32_t sequenceNumber = ImageWord(kSequenceNumberOffset);
  if (sequenceNumber >= fileHdr->lastSequenceNumber) fileHdr->lastSequenceNumber = sequenceNumber + 1;
}

void CLFile::RenumberSlotBlock(std::uint32_t blockNumber, std::uint32_t ordinal) {
  const std::int32_t slotsPerBlock = storageManager->SlotsPerBlock();
  for (std::int32_t i = 0; i < slotsPerBlock; ++i) {
    SetCurrentSlot(storageManager->GetSlotAddr(blockNumber, i));
    ReadRecord(nullptr);
    SetImageWord(kSlotOffset, ordinal * slotsPerBlock + i);
    Write(nullptr, kWriteOrdinary, true, 0, 0);
  }
}

void CLFile::ReBuildSlotBlock(std::uint32_t blockNumber) {
  fileHdr->dataBlockCount += 1;
  const std::int32_t slotsPerBlock = storageManager->SlotsPerBlock();
  for (std::int32_t i = 0; i < slotsPerBlock; ++i) {
    SetCurrentSlot(storageManager->GetSlotAddr(blockNumber, i));
    if (ReadRecord(nullptr) != 0) continue;
    CountRebuiltRecord();
    // A cut text is written back from the loaded image.
    if (InsertKeys(AllKeys())) Write(nullptr, kWriteOrdinary, true, 0, 0);
  }
  changeCount += 1;
  writeCount += 1;
}

void CLFile::ReBuildPackedBlock(std::uint32_t blockNumber) {
  fileHdr->dataBlockCount += 1;
  // The slots first: inserting keys loads index pages, which may reuse the block's line.
  std::vector<std::uint32_t> slots;
  {
    const unsigned char* block = blockFile->GetCacheBufferPtr(blockNumber * BlockSize(), false);
    PackedBlockWalk walk(block, BlockSize());
    PackedWalkStep step;
    while ((step = walk.Next()) == PackedWalkStep::kRecord) slots.push_back(walk.Header().slot);
    if (step == PackedWalkStep::kCorrupt) ReportFileSystemCorruption("A packed data block is damaged.");
  }
  for (std::uint32_t slot : slots) {
    SetCurrentSlot(PackedRecordAddress(slot));
    if (ReadRecord(nullptr) != 0) continue;
    CountRebuiltRecord();
    if (InsertKeys(AllKeys())) BV_FAIL("reindexing wanted to write record!");
  }
  changeCount += 1;
  writeCount += 1;
}
