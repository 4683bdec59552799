// Fuzz target of the form layout reader: any resource list is read or refused without
// reading outside its bytes; a layout that was read writes back into a list that reads
// again and writes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/form_layout_file.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"

namespace {

constexpr FourCharCode kInvoice = MakeFourCharCode("INVC");

std::string Written(FormLayout& layout) {
  StBlobList map;
  WriteFormLayoutMap(map.list, layout);
  Handle blob = map.list.WriteTo(kInvoice);
  if (!blob) std::abort();
  std::string bytes(*blob, GetHandleSize(blob));
  DisposeHandle(blob);
  return bytes;
}

bool ReadBytes(const std::string& bytes, FormLayout& layout) {
  StBlobList map;
  Handle blob = NewHandle(bytes.size());
  if (!bytes.empty()) std::memcpy(*blob, bytes.data(), bytes.size());
  const OSErr result = map.list.ReadFrom(blob);
  DisposeHandle(blob);
  std::string error;
  return result == noErr && ReadFormLayoutMap(map.list, kInvoice, layout, false, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FormLayout layout;
  if (!ReadBytes(std::string(reinterpret_cast<const char*>(data), size), layout)) {
    if (!layout.sections.empty()) std::abort();
    return 0;
  }
  const std::string first = Written(layout);
  FormLayout again;
  if (!ReadBytes(first, again)) std::abort();
  if (Written(again) != first) std::abort();
  return 0;
}
