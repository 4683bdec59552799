#include "foundation/memory.h"

#include "foundation/process_state.h"
#include "foundation/pstring.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/failure.h"
#include "foundation/log.h"

namespace {

// Process-wide like the classic toolbox's; atomic so that threads may race on it safely.
std::atomic<OSErr> sMemError{noErr};
const ProcessStateReset kResetMemError([] { sMemError.store(noErr, std::memory_order_relaxed); });

void SetMemError(OSErr err) { sMemError.store(err, std::memory_order_relaxed); }

unsigned char* BlockStart(Ptr p) { return reinterpret_cast<unsigned char*>(p) - kBlockSizeWordBytes; }

void WriteSizeWord(unsigned char* block, std::uint64_t size) { std::memcpy(block, &size, sizeof size); }

Ptr DataOf(unsigned char* block) { return reinterpret_cast<Ptr>(block + kBlockSizeWordBytes); }

// The master pointer lives in the 8 data bytes of the master-pointer block.
Ptr& MasterPointer(Handle h) { return *h; }

Handle NewHandleOf(std::uint64_t size, bool clear) {
  Ptr master = NewPtr(sizeof(Ptr));
  if (!master) return nullptr;
  Handle h = reinterpret_cast<Handle>(master);
  MasterPointer(h) = clear ? NewPtrClear(size) : NewPtr(size);
  if (MasterPointer(h)) SetMemError(noErr);
  return h;
}

// A new handle holding a copy of size bytes from source; null with MemError -108 when the
// heap refuses (nothing is left allocated then).
Handle CopyToNewHandle(const void* source, std::uint64_t size) {
  Handle h = NewHandleOf(size, false);
  if (!h) return nullptr;
  if (!MasterPointer(h)) {
    DisposeHandle(h);
    SetMemError(memFullErr);
    return nullptr;
  }
  if (size != 0) std::memcpy(MasterPointer(h), source, size);
  SetMemError(noErr);
  return h;
}

// A block of size bytes after its size word; calloc's when cleared, which leaves memory the
// system gives fresh (already zeros) untouched.
Ptr NewPtrOf(std::uint64_t size, bool clear) {
  if (size > kMaxPtrRequest) BV_FAIL("bad mem request");
  void* memory = clear ? std::calloc(1, size + kBlockSizeWordBytes) : std::malloc(size + kBlockSizeWordBytes);
  auto* block = static_cast<unsigned char*>(memory);
  if (!block) {
    SetMemError(memFullErr);
    return nullptr;
  }
  WriteSizeWord(block, size);
  SetMemError(noErr);
  return DataOf(block);
}

}  // namespace

Ptr NewPtr(std::uint64_t size) { return NewPtrOf(size, false); }

Ptr NewPtrClear(std::uint64_t size) { return NewPtrOf(size, true); }

void DisposePtr(Ptr p) {
  if (!p || ReadSizeWord(p) == kFreedBlockMark) return;
  SetMemError(noErr);
  unsigned char* block = BlockStart(p);
  WriteSizeWord(block, kFreedBlockMark);
  std::free(block);
}

Handle NewHandle(std::uint64_t size) { return NewHandleOf(size, false); }

Handle NewHandleClear(std::uint64_t size) { return NewHandleOf(size, true); }

void DisposeHandle(Handle h) {
  if (!h) return;
  DisposePtr(MasterPointer(h));
  DisposePtr(reinterpret_cast<Ptr>(h));
  SetMemError(noErr);
}

void SetHandleSize(Handle h, std::uint64_t size) {
  if (!h) BV_FAIL("null handle");
  if (size > kHandleSizeWarning) LogMessage("[ERROR] bad size %lld", static_cast<long long>(size));  // the engine's %ld is 32-bit
  Ptr data = MasterPointer(h);
  if (!data) {
    MasterPointer(h) = NewPtr(size);
    return;
  }
  if (size == ReadSizeWord(data)) return;
#if !defined(__SANITIZE_ADDRESS__)
  // A size the block has room for, and not far less than that room, keeps the block: a
  // kept text handle taken for a text of about its size is resized without reallocating.
  // (Under AddressSanitizer every block is its exact size, so overruns are found.)
  const std::size_t room = malloc_usable_size(BlockStart(data));
  if (size <= room - kBlockSizeWordBytes && room <= 2 * (size + kBlockSizeWordBytes) + 64) {
    WriteSizeWord(BlockStart(data), size);
    return;
  }
#endif
  void* grown = nullptr;
  if (size <= std::numeric_limits<std::uint64_t>::max() - kBlockSizeWordBytes) {
    grown = std::realloc(BlockStart(data), size + kBlockSizeWordBytes);
  }
  if (!grown) {
    DisposePtr(data);
    MasterPointer(h) = nullptr;
    SetMemError(memFullErr);
    return;
  }
  auto* block = static_cast<unsigned char*>(grown);
  WriteSizeWord(block, size);
  MasterPointer(h) = DataOf(block);
}

OSErr HandToHand(Handle* h) {
  if (!*h) return noErr;
  Handle copy = CopyToNewHandle(MasterPointer(*h), GetHandleSize(*h));
  if (!copy) return memFullErr;
  *h = copy;
  return noErr;
}

OSErr PtrToHand(const void* src, Handle* h, std::int32_t size) {
  if (size < 0) BV_FAIL("bad mem request");
  SetMemError(noErr);
  *h = CopyToNewHandle(src, static_cast<std::uint64_t>(size));
  return *h ? noErr : memFullErr;
}

OSErr MemError() { return sMemError.load(std::memory_order_relaxed); }

const char16_t* ResTypeToText(FourCharCode code) {
  // Per thread, so that a caller's text is not overwritten by another thread's call.
  thread_local char16_t text[5];
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char16_t>((code >> (24 - 8 * i)) & 0xFF);
  text[4] = 0;
  if (text[3] == u'#') text[3] = u'x';
  if (text[3] == u' ') text[3] = u'_';
  return text;
}

void ReleaseResource(HRSRC resource) {
  if (!resource || reinterpret_cast<std::uintptr_t>(resource) == std::numeric_limits<std::uintptr_t>::max()) {
    BV_FAIL("release bad res handle");
  }
  FreeResource(resource);
}

HRSRC FindCOATResource(ConstStr255Param name) {
  std::string resourceName = PStrToString(name);
  for (char& c : resourceName) {
    if (c == '-') c = '0';
    if (c == ' ') c = '_';
  }
  // Type codes are bytes; the registry keys them by their UTF-8 text.
  std::string type;
  for (const char16_t* c = ResTypeToText(MakeFourCharCode("COAT")); *c; ++c) {
    if (*c < 0x80) {
      type += static_cast<char>(*c);
    } else {
      type += static_cast<char>(0xC0 | (*c >> 6));
      type += static_cast<char>(0x80 | (*c & 0x3F));
    }
  }
  return FindEmbeddedResource(type, resourceName);
}
