// Any text taken apart as a document link: no crash, and the cuts hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/document_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const DocumentURL url = ParseDocumentURL(text, [](const std::string&, const std::string&) { return "x"; });
  if (url.host.size() > 63 || url.path.size() > 255 || url.password.size() > 255) __builtin_trap();
  PercentDecode(text);
  return 0;
}
