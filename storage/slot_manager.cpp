// Slot storage managers: fixed-slot free lists, packed slot and free maps.
#include "storage/slot_manager.h"

#include <algorithm>
#include <cstring>

#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/path_switches.h"
#include "storage/block_file.h"
#include "storage/packed_record.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

namespace {
// A file below 4 GiB holds fewer packed records than this (each takes at least 16 bytes),
// so a larger slot number can only come from damage.
constexpr std::uint32_t kSlotNumberLimit = 0x10000000;
// Gaps beyond this many slots log one summary line instead of one line per slot.
constexpr std::uint32_t kLoggedGapSlots = 100;
constexpr std::uint32_t kSlotMapGrowth = 1000;
constexpr std::uint32_t kFreeMapSlack = 20;
// In a slot's link word this makes RethreadSlots pass the slot by. FreeSlot and the threading of a
// new block write it to the flag word of slots they put on the free list.
constexpr std::uint32_t kInUseMark = 0xFFFFFFFF;

}  // namespace

// Keeps the file's new-block mode on for a scope, early exits included. It doesn't nest: the end
// of an inner one turns the mode off for the outer one as well.
StNewBlockMode::StNewBlockMode(CBlockFile* file) : mFile(file) { mFile->newBlockMode = true; }
StNewBlockMode::~StNewBlockMode() { mFile->newBlockMode = false; }

// ---- CSlotMap ----

void CSlotMap::Init(std::uint32_t n) {
  pages.clear();
  // liveness moves when slots turn live or free, so that cached runs made at an older count can be
  // told from current ones.
  ++liveness;
  pageCount = 0;
  length = 0;
  SetLength(n);
}

void CSlotMap::SetLength(std::uint32_t n) {
  // One page more than n / kEntriesPerPage, so slot n itself has an entry even when n is a
  // multiple of the page size. A smaller n shortens length but keeps the pages.
  const std::uint32_t needed = n / kEntriesPerPage + 1;
  if (pages.size() < needed) {
    ++liveness;
    pages.reserve(needed);
  }
  while (pages.size() < needed) pages.push_back(std::make_unique<Page>());
  pageCount = std::uint32_t(pages.size());
  length = n;
}

void CSlotMap::Set(std::uint32_t s, std::uint32_t value) { Exchange(s, value); }

namespace {
// How the count of non-zero entries moves when an entry goes from old to value.
std::int32_t UsedStep(std::uint32_t old, std::uint32_t value) {
  return std::int32_t(old == 0 && value != 0) - std::int32_t(old != 0 && value == 0);
}
}  // namespace

CSlotMap::Page& CSlotMap::PageOf(std::uint32_t s) {
  if (s / kEntriesPerPage >= pages.size()) BV_FAIL("slot beyond the slot map");
  return *pages[s / kEntriesPerPage];
}

// Returns the old entry, from which RecordSlotState works out its free count. The page's used
// count follows: 0 to 5 adds 1, 5 to 9 adds nothing, and 5 to 0 adds -1, which as unsigned
// 0xFFFFFFFF wraps round to a subtraction. Only a change between zero and non-zero moves liveness.
std::uint32_t CSlotMap::Exchange(std::uint32_t s, std::uint32_t value) {
  Page& page = PageOf(s);
  std::uint32_t& entry = page.entries[s % kEntriesPerPage];
  const std::uint32_t old = entry;
  const std::int32_t step = UsedStep(old, value);
  page.used += std::uint32_t(step);
  liveness += step != 0;
  entry = value;
  return old;
}

// Gives all n slots the same value and returns the change in used entries, negative when emptying.
// A slot listed twice counts once, since the second visit finds the entry already changed.
std::int32_t CSlotMap::SetEntries(const std::uint32_t* slots, std::uint32_t n, std::uint32_t value) {
  std::int32_t change = 0;
  const bool filling = value != 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    Page& page = PageOf(slots[i]);
    std::uint32_t& entry = page.entries[slots[i] % kEntriesPerPage];
    // Filling counts the entries that were free, emptying the ones that were not.
    const std::int32_t step = filling ? std::int32_t(entry == 0) : -std::int32_t(entry != 0);
    page.used += std::uint32_t(step);
    change += step;
    entry = value;
  }
  liveness += change != 0;
  return change;
}

