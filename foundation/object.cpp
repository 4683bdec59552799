#include "foundation/object.h"

#include <cstring>
#include <limits>
#include <new>

#include "foundation/failure.h"

namespace {

// The header is the last 4 bytes of a prefix that keeps the object at the alignment the
// standard allocator gives, so that its fields (the vtable pointer first) stay aligned.
constexpr std::size_t kPrefixBytes = alignof(std::max_align_t);
constexpr std::int32_t kReleasedHeader = -1;

unsigned char* HeaderAddress(const void* object) {
  return static_cast<unsigned char*>(const_cast<void*>(object)) - sizeof(std::int32_t);
}

std::int32_t ReadHeader(const void* object) {
  std::int32_t header;
  std::memcpy(&header, HeaderAddress(object), sizeof header);
  return header;
}

void WriteHeader(void* object, std::int32_t header) { std::memcpy(HeaderAddress(object), &header, sizeof header); }

}  // namespace

void* CObject::operator new(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
  auto* allocation = static_cast<unsigned char*>(::operator new(size + kPrefixBytes));
  void* object = allocation + kPrefixBytes;
  WriteHeader(object, -static_cast<std::int32_t>(size));
  std::memset(object, 0, size);
  return object;
}

void CObject::operator delete(void* object) {
  if (!object || ReadHeader(object) == kReleasedHeader) return;
  WriteHeader(object, kReleasedHeader);
  ::operator delete(static_cast<unsigned char*>(object) - kPrefixBytes);
}

void CObject::Dispose() { delete this; }

CObject* CObject::Clone() { BV_FAIL("class without a Clone of its own"); }

CObject* CObject::CloneBytes() const {
  std::int32_t header = ReadHeader(this);
  if (header >= 0 || header == kReleasedHeader) BV_FAIL("not dynamically allocated");
  auto size = static_cast<std::size_t>(-static_cast<std::int64_t>(header));
  void* copy = operator new(size);
  std::memcpy(copy, static_cast<const void*>(this), size);
  return static_cast<CObject*>(copy);
}

CObject::~CObject() = default;

std::int32_t CObject::HeaderOf(const CObject* object) { return ReadHeader(object); }
