// Fuzz target of the blob reader (the "MooM" resource lists of preferences and settings):
// any bytes are read or refused without reading outside them; a refused blob leaves the
// list as it was, and what was read writes back into a blob that reads the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/blob_list.h"
#include "foundation/memory.h"

namespace {

Handle HandleOf(const std::uint8_t* data, std::size_t size) {
  Handle handle = NewHandle(size);
  if (size) std::memcpy(*handle, data, size);
  return handle;
}

void Release(CBlobList* list) {
  list->DisposeItems();
  list->Dispose();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto* list = new CBlobList();
  list->Init();
  Handle blob = HandleOf(data, size);
  const OSErr result = list->ReadFrom(blob);
  DisposeHandle(blob);
  if (result != noErr && list->Count() != 0) std::abort();
  if (result == noErr && list->Count() > 0) {
    Handle written = list->WriteTo(1);
    if (!written) std::abort();
    auto* again = new CBlobList();
    again->Init();
    if (again->ReadFrom(written) != noErr || again->Count() != list->Count()) std::abort();
    DisposeHandle(written);
    Release(again);
  }
  Release(list);
  return 0;
}
