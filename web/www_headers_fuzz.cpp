// Reply headers and key-and-value bodies come from the network: any bytes must parse
// without reading past them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/www_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WWWHeaders headers;
  headers.Parse(text);
  (void)headers.Status();
  ConfigFile config;
  config.Parse(text);
  return 0;
}