// Looks for a zero entry from the top down, page by page; -1 when there is none, hence the signed
// 64-bit result.
std::int64_t CSlotMap::HighestFreeBelow(std::uint32_t end) const {
  const std::uint64_t capacity = std::uint64_t(pages.size()) * kEntriesPerPage;
  if (end > capacity) return std::int64_t(end) - 1;  // slots beyond the pages read 0
  for (std::int64_t p = end == 0 ? -1 : std::int64_t((end - 1) / kEntriesPerPage); p >= 0; --p) {
    const Page& page = *pages[p];
    const std::uint32_t low = std::uint32_t(p) * kEntriesPerPage;
    const std::uint32_t high = std::min<std::uint32_t>(end, low + kEntriesPerPage);
    if (high == low + kEntriesPerPage && page.used == kEntriesPerPage) continue;
    // s stays one above the slot looked at, so the unsigned loop can stop at low == 0.
    for (std::uint32_t s = high; s > low; --s) {
      if (page.entries[s - 1 - low] == 0) return s - 1;
    }
  }
  return -1;
}

// Finds the first run of live slots at or after from, as [first, after); false, with both left
// alone, when there is none before end. With slots 3 to 5 and 9 live, from 0 gives 3 and 6, and
// from 6 gives 9 and 10.
bool CSlotMap::NextLiveRun(std::uint32_t from, std::uint32_t end, std::uint32_t& first, std::uint32_t& after) const {
  end = std::uint32_t(std::min<std::uint64_t>(end, std::uint64_t(pages.size()) * kEntriesPerPage));
  bool inRun = false;
  std::uint32_t s = from;
  while (s < end) {
    const Page& page = *pages[s / kEntriesPerPage];
    const std::uint32_t low = s / kEntriesPerPage * kEntriesPerPage;
    const std::uint32_t high = std::min(end, low + kEntriesPerPage);
    // A page all live or all free holds no boundary, so one step crosses the rest of it.
    if (page.used == kEntriesPerPage || page.used == 0) {
      const bool live = page.used != 0;
      if (live != inRun) {
        if (inRun) break;  // the run ends where this page starts
        first = s;
        inRun = true;
      }
      s = high;
      continue;
    }
    for (; s < high; ++s) {
      const bool live = page.entries[s - low] != 0;
      if (live == inRun) continue;
      if (inRun) {
        after = s;
        return true;
      }
      first = s;
      inRun = true;
    }
  }
  if (inRun) after = s;
  return inRun;
}

// Rebuilds the cached runs by starting each search where the last run ended, and stamps them with
// the end and liveness they were made for.
void CSlotMap::MakeLiveRuns(std::uint32_t end) const {
  runs.runs.clear();
  runs.live = 0;
  std::uint32_t first = 0, after = 0;
  for (std::uint32_t from = 0; NextLiveRun(from, end, first, after); from = after) {
    runs.runs.push_back(LiveRun{first, after});
    runs.live += after - first;
  }
  runsEnd = end;
  runsLiveness = liveness;
}

// Whole pages give their free slots from the used count; only a last, partly covered page is
// scanned. Slots beyond the pages count as free.
std::uint32_t CSlotMap::CountFreeBelow(std::uint32_t end) const {
  std::uint32_t free = 0;
  for (std::uint32_t p = 0; std::uint64_t(p) * kEntriesPerPage < end; ++p) {
    const std::uint32_t low = p * kEntriesPerPage;
    const std::uint32_t high = std::uint32_t(std::min<std::uint64_t>(end, std::uint64_t(low) + kEntriesPerPage));
    if (p >= pages.size()) {
      free += high - low;
    } else if (high == low + kEntriesPerPage) {
      free += kEntriesPerPage - pages[p]->used;
    } else {
      for (std::uint32_t s = low; s < high; ++s) free += pages[p]->entries[s - low] == 0;
    }
  }
  return free;
}

void CSlotMap::Dispose() { CObject::Dispose(); }

CObject* CSlotMap::Clone() {
  auto* copy = new CSlotMap;
  copy->length = length;
  copy->pageCount = pageCount;
  for (const auto& page : pages) copy->pages.push_back(std::make_unique<Page>(*page));
  return copy;
}

// ---- CStorMan ----

CObject* CStorMan::Clone() { return new CStorMan(*this); }

