// Slot storage managers: every record and index page of a document lives in a slot. CStorMan
// hands out fixed-size slots laid back to back in blocks (index pages, and the records of
// older documents), with a free list threaded through the free slots; CPackMan gives packed
// records a slot number and chooses the packed block that holds each, through a slot map and
// a free map that live only in memory and are rebuilt as the block file takes blocks in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/failure.h"
#include "foundation/object.h"
#include "foundation/types.h"
#include "storage/block_header.h"
#include "storage/room_index.h"

class CBlockFile;
class CFileHdr;
class CHdr;

// A paged array of 32-bit entries, one per packed slot: the address of the block that holds
// the slot's record, 0 for a free slot. Pages of 1020 entries are added and never moved, so
// an entry keeps its place while the map grows. Keeps a count of non-zero entries per page so
// that the search for a free slot skips full pages.
class CSlotMap : public CObject {
 public:
  // A page is 500 bytes: most tables hold a few dozen records, and each one's map takes a
  // page or two at the open, not a 4 KiB page of the heap apiece.
  static constexpr std::uint32_t kEntriesPerPage = 124;

  // Empties the map and sets its length to n (entries zero).
  void Init(std::uint32_t n);
  // Sets the length to n, adding zero-filled pages as needed (pages are never freed here).
  void SetLength(std::uint32_t n);
  // Entry of slot s; s must lie inside the allocated pages (else a fatal failure). Inline:
  // every read of a packed record asks it.
  std::uint32_t Get(std::uint32_t s) const {
    if (s / kEntriesPerPage >= pages.size()) BV_FAIL("slot beyond the slot map");
    return pages[s / kEntriesPerPage]->entries[s % kEntriesPerPage];
  }
  // Get of a slot known inside the pages (below pageCount × kEntriesPerPage), unchecked.
  std::uint32_t GetInside(std::uint32_t s) const { return pages[s / kEntriesPerPage]->entries[s % kEntriesPerPage]; }
  // Slot s's entry is to be read soon: it is asked for in the processor's caches (nothing
  // for a slot beyond the pages). Only a hint; changes nothing. Always inline: a call the
  // compiler finds without effect would be dropped, hint and all.
  [[gnu::always_inline]] void AskFor(std::uint32_t s) const {
    if (s / kEntriesPerPage < pages.size()) __builtin_prefetch(&pages[s / kEntriesPerPage]->entries[s % kEntriesPerPage]);
  }
  void Set(std::uint32_t s, std::uint32_t value);
  // Set, giving the entry it replaced.
  std::uint32_t Exchange(std::uint32_t s, std::uint32_t value);
  // Sets the entries of n slots (each inside the pages) to value, as Set does one by one;
  // gives how many more entries are non-zero than before (negative when value is 0).
  std::int32_t SetEntries(const std::uint32_t* slots, std::uint32_t n, std::uint32_t value);
  // The highest slot below end whose entry is 0, or -1 when there is none.
  std::int64_t HighestFreeBelow(std::uint32_t end) const;
  // Number of 0 entries among slots 0 to end - 1.
  std::uint32_t CountFreeBelow(std::uint32_t end) const;
  // The first run of non-zero entries from slot `from` up to end - 1: its first slot and the
  // slot after its last (at most end); false when there is none. Full and empty pages are
  // known from their counts, without a look at their entries.
  bool NextLiveRun(std::uint32_t from, std::uint32_t end, std::uint32_t& first, std::uint32_t& after) const;
  // The live runs below end as NextLiveRun walks them from slot 0, with the live slots they
  // hold. Made at the first ask after an entry turned free or live (or the map was made
  // anew) and kept until the next such change: a table selected whole again and again is
  // walked once for each state of its records, not at each selection.
  struct LiveRun {
    std::uint32_t first = 0;
    std::uint32_t after = 0;
  };
  struct LiveRuns {
    std::vector<LiveRun> runs;
    std::uint32_t live = 0;
  };
  const LiveRuns& LiveRunsBelow(std::uint32_t end) const {
    if (runsLiveness != liveness || runsEnd != end) MakeLiveRuns(end);
    return runs;
  }

  void Dispose() override;
  CObject* Clone() override;

  std::uint32_t length = 0;     // entries in use
  std::uint32_t pageCount = 0;  // pages allocated

 private:
  struct Page {
    std::uint32_t entries[kEntriesPerPage] = {};
    std::uint32_t used = 0;  // entries that are not 0
  };
  // The page of slot s; a fatal failure beyond the pages.
  Page& PageOf(std::uint32_t s);
  void MakeLiveRuns(std::uint32_t end) const;
  std::vector<std::unique_ptr<Page>> pages;
  // Moves whenever an entry turns free or live and when pages are added or dropped; the
  // runs were made below runsEnd at runsLiveness (never equal to a fresh map's).
  std::uint64_t liveness = 0;
  mutable LiveRuns runs;
  mutable std::uint32_t runsEnd = 0;
  mutable std::uint64_t runsLiveness = ~std::uint64_t(0);
};

