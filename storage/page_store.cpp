// CPageStore: index page slots kept together by index, over the file's one free list.
#include "storage/page_store.h"

#include <bit>

#include "foundation/byte_order.h"
#include "storage/block_file.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

namespace {
constexpr std::uint32_t kFreeMark = 0xFFFFFFFF;
}  // namespace

CObject* CPageStore::Clone() {
  auto* copy = new CPageStore(*this);
  copy->ClearCopy();
  copy->mHomes.clear();
  copy->mOwners.clear();
  return copy;
}

// A slot taken from the head without an owner: the list changes behind the copy.
OSErr CPageStore::AllocSlot(std::uint32_t* address, std::uint32_t* slotNumber) {
  mMirrored = false;
  return CStorMan::AllocSlot(address, slotNumber);
}

OSErr CPageStore::FreeSlot(std::uint32_t address) {
  // An address that names no slot of the file (a damaged page address) leaves the copy to be
  // made anew from the file's list, which then cannot be walked.
  std::uint32_t length = 0;
  const bool mirrored = mMirrored && mMirroredHead == header->freeSlotHead && blockFile->GetEOF(&length) == noErr &&
                        IsSlotAddress(address, length / BlockSize()) && !IsFree(address);
  const std::uint32_t oldHead = header->freeSlotHead;
  CStorMan::FreeSlot(address);
  mMirrored = mirrored;
  if (!mirrored) return noErr;
  AddFree(address, FreeLinks{0, oldHead});
  if (oldHead != 0) Links(oldHead).prev = address;
  mMirroredHead = address;
  return noErr;
}

OSErr CPageStore::AllocSlotFor(const void* owner, std::uint32_t* address) {
  StNewBlockMode mode(blockFile);  // as CStorMan::AllocSlot, also while the list is read
  if (!MirrorList()) return CStorMan::AllocSlot(address);
  std::uint32_t slot = 0;
  auto home = mHomes.find(owner);
  if (home != mHomes.end()) FreeSlotsIn(home->second, &slot);
  if (slot == 0) slot = FreeSlotOutsideHomes();
  if (slot == 0) slot = AddBlockInFront();
  SetHome(owner, slot / BlockSize());
  Take(slot);
  *address = slot;
  return noErr;
}

// Makes the copy of the free list current; false when the file's list cannot be walked.
bool CPageStore::MirrorList() {
  const std::uint32_t head = header->freeSlotHead;
  if (mMirrored && mMirroredHead == head) return true;
  ClearCopy();
  if (head != 0 && head == mUnwalkableHead) return false;
  std::uint32_t length = 0;
  if (blockFile->GetEOF(&length) != noErr) return false;
  // A list longer than the file has slots loops.
  const std::uint32_t blocks = length / BlockSize();
  mSlotsPerBlock = std::uint32_t(SlotsPerBlock());
  if (mSlotsPerBlock > 64) return false;  // no word holds a block's slots: served from the head
  const std::uint64_t limit = std::uint64_t(blocks) * mSlotsPerBlock;
  std::uint32_t prev = 0;
  for (std::uint32_t at = head; at != 0; at = ReadWord(at + linkOffset)) {
    if (mFreeCount >= limit || !IsSlotAddress(at, blocks) || IsFree(at)) {
      ClearCopy();
      mUnwalkableHead = head;
      return false;
    }
    AddFree(at, FreeLinks{prev, 0});
    if (prev != 0) Links(prev).next = at;
    prev = at;
  }
  mMirrored = true;
  mMirroredHead = head;
  mUnwalkableHead = 0;
  return true;
}

// The start of a slot inside one of the file's blocks.
bool CPageStore::IsSlotAddress(std::uint32_t address, std::uint32_t blocks) const {
  const std::uint32_t offset = address % BlockSize();
  if (offset < kBlockHeaderSize || (offset - kBlockHeaderSize) % std::uint32_t(slotSize) != 0) return false;
  return offset + std::uint32_t(slotSize) <= BlockSize() && address / BlockSize() < blocks;
}

// The slot number of a slot address (a slot of the file: IsSlotAddress).
std::uint32_t CPageStore::SlotIndex(std::uint32_t address) const {
  return address / BlockSize() * mSlotsPerBlock + (address % BlockSize() - kBlockHeaderSize) / std::uint32_t(slotSize);
}

// Whether a slot of the file (IsSlotAddress) is on the copy of the list.
bool CPageStore::IsFree(std::uint32_t address) const {
  const std::uint32_t block = address / BlockSize();
  return block < mFreeBits.size() && (mFreeBits[block] & SlotBit(address)) != 0;
}

// A slot's bit in its block's word of free slots.
std::uint64_t CPageStore::SlotBit(std::uint32_t address) const {
  return std::uint64_t(1) << ((address % BlockSize() - kBlockHeaderSize) / std::uint32_t(slotSize));
}

