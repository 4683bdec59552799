// Fuzz target of the base64 and hexadecimal codecs: decoding any text stays within its
// buffer, and encoding then decoding gives the bytes back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Base64DecodeString(input.data(), input.size());
  std::string small(3, '\0');
  Base64DecodeBytes(input.c_str(), small.data(), small.size());
  HexToString(input.c_str());

  if (Base64DecodeString(Base64EncodeString(input).c_str(), 4 * ((size + 2) / 3)) != input) std::abort();
  const std::string hex = HexEncodeBytes(data, size);
  if (HexToString(hex.c_str()) != input) std::abort();
  return 0;
}
