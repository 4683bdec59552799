// Indexes arbitrary bytes as a spool file and reads back every page it found: a damaged
// file must be refused or read within its bounds, never crash or read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "output/spool_file.h"
#include "output/spool_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Owned<CSpoolFile> file = MakeSpoolFileSpec(nullptr);
  if (!file) return 0;
  file->WriteSome(data, std::uint32_t(size));
  if (file->IndexSpoolPages() == noErr) {
    for (std::int32_t page = 1; page <= file->PageCount() && page <= 64; ++page) {
      std::string jobs;
      std::string error;
      PlaySpoolDocument(file->ReadPage(page), SpoolPlayback{nullptr, 0, nullptr, &jobs}, &error);
    }
  }
  file->Delete();
  return 0;
}
