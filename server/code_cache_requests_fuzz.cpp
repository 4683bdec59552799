// Decodes fuzzer bytes as the "cache" value of a code cache reply: base64 of a zlib stream,
// which either inflates within the limit or throws.
#include <cstdint>
#include <string_view>

#include "foundation/exceptions.h"
#include "server/code_cache_requests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const std::string text = DecodeCodeCacheReply(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.size() > kCodeCacheReplyLimit) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
