// Fuzz target of the in-use marker's readers: any bytes as Dropbox's "info.json" and as a
// marker beside a document read without failing, and a refused open names a holder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "documents/in_use_marker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/in-use-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string info = folder + "/info.json";
  std::ofstream(info, std::ios::binary | std::ios::trunc) << bytes;
  (void)DropboxInfo::Read(info);

  DropboxInfo here;
  here.host = 1;
  here.path = folder;
  const std::string document = folder + "/Books.brantovale";
  std::ofstream(InUseMarkerPath(document), std::ios::binary | std::ios::trunc) << bytes;
  std::string holder;
  if (!CheckDocumentInUse(here, document, holder) && holder.empty()) std::abort();
  return 0;
}