void CStorMan::Init(std::int16_t size, std::int32_t link, CHdr* storeHeader, CBlockFile* file,
                    const BlockHeader& kind) {
  slotSize = size;
  linkOffset = link;
  header = storeHeader;
  blockFile = file;
  blockKind = kind;
}

std::uint32_t CStorMan::BlockSize() const { return blockFile->BlockSize(); }

std::uint32_t CStorMan::ReadWord(std::uint32_t address) {
  unsigned char bytes[4];
  const OSErr error = blockFile->ReadBytes(address, bytes, 4);
  if (error != noErr) Abort(error);
  return ReadLittle32(bytes);
}

void CStorMan::WriteWord(std::uint32_t address, std::uint32_t value) {
  unsigned char bytes[4];
  WriteLittle32(bytes, value);
  const OSErr error = blockFile->WriteBytes(address, bytes, 4);
  if (error != noErr) Abort(error);
}

// Returns the block's number in the file; the logical number goes into its header through
// blockKind. countedTag is the data-block tag of the caller's layout: only a manager whose kind
// has that tag raises the file header's data block count.
std::uint32_t CStorMan::AddBlock(std::uint16_t countedTag) {
  ++blockKind.value4;  // blockCounter: the new block's logical number
  if (blockKind.tag == countedTag) {
    auto* fileHdr = dynamic_cast<CFileHdr*>(header);
    if (!fileHdr) BV_FAIL("data store without a file header");
    ++fileHdr->dataBlockCount;
  }
  std::uint32_t blockNumber = 0;
  const OSErr error = blockFile->Alloc(blockKind, &blockNumber);
  if (error != noErr) Abort(error);
  return blockNumber;
}

// Whole slots after the block header; the remainder stays unused. With 1000 bytes of room and
// 48-byte slots, 20 fit and 40 bytes are left over.
std::int32_t CStorMan::SlotsPerBlock() {
  if (slotSize <= 0) BV_FAIL("bad slot size");
  return std::int32_t((BlockSize() - kBlockHeaderSize) / std::uint32_t(slotSize));
}

std::uint32_t CStorMan::GetSlotAddr(std::uint32_t blockNumber, std::uint32_t slotIndex) {
  return blockNumber * BlockSize() + kBlockHeaderSize + slotIndex * std::uint32_t(slotSize);
}

// Takes the head of the free list, which runs through the word at linkOffset in each free slot and
// ends with 0. An empty list first gets a new block, its slots linked in ascending order. The
// taken slot's link and flag words are left as they were.
OSErr CStorMan::AllocSlot(std::uint32_t* address, std::uint32_t* slotNumber) {
  StNewBlockMode mode(blockFile);
  const std::uint32_t perBlock = std::uint32_t(SlotsPerBlock());
  if (header->freeSlotHead == 0) {
    const std::uint32_t block = AddBlock(kFixedDataBlockTag);
    header->freeSlotHead = GetSlotAddr(block, 0);
    for (std::uint32_t k = 0; k < perBlock; ++k) {
      const std::uint32_t slot = GetSlotAddr(block, k);
      WriteWord(slot + linkOffset, k + 1 < perBlock ? GetSlotAddr(block, k + 1) : 0);
      if (freeFlagOffset != 0) WriteWord(slot + freeFlagOffset, kInUseMark);
    }
  }
  const std::uint32_t a = header->freeSlotHead;
  *address = a;
  if (slotNumber) {
    const std::uint32_t blockAddress = a - a % BlockSize();
    unsigned char bytes[kBlockHeaderSize];
    const OSErr error = blockFile->ReadBytes(blockAddress, bytes, kBlockHeaderSize);
    if (error != noErr) Abort(error);
    *slotNumber = (a % BlockSize()) / std::uint32_t(slotSize) + perBlock * DecodeBlockHeader(bytes).value4;
  }
  // The next free address has to come out of the slot before its new owner overwrites that word.
  header->freeSlotHead = ReadWord(a + linkOffset);
  return noErr;
}

OSErr CStorMan::AllocSlotFor(const void*, std::uint32_t* address) { return AllocSlot(address); }

