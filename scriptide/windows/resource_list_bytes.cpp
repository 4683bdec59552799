/*
 * Carries resource lists and single resources between handles and byte strings. Handles made here
 * on the way are scratch copies, disposed before the function returns, so callers deal with
 * strings only; HandleFromBytes is the exception and leaves its handle to the caller.
 */
#include "scriptide/windows/resource_list_bytes.h"

#include "foundation/byte_order.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/resource.h"

namespace {

constexpr FourCharCode kMagic = MakeFourCharCode("MooM");
constexpr FourCharCode kMagicOld = MakeFourCharCode("InnI");

}  // namespace

Handle HandleFromBytes(const std::string& bytes) {
  Handle handle = nullptr;
  // A failed allocation goes to FatalOSError, not back to the caller as an error code.
  if (PtrToHand(bytes.data(), &handle, std::int32_t(bytes.size())) != noErr) FatalOSError(MemError());
  return handle;
}

std::string BytesOfHandle(Handle handle) {
  if (!handle || !*handle) return {};
  return std::string(reinterpret_cast<const char*>(*handle), GetHandleSize(handle));
}

OSErr ReadResourceListBytes(const std::string& bytes, CBlobList& list) {
  // The length is checked first, as the type word is read straight from the bytes.
  if (bytes.size() < 16) return kNotAResourceList;
  const FourCharCode magic = ReadBig32(reinterpret_cast<const unsigned char*>(bytes.data()));
  if (magic != kMagic && magic != kMagicOld) return kNotAResourceList;
  Handle handle = HandleFromBytes(bytes);
  const OSErr error = list.ReadFrom(handle);
  DisposeHandle(handle);
  return error;
}

std::string ResourceListBytes(CBlobList& list, FourCharCode type) {
  Handle handle = list.WriteTo(type);
  std::string bytes = BytesOfHandle(handle);
  DisposeHandle(handle);
  return bytes;
}

std::string ResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id) {
  CResource* resource = list.FindResource(type, id);
  // A missing resource and an empty one both give ""; ReadFormDefinition asks FindResource first
  // to tell them apart.
  return resource ? BytesOfHandle(resource->data) : std::string();
}

void PutResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id, const std::string& bytes) {
  AddResourceBytes(&list, bytes.data(), std::int32_t(bytes.size()), type, id);
}