// newBlockMode on for the length of a slot allocation.
class StNewBlockMode {
 public:
  explicit StNewBlockMode(CBlockFile* file);
  ~StNewBlockMode();
  StNewBlockMode(const StNewBlockMode&) = delete;
  StNewBlockMode& operator=(const StNewBlockMode&) = delete;

 private:
  CBlockFile* mFile;
};

// Manages the fixed-size slots of one store (a table of an older document, tag 0xABC1, or
// the index pages of the file, tag 0xABC2). Holds no lock: used by the thread that owns the
// open document. The block file and the header are not owned.
class CStorMan : public CObject {
 public:
  CObject* Clone() override;

  // Stores the settings; the block kind (the header of every new block) is copied.
  virtual void Init(std::int16_t slotSize, std::int32_t linkOffset, CHdr* header, CBlockFile* blockFile,
                    const BlockHeader& blockKind);
  // Takes the head of the free list, adding and threading a new block when it is empty.
  // Gives the slot's byte address and, when asked, its slot number. Returns 0.
  virtual OSErr AllocSlot(std::uint32_t* address, std::uint32_t* slotNumber = nullptr);
  // A free slot for the use of owner (an index: its pages); the manager may keep an
  // owner's slots together (CPageStore). Here the head of the free list, as AllocSlot.
  virtual OSErr AllocSlotFor(const void* owner, std::uint32_t* address);
  // Pushes the slot at byte address onto the free list. Returns 0.
  virtual OSErr FreeSlot(std::uint32_t address);
  // Byte address of slot index i of block n.
  virtual std::uint32_t GetSlotAddr(std::uint32_t blockNumber, std::uint32_t slotIndex);
  // Puts the free slots of block n (all of them when force is set) on the free list.
  virtual void RethreadSlots(std::uint32_t blockNumber, bool force);
  // (B - 12) div slotSize.
  virtual std::int32_t SlotsPerBlock();
  // The free-slot recount: nothing for fixed slots.
  virtual void CountFreeSlots() {}
  // Whether a slot map exists: false for fixed slots.
  virtual bool HasSlotMap() { return false; }

  // Block size of the block file.
  std::uint32_t BlockSize() const;

  CBlockFile* blockFile = nullptr;
  std::int32_t linkOffset = 0;      // offset of the free-list link inside a slot
  std::int32_t freeFlagOffset = 0;  // where a freed slot gets 0xFFFFFFFF; 0 none
  CHdr* header = nullptr;           // the store's header (free-slot head)
  BlockHeader blockKind;            // tag, table number, blockCounter, check 0
  std::int16_t slotSize = 0;

 protected:
  // Adds a block tagged with blockKind (blockCounter incremented first; dataBlockCount of a
  // data store's header counted) and returns its block number. A failed allocation ends
  // the process through Abort.
  std::uint32_t AddBlock(std::uint16_t countedTag);
  std::uint32_t ReadWord(std::uint32_t address);
  void WriteWord(std::uint32_t address, std::uint32_t value);
};

// Manages the slots of one packed table (tag 0xABC6): a slot is a number; the slot map says
// which block holds each slot's record and the free map how many bytes each block has free.
// The bytes inside packed blocks are placed by the record file (packed_record.h). The
// header must be the table's CFileHdr.
// gFastPaths.offsetsOnSecondRead, on (the default; BV_OFFSETS_ON_SECOND_READ=0 notes them at the first): the offsets of a
// block's records are noted at the second record read from a version of its content.
// gFastPaths.offsetsAcrossFills, on (the default; BV_OFFSETS_ACROSS_FILLS=0 notes them anew at each fill): the offsets
// noted of a block's records hold for every later version of its content while no stored
// bytes changed (StoredBytesChanges) and the block's check is the same.
// gFastPaths.readAheadSlots, on (the default; BV_READ_AHEAD_SLOTS=0 reads each at the block's ask): a walk that asks
// for the blocks of the records a few entries ahead (gFastPaths.readAheadBlocks) first asks, twice as
// far ahead, for the memory of their slot map entries and offset-index entries
// (CPackMan::AskForSlot), and with each block asked for, for what the offset index learnt
// of it (AskForBlockContent), so that learning a block to ask for, and later finding the
// record in it, do not each wait for an entry that is in no processor cache. Only a hint:
// what is read, and from where, is the same either way.

class CPackMan : public CStorMan {
 public:
  // Bit 31 of a slot value, ignored where a slot is named.
  static constexpr std::uint32_t kSlotValueBit = 0x80000000;
  void Dispose() override;
  CObject* Clone() override;
  ~CPackMan() override;