// Pushes the slot on the free list, so it is the next one AllocSlot gives. The link is written
// first because it needs the old head.
OSErr CStorMan::FreeSlot(std::uint32_t address) {
  WriteWord(address + linkOffset, header->freeSlotHead);
  if (freeFlagOffset != 0) WriteWord(address + freeFlagOffset, kInUseMark);
  header->freeSlotHead = address;
  return noErr;
}

// Pushes a block's slots on the free list in turn, so the last one pushed becomes the head; force
// includes those marked in use. None may be in the list beforehand, as a second push would link it
// into a loop.
void CStorMan::RethreadSlots(std::uint32_t blockNumber, bool force) {
  const std::int32_t perBlock = SlotsPerBlock();
  for (std::int32_t i = 0; i < perBlock; ++i) {
    const std::uint32_t a = GetSlotAddr(blockNumber, std::uint32_t(i));
    if (!force && ReadWord(a + linkOffset) == kInUseMark) continue;
    FreeSlot(a);
  }
}

// ---- CPackMan ----

CPackMan::~CPackMan() {
  if (slotMap) slotMap->Dispose();
  slotMap = nullptr;
}

void CPackMan::Dispose() { CStorMan::Dispose(); }

CObject* CPackMan::Clone() {
  auto* copy = new CPackMan(*this);
  // Each manager disposes of its own map in its destructor, so the copy needs a clone, not the
  // same pointer.
  copy->slotMap = slotMap ? static_cast<CSlotMap*>(slotMap->Clone()) : nullptr;
  return copy;
}

std::uint32_t& CPackMan::SlotCount() {
  // Every add asks it a few times: the header's type is looked at once for each header.
  if (header != fileHdrOf) {
    fileHdr = dynamic_cast<CFileHdr*>(header);
    fileHdrOf = header;
  }
  if (!fileHdr) BV_FAIL("packed table without a file header");
  return fileHdr->slotCount;
}

// extra is headroom for a map made here; an existing map is left as it is. A new map has every
// slot free, which is also how CountFreeSlots counts without a map.
void CPackMan::EnsureSlotMap(std::uint32_t extra) {
  if (slotMap) return;
  slotMap = new CSlotMap;
  slotMap->Init(SlotCount() + extra);
}

// Slot numbers at or above this bound count as damage. A 1600-byte file with 16-byte headers
// allows 100, or the header's count if larger. When the length can't be had the result is 0, which
// refuses every slot.
std::uint32_t CPackMan::SlotLimit(std::uint32_t fileLength) {
  // Each slot that was ever used took at least a record header in the file.
  std::uint32_t length = fileLength;
  if (length == 0 && blockFile->GetEOF(&length) != noErr) return 0;
  return std::min(kSlotNumberLimit, std::max(length / kPackedHeaderSize, SlotCount()));
}

// Packed records vary in length, so a slot number gives no address by arithmetic; the base's
// fixed-slot methods fail here.
std::uint32_t CPackMan::GetSlotAddr(std::uint32_t, std::uint32_t) { BV_FAIL("CPackMan::GetSlotAddr"); }

void CPackMan::RethreadSlots(std::uint32_t, bool) { BV_FAIL("CPackMan::RethreadSlots"); }

std::int32_t CPackMan::SlotsPerBlock() { BV_FAIL("CPackMan::SlotsPerBlock"); }

void CPackMan::CountFreeSlots() {
  const std::uint32_t slots = SlotCount();
  numFreeSlots = std::int32_t(slotMap ? slotMap->CountFreeBelow(slots) : slots);
}

// Reuses the highest free slot, or else raises the count by one, then ties the slot to a block
// with room. With 5 slots and none free, slot 5 is taken, the count becomes 6, and numFreeSlots
// goes to 1 and back to 0 in SetSlotState. The record's bytes are not yet taken off the block's
// free count.
OSErr CPackMan::AllocateSlot(std::uint32_t* blockAddress, std::uint32_t* slotNumber, std::uint16_t bytesNeeded) {
  StNewBlockMode mode(blockFile);
  EnsureSlotMap(kSlotMapGrowth);
  std::uint32_t& slots = SlotCount();
  std::int64_t s = -1;
  if (numFreeSlots > 0) s = slotMap->HighestFreeBelow(slots);
  if (s < 0 && numFreeSlots != 0) LogMessage("[ERROR] no free slots found but numFreeSlots nonzero");
  if (s < 0) {
    ++numFreeSlots;  // free until SetSlotState records it
    s = slots++;
  }
  const std::uint32_t address = FindBlockWithRoom(bytesNeeded);
  SetSlotState(std::uint32_t(s), address);
  *blockAddress = address;
  if (slotNumber) *slotNumber = std::uint32_t(s);
  return noErr;
}

