// Parses fuzzer bytes as a reply and reads its values as callers and the sideband do.
#include <cstdint>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/types.h"
#include "server/server_operation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ServerOperation operation(5);
  operation.ReadPacketText(std::string(reinterpret_cast<const char*>(data), size));
  Str255 text;
  for (const char* name : {"#sb:changed_files", "#sb:message", "#a", "ok"}) {
    try {
      operation.GetResponseHexPStr(name, text, 255);
      operation.GetResponseHexString(name);
      operation.GetResponseLong(name);
      operation.GetResponseInt64(name);
    } catch (const Exception&) {
    }
  }
  return 0;
}