  // Frees slot value (bit 31 ignored): SetSlotState(slot, 0). Returns 0.
  OSErr FreeSlot(std::uint32_t slotValue) override;
  // Fixed-slot addressing does not apply: fatal failures named after the operation.
  std::uint32_t GetSlotAddr(std::uint32_t blockNumber, std::uint32_t slotIndex) override;
  void RethreadSlots(std::uint32_t blockNumber, bool force) override;
  std::int32_t SlotsPerBlock() override;
  // numFreeSlots = the free slots below slotCount (all of them without a slot map).
  void CountFreeSlots() override;
  bool HasSlotMap() final { return slotMap != nullptr; }

  // Gives a new record a slot number (the highest free one, else a new one) and a block
  // with bytesNeeded free bytes. Returns 0.
  OSErr AllocateSlot(std::uint32_t* blockAddress, std::uint32_t* slotNumber, std::uint16_t bytesNeeded);
  // Records the block that holds slot's record (0 = free), raising slotCount when the slot
  // lies beyond it (logged as "[ERROR] used unallocated slot").
  void SetSlotState(std::uint32_t slot, std::uint32_t blockAddress);
  // The last block (in file order) with at least n bytes free, else a new block. A record
  // larger than a new block's B - 14 free bytes is a fatal failure (no block is added).
  // Found through the room index (a few steps); with BV_STORAGE_FAST_PATHS=0 by a walk
  // down the free map, which finds the same block. The table's last block, which records
  // are appended to, is held out of the index (storage fast path): its changing count goes
  // to the free map alone, and a record it has room for goes there without the index's
  // walk, as no later block of the table has any room; any other search puts its count
  // into the index first.
  std::uint32_t FindBlockWithRoom(std::uint16_t bytesNeeded);
  void SetFreeCountForBlock(std::uint32_t address, std::uint16_t freeBytes);
  // Fatal "no freemap" without a free map, "block not in freemap" beyond it.
  std::uint16_t GetFreeCountForBlock(std::uint32_t address);
  // The slot's record (bit 31 ignored) is to be read soon: its slot map entry and its entry
  // in the offset index are asked for in the processor's caches (GetBlockAddrForSlot and
  // RecordOffset then find them there). Only a hint; nothing without a slot map. Always
  // inline, as CSlotMap::AskFor.
  [[gnu::always_inline]] void AskForSlot(std::uint32_t slotValue) const {
    if (!slotMap) return;
    const std::uint32_t s = slotValue & ~kSlotValueBit;
    slotMap->AskFor(s);
    const std::uint32_t page = s / kOffsetsPerPage;
    if (page < recordOffsets.size() && recordOffsets[page]) __builtin_prefetch(&recordOffsets[page][s % kOffsetsPerPage]);
  }
  // A record of the block at blockAddress is to be read soon, the block perhaps read in
  // anew: what FindRecordOffset learnt of the block's content is asked for in the
  // processor's caches. Only a hint. Always inline, as CSlotMap::AskFor.
  [[gnu::always_inline]] void AskForBlockContent(std::uint32_t blockAddress) const {
    const std::uint32_t number = blockAddress / BlockSize();
    if (number < blockContents.size()) __builtin_prefetch(&blockContents[number]);
  }
  // Block address of the slot's record (bit 31 ignored); fatal "no slot map" without a map.
  std::uint32_t GetBlockAddrForSlot(std::uint32_t slotValue) {
    if (!slotMap) BV_FAIL("no slot map");
    const std::uint32_t s = slotValue & ~kSlotValueBit;
    if (s >= std::uint64_t(slotMap->pageCount) * CSlotMap::kEntriesPerPage) return 0;
    return slotMap->GetInside(s);
  }

  // Takes in a whole packed block of this table given to the block cache at address: every
  // record's slot is recorded in this block and the block's free bytes are noted. A damaged
  // record run is reported as file-system corruption; when that returns (debug mode) the
  // block keeps the slots read so far and is given 0 free bytes, so nothing is added to it.
  // With a non-zero version (the cache line's, CBlockFile::GetCachedBlock) the offsets of
  // the block's records are noted under it as well. fileLength: the block file's length
  // when the caller knows it (0: it is asked for).
  void TakeInPackedBlock(const unsigned char* block, std::uint32_t address, std::uint64_t version = 0,
                         std::uint32_t fileLength = 0);