void CPackMan::SetSlotState(std::uint32_t s, std::uint32_t blockAddress) {
  EnsureSlotMap(10);
  RecordSlotState(SlotCount(), s, blockAddress);
}

// Records the slot's block, 0 for free, and keeps slots and numFreeSlots in step. With 5 slots,
// slot 8 adds 4 (5 to 8), all free at first; filling 8 leaves 3 free. The slot map must exist,
// which both callers see to.
void CPackMan::RecordSlotState(std::uint32_t& slots, std::uint32_t s, std::uint32_t blockAddress) {
  if (s >= kSlotNumberLimit) BV_FAIL("slot number out of range");
  if (s >= slots) {
    const std::uint32_t added = s + 1 - slots;
    for (std::uint32_t i = 0; i < std::min(added, kLoggedGapSlots); ++i) LogMessage("[ERROR] used unallocated slot");
    if (added > kLoggedGapSlots) LogMessage("[ERROR] used unallocated slot (%u in all)", added);
    slots += added;
    numFreeSlots += std::int32_t(added);
  }
  while (slots >= slotMap->length) slotMap->SetLength(slotMap->length + kSlotMapGrowth);
  const std::uint32_t entry = slotMap->Exchange(s, blockAddress);
  if (blockAddress != 0 && entry == 0) --numFreeSlots;
  if (blockAddress == 0 && entry != 0) ++numFreeSlots;
}

// Takes a slot number, with or without kSlotValueBit, not an address as the base method does. The
// block's free bytes aren't raised here.
OSErr CPackMan::FreeSlot(std::uint32_t slotValue) {
  SetSlotState(slotValue & ~kSlotValueBit, 0);
  return noErr;
}

// For a size above 0 both searches give the highest-numbered block with room, and a new block is
// added when none has it. The held block is the last one indexed, so trying it first keeps that
// order.
std::uint32_t CPackMan::FindBlockWithRoom(std::uint16_t bytesNeeded) {
  const std::uint32_t blockSize = BlockSize();
  // Not even a new block would hold it: refuse before the file grows.
  if (bytesNeeded > blockSize - kPackedBlockOverhead) BV_FAIL("record too large for a packed block");
  if (gFastPaths.storage && bytesNeeded > 0) {
    if (heldBlock != 0 && freeMap[heldBlock] >= bytesNeeded) return heldBlock * blockSize;
    // The index may have an old figure for the held block until this writes the current one.
    ReleaseHeldBlock();
    const std::uint32_t k = roomIndex.LastWithAtLeast(bytesNeeded);
    if (k > 0) return k * blockSize;
  } else {
    for (std::size_t k = freeMap.size(); k-- > 1;) {
      if (freeMap[k] >= bytesNeeded) return std::uint32_t(k) * blockSize;
    }
  }
  if (blockKind.value4 + 1 == 0 && SlotCount() > 3) LogMessage("[ERROR] logical block number has been reset");
  const std::uint32_t block = AddBlock(kPackedDataBlockTag);
  SetFreeCountForBlock(block * blockSize, std::uint16_t(blockSize - kPackedBlockOverhead));
  return block * blockSize;
}

// Writes freeMap at once, but leaves the index behind while the block is held, which spares an
// index update for each record added to the last block. freeMap is therefore the one to read; the
// index catches up in ReleaseHeldBlock.
void CPackMan::SetFreeCountForBlock(std::uint32_t address, std::uint16_t freeBytes) {
  const std::uint32_t k = address / BlockSize();
  if (k >= freeMap.size()) freeMap.resize(std::size_t(k) + kFreeMapSlack, 0);
  freeMap[k] = freeBytes;
  if (gFastPaths.storage && k != 0 && k == heldBlock) return;
  // A later block is held in the held one's place; the index is exact for the rest.
  if (k >= lastIndexed) {
    ReleaseHeldBlock();
    lastIndexed = k;
  }
  roomIndex.Set(k, freeBytes);
  if (gFastPaths.storage && k != 0 && k == lastIndexed) heldBlock = k;
}

