/*
 * Allocates objects behind a prefix that starts with a release function and ends with a signed
 * size word just before the object. Allocation on the heap and placement in a maker's storage both
 * fill in the prefix. Deletion reads the release to choose where the storage goes, and byte
 * cloning reads the size word to know how much to copy.
 */
#include "foundation/object.h"

#include <cstring>
#include <limits>
#include <new>

#include "foundation/failure.h"
#include "foundation/object_storage.h"

namespace {

// The header is the last 4 bytes of a prefix that keeps the object at the alignment the
// standard allocator gives, so that its fields (the vtable pointer first) stay aligned.
// The prefix starts with the release of storage a maker provided (null: the heap's).
constexpr std::size_t kPrefixBytes = alignof(std::max_align_t);
// No live object has this header: the vtable pointer alone makes a CObject larger than one byte.
constexpr std::int32_t kReleasedHeader = -1;
// With 8-byte pointers and 16-byte alignment, the release takes bytes 0 to 7 and the header bytes
// 12 to 15.
static_assert(kPrefixBytes >= sizeof(ObjectStorageRelease) + sizeof(std::int32_t));

unsigned char* PrefixAddress(const void* object) {
  return static_cast<unsigned char*>(const_cast<void*>(object)) - kPrefixBytes;
}

ObjectStorageRelease ReadRelease(const void* object) {
  ObjectStorageRelease release;
  std::memcpy(&release, PrefixAddress(object), sizeof release);
  return release;
}

void WriteRelease(void* object, ObjectStorageRelease release) {
  std::memcpy(PrefixAddress(object), &release, sizeof release);
}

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
  // The negated size must fit the 32-bit header.
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
  auto* allocation = static_cast<unsigned char*>(::operator new(size + kPrefixBytes));
  void* object = allocation + kPrefixBytes;
  // The null release is what later sends operator delete to the heap.
  WriteRelease(object, nullptr);
  WriteHeader(object, -static_cast<std::int32_t>(size));
  std::memset(object, 0, size);
  return object;
}

void CObject::operator delete(void* object) {
  if (!object || ReadHeader(object) == kReleasedHeader) return;
  // Marked before the storage is handed over, as it belongs to the maker or the heap afterwards.
  WriteHeader(object, kReleasedHeader);
  if (ObjectStorageRelease release = ReadRelease(object)) {
    release(PrefixAddress(object));
    return;
  }
  ::operator delete(PrefixAddress(object));
}

std::size_t ObjectStorageBytes(std::size_t size) { return kPrefixBytes + size; }

void* PlaceObjectStorage(void* storage, std::size_t size, ObjectStorageRelease release, bool zeroFill) {
  // Refused before anything is written, so the maker's storage is unchanged.
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
  void* object = static_cast<unsigned char*>(storage) + kPrefixBytes;
  WriteRelease(object, release);
  WriteHeader(object, -static_cast<std::int32_t>(size));
  if (zeroFill) std::memset(object, 0, size);
  return object;
}

// The destructor is virtual, so the one of the object's real class runs before operator delete
// gets the storage.
void CObject::Dispose() { delete this; }

CObject* CObject::Clone() { BV_FAIL("class without a Clone of its own"); }

CObject* CObject::CloneBytes() const {
  std::int32_t header = ReadHeader(this);
  if (header >= 0 || header == kReleasedHeader) BV_FAIL("not dynamically allocated");
  // Widened before negating, since the lowest 32-bit value has no positive counterpart: -40 gives
  // 40.
  auto size = static_cast<std::size_t>(-static_cast<std::int64_t>(header));
  // This is CObject's own operator new, so the copy of a placed object still lives on the heap
  // with a null release. The memcpy starts at the object, not at its prefix, and leaves that new
  // prefix intact.
  void* copy = operator new(size);
  std::memcpy(copy, static_cast<const void*>(this), size);
  return static_cast<CObject*>(copy);
}

CObject::~CObject() = default;

std::int32_t CObject::HeaderOf(const CObject* object) { return ReadHeader(object); }
