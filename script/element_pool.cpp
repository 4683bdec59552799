#include "script/element_pool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/object_storage.h"
#include "script/dense_key_index.h"
#include "script/identifier.h"

// Under AddressSanitizer a free slot is poisoned, so that a use of a released element is
// caught as a use of freed heap memory would be.
#if defined(__SANITIZE_ADDRESS__)
#define BV_ELEMENT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BV_ELEMENT_POOL_ASAN 1
#endif
#endif

#if defined(BV_ELEMENT_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define BV_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define BV_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define BV_POISON(address, bytes) ((void)(address), (void)(bytes))
#define BV_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

// Blocks are aligned to their size, so a slot finds its block by its address.
constexpr std::size_t kBlockBytes = 64 * 1024;

struct Block {
  Block* previous;    // in the list of blocks with room
  Block* next;
  void* released;     // released slots, linked through their first word
  std::int32_t live;  // slots holding an element
  std::int32_t used;  // slots handed out at least once, from the start
  bool listed;        // in the list of blocks with room
};

const std::size_t kSlotBytes = RoundUp(ObjectStorageBytes(sizeof(CVariable)));
constexpr std::size_t kFirstSlot = RoundUp(sizeof(Block));
const std::int32_t kSlotsPerBlock = std::int32_t((kBlockBytes - kFirstSlot) / kSlotBytes);

Block* gWithRoom = nullptr;  // blocks with a released or never used slot

void Link(Block* block) {
  block->previous = nullptr;
  block->next = gWithRoom;
  if (gWithRoom) gWithRoom->previous = block;
  gWithRoom = block;
  block->listed = true;
}

void Unlink(Block* block) {
  if (block->previous) block->previous->next = block->next;
  else gWithRoom = block->next;
  if (block->next) block->next->previous = block->previous;
  block->listed = false;
}

Block* NewBlock() {
  void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
  if (!memory) throw std::bad_alloc();
  auto* block = ::new (memory) Block{};
  BV_POISON(static_cast<unsigned char*>(memory) + kFirstSlot, kBlockBytes - kFirstSlot);
  return block;
}

void ReleaseSlot(void* slot) {
  auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kBlockBytes - 1));
  *static_cast<void**>(slot) = block->released;
  block->released = slot;
  BV_POISON(static_cast<unsigned char*>(slot) + sizeof(void*), kSlotBytes - sizeof(void*));
  --block->live;
  if (!block->listed) Link(block);
  if (block->live == 0 && (block->previous || block->next)) {
    Unlink(block);
    block->~Block();
    std::free(block);
  }
}

void* TakeSlot() {
  if (!gWithRoom) Link(NewBlock());
  Block* block = gWithRoom;
  void* slot;
  if (block->released) {
    slot = block->released;
    block->released = *static_cast<void**>(slot);
  } else {
    slot = reinterpret_cast<unsigned char*>(block) + kFirstSlot + std::size_t(block->used) * kSlotBytes;
    ++block->used;
  }
  BV_UNPOISON(slot, kSlotBytes);
  ++block->live;
  if (!block->released && block->used == kSlotsPerBlock) Unlink(block);
  return slot;
}

}  // namespace

namespace {

// Every field of a CVariable has its initialiser: the slot is not zero-filled first.
CVariable* PlaceElement() {
  return ::new (PlaceObjectStorage(TakeSlot(), sizeof(CVariable), ReleaseSlot, false)) CVariable(CVariable::kPlain);
}

}  // namespace

CVariable* NewElement(ConstStr255Param keyText, std::int32_t keyKind) {
  CVariable* element = PlaceElement();
  element->SetName(keyText);
  element->mKeyKind = keyKind;
  return element;
}

CVariable* NewNumberElement(std::int32_t key) {
  CVariable* element = PlaceElement();
  CDenseKeyIndex::WriteKeyText(key, element->mName);
  element->mBound = true;  // as SetName marks it
  element->mKeyKind = kValueNumber;
  element->mValue.kind = kValueNumber;
  return element;
}

void DisposeElement(CObject* element) {
  // An array's items are its elements, identifiers all.
  if (IsPlainVariable(*static_cast<CIdentifier*>(element))) {
    const std::int32_t kind = static_cast<CVariable*>(element)->mValue.kind;
    if (kind == kValueNumber || kind == kValueDate || kind == kValueEmpty) {
      CObject::operator delete(element);  // its storage back to the pool or the heap
      return;
    }
  }
  element->Dispose();
}
