// CPageStore: the slot manager of the 1020-byte index page slots (0xABC2 blocks) that every
// key index of a document shares. It keeps the file's free list as CStorMan does (one list
// of every free slot, linked through the slots, head in the superblock) but chooses which
// free slot a new page takes, so that the pages of one index lie together.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "storage/slot_manager.h"

// Each owner named by AllocSlotFor (an index's leaves, or its pages above them: CKey::Alloc)
// draws its new pages from a block of its own, its home block, while that block has free
// slots; then from a free slot in a block that is no owner's home (counted, so that none is
// sought when there is none); else from a new block put in front of the free list. A walk
// of one index so keeps few blocks in the block cache, where pages taken in turn by every index
// spread each index over most of the index blocks. An owner holds at most one home block,
// so no more than a block's slots less one per owner wait free for it. A new block's slots
// are threaded in its cache line, looked up once (word by word with BV_STORAGE_FAST_PATHS=0).
//
// Taking a slot from inside the list needs its predecessor: the store keeps a copy of the
// list's links in memory, made from the file's list when first needed and again whenever the
// list's head is not the one the copy ends in (the reindex empties the list behind the
// store's back). The copy lies by slot number (a block's slots in a row) with a word of each
// block's free slots beside it, so that a block's free slots are counted and its lowest found
// in a step. A list that cannot be walked (a loop, an address that names no slot) is served
// from its head, as CStorMan serves it. Single-threaded, as the file system.
class CPageStore : public CStorMan {
 public:
  CObject* Clone() override;

  OSErr AllocSlot(std::uint32_t* address, std::uint32_t* slotNumber = nullptr) override;
  OSErr FreeSlot(std::uint32_t address) override;
  OSErr AllocSlotFor(const void* owner, std::uint32_t* address) override;

 private:
  struct FreeLinks {
    std::uint32_t prev = 0;  // 0: the head
    std::uint32_t next = 0;  // 0: the last
  };

  bool MirrorList();
  bool IsSlotAddress(std::uint32_t address, std::uint32_t blocks) const;
  std::uint64_t SlotBit(std::uint32_t address) const;
  std::uint32_t SlotIndex(std::uint32_t address) const;
  bool IsFree(std::uint32_t address) const;
  FreeLinks& Links(std::uint32_t address) { return mLinks[SlotIndex(address)]; }
  void AddFree(std::uint32_t address, FreeLinks links);
  void ClearCopy();
  bool IsHome(std::uint32_t slot) const;
  std::uint32_t FreeSlotsIn(std::uint32_t block, std::uint32_t* lowest) const;
  std::uint32_t FreeSlotOutsideHomes() const;
  std::uint32_t AddBlockInFront();
  void Take(std::uint32_t address);
  void SetHome(const void* owner, std::uint32_t block);

  bool mMirrored = false;
  std::uint32_t mMirroredHead = 0;    // the head the copy of the list ends in
  std::uint32_t mUnwalkableHead = 0;  // a head whose list could not be walked (0: none)
  std::uint32_t mSlotsPerBlock = 0;   // set with the copy (at most 64: a word of free slots)
  std::vector<FreeLinks> mLinks;        // by slot number (block * slots a block + slot)
  std::vector<std::uint64_t> mFreeBits; // by block number: its slots on the list
  std::uint32_t mFreeCount = 0;         // slots on the copy of the list
  std::unordered_map<const void*, std::uint32_t> mHomes;  // owner: block number
  std::vector<const void*> mOwners;     // by block number: the owner whose home it is
  std::uint32_t mFreeOutsideHomes = 0;  // free slots of the list in no owner's home
};