void CPackMan::ReleaseHeldBlock() {
  if (heldBlock == 0) return;
  roomIndex.Set(heldBlock, freeMap[heldBlock]);
  heldBlock = 0;
}

std::uint16_t CPackMan::GetFreeCountForBlock(std::uint32_t address) {
  if (freeMap.empty()) BV_FAIL("no freemap");
  const std::uint32_t k = address / BlockSize();
  if (k >= freeMap.size()) BV_FAIL("block not in freemap");
  return freeMap[k];
}

// Records each slot of a packed block as living there, notes the offsets and sets the block's free
// bytes. The walk ends at the first word that isn't a record's magic; a bad length or slot number
// marks the block as damaged.
void CPackMan::TakeInPackedBlock(const unsigned char* block, std::uint32_t address, std::uint64_t version,
                                 std::uint32_t fileLength) {
  const std::uint32_t blockSize = BlockSize();
  const std::uint32_t blockAddress = address - address % blockSize;
  const std::uint32_t slotLimit = SlotLimit(fileLength);
  // The walk of PackedBlockWalk in a tight loop: an open takes in every record of the
  // document here. Of each record header only the flags, the length and the slot are read;
  // the slots are recorded a batch at a time.
  constexpr std::uint32_t kBatch = 128;
  std::uint32_t slots[kBatch];
  std::uint32_t offsets[kBatch];
  // Every sound block ends its records by B - 2, where the end word goes.
  const std::uint32_t end = blockSize < kPackedBlockOverhead ? 0 : blockSize - kPackedEndWordSize;
  std::uint32_t at = kPackedBlockStart;
  enum class Stop { kBatchFull, kEnd, kDamage } stop = at > end ? Stop::kDamage : Stop::kBatchFull;
  while (stop == Stop::kBatchFull) {
    std::uint32_t n = 0;
    for (; n < kBatch; ++n) {
      if (!IsPackedMagic(ReadLittle16(block + at))) {
        stop = Stop::kEnd;
        break;
      }
      // A sound length is at least a header, a multiple of 4 and within the room left
      // (which a negative one, read unsigned, is not), so a record never passes the end.
      const std::uint32_t length = ReadLittle16(block + at + 2);
      if (length < kPackedHeaderSize || length % 4 != 0 || length > end - at) {
        stop = Stop::kDamage;
        break;
      }
      const std::uint32_t slot = ReadLittle32(block + at + 4);
      if (slot >= slotLimit) {
        stop = Stop::kDamage;
        break;
      }
      slots[n] = slot;
      offsets[n] = at;
      at += length;
    }
    // Runs for a part-filled batch too, so records before the end or the damage are taken in.
    if (n > 0) TakeInSlots(slots, offsets, n, blockAddress, version);
  }
  if (stop == Stop::kEnd) {
    // Two records of 16 and 24 bytes make 40, taken off the room an empty block has.
    const std::uint32_t used = at - kPackedBlockStart;
    SetFreeCountForBlock(blockAddress, std::uint16_t(blockSize - kPackedBlockOverhead - used));
    return;
  }
  char text[128];
  my_snprintf(text, sizeof text, "damaged packed record at offset %u of block %u", at, blockAddress / blockSize);
  ReportFileSystemCorruption(text);
  SetFreeCountForBlock(blockAddress, 0);  // debug mode goes on: add nothing to this block
}

void CPackMan::TakeInSlots(const std::uint32_t* slots, const std::uint32_t* offsets, std::uint32_t n,
                           std::uint32_t blockAddress, std::uint64_t version) {
  EnsureSlotMap(10);
  std::uint32_t& count = SlotCount();
  const std::uint32_t highest = *std::max_element(slots, slots + n);
  // The bulk path needs both tests: no slot may raise the count, and the map must already be as
  // long as RecordSlotState would make it.
  if (highest < count && count < slotMap->length) {
    // Inside the count and the map, as every slot of a sound document is: only entries
    // change.
    numFreeSlots -= slotMap->SetEntries(slots, n, blockAddress);
  } else {
    for (std::uint32_t i = 0; i < n; ++i) RecordSlotState(count, slots[i], blockAddress);
  }
  if (version == 0) return;
  // Every slot now lies inside the map; a slot met twice keeps its first offset.
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint64_t& entry = OffsetEntry(slots[i]);
    if (entry >> kOffsetBits != version) entry = version << kOffsetBits | offsets[i];
  }
}