  // The offset index: where each slot's record lies in its block, valid while the block's
  // content keeps the version it was noted under. NoteRecordOffsets walks one block (up to
  // the first damage) and notes the offset of each slot met first; RecordOffset gives
  // slot's offset noted under version, or -1 when none was.
  void NoteRecordOffsets(const unsigned char* block, std::uint64_t version);
  long RecordOffset(std::uint32_t slot, std::uint64_t version) const {
    const std::uint32_t page = slot / kOffsetsPerPage;
    if (version == 0 || page >= recordOffsets.size() || !recordOffsets[page]) return -1;
    const std::uint64_t entry = recordOffsets[page][slot % kOffsetsPerPage];
    return entry >> kOffsetBits == version ? long(entry & kOffsetMask) : -1;
  }
  // The offset of slot's record in the block at blockAddress whose content has version, -1
  // when the block does not hold it (or is damaged before it: the caller's walk says so).
  // The first record read from a content of a block walks the block only as far as that
  // record and notes its offset alone, as a block read at random is most often read for
  // one record; the second notes every record's offset (NoteRecordOffsets), as a run
  // through the block's records goes on to the rest. A block read in again with nothing
  // stored changed since (gFastPaths.offsetsAcrossFills) has the content it had: its offsets stay
  // noted under the version they were noted under, which noted receives when given (for
  // RecordOffset's later asks while the block keeps version).
  long FindRecordOffset(const unsigned char* block, std::uint32_t blockAddress, std::uint32_t slot,
                        std::uint64_t version, std::uint64_t* noted = nullptr);

  CSlotMap* slotMap = nullptr;  // owned; made on first use
  std::int32_t numFreeSlots = 0;
  std::vector<std::uint16_t> freeMap;  // free bytes by block number; empty = no free map
  CRoomIndex roomIndex;                // the free map's maxima, kept with every change of it
                                       // but the held block's

 private:
  // The held block: the largest block number the room index was given a count for, its
  // later counts in the free map alone (0: none held); and that largest number.
  std::uint32_t heldBlock = 0;
  std::uint32_t lastIndexed = 0;
  // Puts the held block's count into the room index; none is held afterwards.
  void ReleaseHeldBlock();

 private:
  // Notes slot's offset under version unless one is noted under it already (the first of
  // a slot met twice is the one a walk finds).
  void NoteRecordOffset(std::uint32_t slot, std::uint32_t offset, std::uint64_t version);

  // By slot: version << 16 | offset; 0 for none. In pages of kOffsetsPerPage slots, each
  // made when a slot of it is first noted: a run that reads the records of a few blocks
  // touches the memory of their slots only. A copy starts empty (what it would note is
  // noted again as it reads).
  static constexpr std::uint32_t kOffsetsPerPage = 512;
  // An entry of the offset index: the version in the high bits, the offset in the low ones.
  static constexpr int kOffsetBits = 16;
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t(1) << kOffsetBits) - 1;
  struct OffsetPages : std::vector<std::unique_ptr<std::uint64_t[]>> {
    OffsetPages() = default;
    OffsetPages(const OffsetPages&) : std::vector<std::unique_ptr<std::uint64_t[]>>() {}
    OffsetPages& operator=(const OffsetPages&) {
      clear();
      return *this;
    }
  };
  OffsetPages recordOffsets;
  // By block number, what FindRecordOffset learnt of the block's content: the last version
  // it was given, the version its offsets are noted under, the stored-bytes change count
  // and the block's check when that content was last read in, and the noted version from
  // which one record was found without noting the others.
  struct BlockContent {
    std::uint64_t lastVersion = 0;
    std::uint64_t noted = 0;
    std::uint64_t storedChanges = 0;
    std::uint64_t foundOnce = 0;
    std::uint32_t check = 0;
  };
  std::vector<BlockContent> blockContents;
  // The version the offsets of block (not last seen under version) are noted under:
  // version itself for content not seen before, an earlier one for a block read in again
  // unchanged.
  std::uint64_t NotedVersion(const unsigned char* block, std::uint32_t blockNumber, std::uint64_t version);
  // The entry of slot, its page made (zeros) when it has none.
  std::uint64_t& OffsetEntry(std::uint32_t slot);

  void EnsureSlotMap(std::uint32_t extra);
  // SetSlotState with the slot map made and slots the table's slot count.
  void RecordSlotState(std::uint32_t& slots, std::uint32_t s, std::uint32_t blockAddress);
  // Records n slots of the block at blockAddress read by the take-in (at offsets, noted in
  // the offset index under a non-zero version), in order, as SetSlotState and
  // NoteRecordOffset would one by one.
  void TakeInSlots(const std::uint32_t* slots, const std::uint32_t* offsets, std::uint32_t n,
                   std::uint32_t blockAddress, std::uint64_t version);
  // Slot numbers read from the file's blocks lie below this (the file holds no more);
  // fileLength 0: the block file is asked for its length.
  std::uint32_t SlotLimit(std::uint32_t fileLength = 0);
  std::uint32_t& SlotCount();
  // The header as a file header (null when it is not one), for the header it was found of.
  const CHdr* fileHdrOf = nullptr;
  CFileHdr* fileHdr = nullptr;
};
