// Fuzz target of the uri-list reader (what another program drops on a window): any bytes
// give local absolute paths without NUL, never a read outside them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/window/drag_drop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  for (const std::string& path : FilesFromUriList(list))
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) std::abort();
  return 0;
}