// ---- The offset index ----

std::uint64_t& CPackMan::OffsetEntry(std::uint32_t slot) {
  // An entry holds the version above kOffsetBits and the offset below. Pages are made zeroed at
  // first use, and a fresh entry's version 0 is one that TakeInSlots and FindRecordOffset don't
  // note.
  const std::uint32_t page = slot / kOffsetsPerPage;
  if (page >= recordOffsets.size()) recordOffsets.resize(std::size_t(page) + 1);
  std::unique_ptr<std::uint64_t[]>& entries = recordOffsets[page];
  if (!entries) entries = std::make_unique<std::uint64_t[]>(kOffsetsPerPage);
  return entries[slot % kOffsetsPerPage];
}

void CPackMan::NoteRecordOffset(std::uint32_t slot, std::uint32_t offset, std::uint64_t version) {
  // Only slots the map can hold: a damaged header's slot number must not grow the index.
  if (!slotMap || slot >= slotMap->length) return;
  std::uint64_t& entry = OffsetEntry(slot);
  if (entry >> kOffsetBits == version) return;
  entry = version << kOffsetBits | offset;
}

void CPackMan::NoteRecordOffsets(const unsigned char* block, std::uint64_t version) {
  PackedBlockWalk walk(block, BlockSize());
  while (walk.Next() == PackedWalkStep::kRecord) NoteRecordOffset(walk.Slot(), walk.Offset(), version);
}

// Gives the version under which this content's offsets are filed, so they can outlive a refill.
// Content noted as 7 and filled again unchanged as 9 still gives 7; a stored-bytes change or a
// different check gives 9.
std::uint64_t CPackMan::NotedVersion(const unsigned char* block, std::uint32_t blockNumber, std::uint64_t version) {
  if (blockNumber >= blockContents.size()) blockContents.resize(std::size_t(blockNumber) + 1);
  BlockContent& content = blockContents[blockNumber];
  // Every change to a block's bytes, in a cache line or in the file, counts among the
  // stored-bytes changes; with none since, a fill reads back the content read before.
  const std::uint64_t changes = StoredBytesChanges();
  const std::uint32_t check = StoredBlockCheck(block);
  content.lastVersion = version;
  if (!gFastPaths.offsetsAcrossFills || content.noted == 0 || content.storedChanges != changes || content.check != check) {
    content.noted = version;
    content.storedChanges = changes;
    content.check = check;
  }
  return content.noted;
}

// Finds a slot's offset in the block, negative when absent, trying the cheapest source first: the
// entry for the given version, then the one for the version its content was noted under, then a
// walk. Through noted the caller learns which version was used last. Version 0 gets only the first
// try.
long CPackMan::FindRecordOffset(const unsigned char* block, std::uint32_t blockAddress, std::uint32_t slot,
                                std::uint64_t version, std::uint64_t* noted) {
  if (noted) *noted = version;
  long offset = RecordOffset(slot, version);
  if (offset >= 0 || version == 0) return offset;
  const std::uint32_t number = blockAddress / BlockSize();
  const std::uint64_t given = version;
  // A version read before is noted under what it was noted under then.
  const bool seen = number < blockContents.size() && blockContents[number].lastVersion == given;
  // Known content skips the check of its bytes; otherwise NotedVersion also makes
  // blockContents[number], which the code below indexes.
  version = seen ? blockContents[number].noted : NotedVersion(block, number, given);
  if (version != given) {
    if (noted) *noted = version;
    offset = RecordOffset(slot, version);
    if (offset >= 0) return offset;
  }
  if (gFastPaths.offsetsOnSecondRead) {
    BlockContent& content = blockContents[number];
    if (content.foundOnce != version) {
      // The first search of a content notes only the slot asked for; a later one falls through and
      // notes the whole block.
      content.foundOnce = version;
      PackedBlockWalk walk(block, BlockSize());
      while (walk.Next() == PackedWalkStep::kRecord) {
        if (walk.Slot() != slot) continue;
        NoteRecordOffset(slot, walk.Offset(), version);
        return long(walk.Offset());
      }
      return -1;
    }
  }
  NoteRecordOffsets(block, version);
  return RecordOffset(slot, version);
}
