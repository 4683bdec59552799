// Fuzz target of the general-data reader: any application data area (header and areas)
// either decodes within the stored part or is refused leaving the globals as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documents/general_data.h"
#include "documents/global.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CGlobal* globals = new CGlobal;
  std::memset(globals->Stored(), 0x5A, kGlobalStoredSize);
  // An exact-size copy, so that any read past the input is seen by the sanitizers.
  std::vector<unsigned char> area(data, data + size);
  if (DecodeGeneralDataArea(area.data(), area.size(), *globals) == noErr) return 0;
  for (std::size_t i = 0; i < kGlobalStoredSize; ++i)
    if (globals->Stored()[i] != 0x5A) std::abort();
  return 0;
}
