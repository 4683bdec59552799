// CPageStore: index page slots kept together by index, over the file's one free list.
#include "storage/page_store.h"

#include "foundation/byte_order.h"
#include "storage/block_file.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

namespace {
constexpr std::uint32_t kFreeMark = 0xFFFFFFFF;
}  // namespace

CObject* CPageStore::Clone() {
  auto* copy = new CPageStore(*this);
  copy->mMirrored = false;
  copy->mFree.clear();
  copy->mFreeOutsideHomes = 0;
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
  const bool mirrored = mMirrored && mMirroredHead == header->freeSlotHead && !mFree.count(address);
  const std::uint32_t oldHead = header->freeSlotHead;
  CStorMan::FreeSlot(address);
  mMirrored = mirrored;
  if (!mirrored) return noErr;
  mFree[address] = FreeLinks{0, oldHead};
  if (oldHead != 0) mFree[oldHead].prev = address;
  if (!IsHome(address)) ++mFreeOutsideHomes;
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
  mMirrored = false;
  mFree.clear();
  mFreeOutsideHomes = 0;
  if (head != 0 && head == mUnwalkableHead) return false;
  std::uint32_t length = 0;
  if (blockFile->GetEOF(&length) != noErr) return false;
  // A list longer than the file has slots loops.
  const std::uint32_t blocks = length / BlockSize();
  const std::uint64_t limit = std::uint64_t(blocks) * std::uint32_t(SlotsPerBlock());
  std::uint32_t prev = 0;
  for (std::uint32_t at = head; at != 0; at = ReadWord(at + linkOffset)) {
    if (mFree.size() >= limit || !IsSlotAddress(at, blocks) || mFree.count(at)) {
      mFree.clear();
      mFreeOutsideHomes = 0;
      mUnwalkableHead = head;
      return false;
    }
    mFree[at] = FreeLinks{prev, 0};
    if (!IsHome(at)) ++mFreeOutsideHomes;
    if (prev != 0) mFree[prev].next = at;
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

bool CPageStore::IsHome(std::uint32_t slot) const { return mOwners.count(slot / BlockSize()) != 0; }

// The free slots of a block and (when asked) the lowest of them, 0 when it has none.
std::uint32_t CPageStore::FreeSlotsIn(std::uint32_t block, std::uint32_t* lowest) const {
  const std::uint32_t perBlock = (BlockSize() - kBlockHeaderSize) / std::uint32_t(slotSize);
  std::uint32_t count = 0;
  for (std::uint32_t k = perBlock; k-- > 0;) {
    const std::uint32_t slot = block * BlockSize() + kBlockHeaderSize + k * std::uint32_t(slotSize);
    if (!mFree.count(slot)) continue;
    ++count;
    if (lowest) *lowest = slot;
  }
  return count;
}

// The first free slot along the list whose block is no owner's home, 0 when there is none.
// Known to be none without a walk; otherwise the homes' few slots are all it passes over.
std::uint32_t CPageStore::FreeSlotOutsideHomes() const {
  if (mFreeOutsideHomes == 0) return 0;
  for (std::uint32_t at = header->freeSlotHead; at != 0; at = mFree.at(at).next) {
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
  if (gStorageFastPaths && blockFile->HasCache()) bytes = blockFile->GetCacheBufferPtr(block * BlockSize(), true);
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
    mFree[slot] = FreeLinks{k == 0 ? 0 : GetSlotAddr(block, k - 1), next};
  }
  if (oldHead != 0) mFree[oldHead].prev = GetSlotAddr(block, perBlock - 1);
  mFreeOutsideHomes += perBlock;
  header->freeSlotHead = GetSlotAddr(block, 0);
  mMirroredHead = header->freeSlotHead;
  return header->freeSlotHead;
}

// Unlinks a free slot from the list (in the file and in the copy).
void CPageStore::Take(std::uint32_t address) {
  const FreeLinks links = mFree.at(address);
  if (links.prev == 0) {
    header->freeSlotHead = links.next;
  } else {
    WriteWord(links.prev + linkOffset, links.next);
    mFree[links.prev].next = links.next;
  }
  if (links.next != 0) mFree[links.next].prev = links.prev;
  mFree.erase(address);
  if (!IsHome(address)) --mFreeOutsideHomes;
  mMirroredHead = header->freeSlotHead;
}

void CPageStore::SetHome(const void* owner, std::uint32_t block) {
  auto home = mHomes.find(owner);
  if (home != mHomes.end()) {
    if (home->second == block) return;
    mOwners.erase(home->second);
    mFreeOutsideHomes += FreeSlotsIn(home->second, nullptr);
  }
  auto holder = mOwners.find(block);
  if (holder != mOwners.end()) {
    mHomes.erase(holder->second);
  } else {
    mFreeOutsideHomes -= FreeSlotsIn(block, nullptr);
  }
  mHomes[owner] = block;
  mOwners[block] = owner;
}
