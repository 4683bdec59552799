// Any text read as a server's status document: no crash, at most one element kept.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/command_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CommandXML reader;
  reader.Parse(std::string(reinterpret_cast<const char*>(data), size));
  if (reader.Last()) reader.Last()->attributes.Lookup("num_connected_users");
  return 0;
}