// Puts a slot of the file, not on it yet, on the copy of the list with its links.
void CPageStore::AddFree(std::uint32_t address, FreeLinks links) {
  const std::uint32_t block = address / BlockSize();
  if (block >= mFreeBits.size()) {
    mFreeBits.resize(std::size_t(block) + 1 + block / 4, 0);  // room for the blocks the file grows by
    mLinks.resize(mFreeBits.size() * mSlotsPerBlock);
  }
  mFreeBits[block] |= SlotBit(address);
  mLinks[SlotIndex(address)] = links;
  ++mFreeCount;
  if (!IsHome(address)) ++mFreeOutsideHomes;
}

void CPageStore::ClearCopy() {
  mMirrored = false;
  mLinks.clear();
  mFreeBits.clear();
  mFreeCount = 0;
  mFreeOutsideHomes = 0;
}

bool CPageStore::IsHome(std::uint32_t slot) const {
  const std::uint32_t block = slot / BlockSize();
  return block < mOwners.size() && mOwners[block] != nullptr;
}

// The free slots of a block and (when asked) the lowest of them, 0 when it has none.
std::uint32_t CPageStore::FreeSlotsIn(std::uint32_t block, std::uint32_t* lowest) const {
  const std::uint64_t bits = block < mFreeBits.size() ? mFreeBits[block] : 0;
  if (lowest && bits != 0)
    *lowest = block * BlockSize() + kBlockHeaderSize + std::uint32_t(std::countr_zero(bits)) * std::uint32_t(slotSize);
  return std::uint32_t(std::popcount(bits));
}

// The first free slot along the list whose block is no owner's home, 0 when there is none.
// Known to be none without a walk; otherwise the homes' few slots are all it passes over.
std::uint32_t CPageStore::FreeSlotOutsideHomes() const {
  if (mFreeOutsideHomes == 0) return 0;
  for (std::uint32_t at = header->freeSlotHead; at != 0; at = mLinks[SlotIndex(at)].next) {
    if (!IsHome(at)) return at;
  }
  return 0;
}

// Adds a block whose slots, in address order, go in front of the free list; gives its first
// slot.
std::uint32_t CPageStore::AddBlockInFront() {
  const std::uint32_t block = AddBlock(kFixedDataBlockTag);
  const std::uint32_t perBlock = std::uint32_t(SlotsPerBlock());
  const std::uint32_t oldHead = header->freeSlotHead;
  // The links and marks go into the block's cache line, looked up once; without the cache
  // or with BV_STORAGE_FAST_PATHS=0 word by word. The bytes are the same.
  unsigned char* bytes = nullptr;
  if (gFastPaths.storage && blockFile->HasCache()) bytes = blockFile->GetCacheBufferPtr(block * BlockSize(), true);
  for (std::uint32_t k = perBlock; k-- > 0;) {
    const std::uint32_t slot = GetSlotAddr(block, k);
    const std::uint32_t next = k + 1 < perBlock ? GetSlotAddr(block, k + 1) : oldHead;
    if (bytes) {
      WriteLittle32(bytes + slot % BlockSize() + linkOffset, next);
      if (freeFlagOffset != 0) WriteLittle32(bytes + slot % BlockSize() + freeFlagOffset, kFreeMark);
    } else {
      WriteWord(slot + linkOffset, next);
      if (freeFlagOffset != 0) WriteWord(slot + freeFlagOffset, kFreeMark);
    }
    AddFree(slot, FreeLinks{k == 0 ? 0 : GetSlotAddr(block, k - 1), next});
  }
  if (oldHead != 0) Links(oldHead).prev = GetSlotAddr(block, perBlock - 1);
  header->freeSlotHead = GetSlotAddr(block, 0);
  mMirroredHead = header->freeSlotHead;
  return header->freeSlotHead;
}

// Unlinks a free slot from the list (in the file and in the copy).
void CPageStore::Take(std::uint32_t address) {
  const FreeLinks links = Links(address);
  if (links.prev == 0) {
    header->freeSlotHead = links.next;
  } else {
    WriteWord(links.prev + linkOffset, links.next);
    Links(links.prev).next = links.next;
  }
  if (links.next != 0) Links(links.next).prev = links.prev;
  mFreeBits[address / BlockSize()] &= ~SlotBit(address);
  --mFreeCount;
  if (!IsHome(address)) --mFreeOutsideHomes;
  mMirroredHead = header->freeSlotHead;
}

void CPageStore::SetHome(const void* owner, std::uint32_t block) {
  auto home = mHomes.find(owner);
  if (home != mHomes.end()) {
    if (home->second == block) return;
    mOwners[home->second] = nullptr;
    mFreeOutsideHomes += FreeSlotsIn(home->second, nullptr);
  }
  if (block >= mOwners.size()) mOwners.resize(std::size_t(block) + 1 + block / 4, nullptr);
  if (mOwners[block] != nullptr) {
    mHomes.erase(mOwners[block]);
  } else {
    mFreeOutsideHomes -= FreeSlotsIn(block, nullptr);
  }
  mHomes[owner] = block;
  mOwners[block] = owner;
}
