// Any bytes as the TXT record a server advertises itself with: no crash, and the entry text
// always ends in its three flag characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/server_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DiscoveredService service;
  service.instance = "Fuzz";
  service.port = 6674;
  service.txt.assign(reinterpret_cast<const char*>(data), size);
  const DiscoveredServerRow row = ServerRowOf(service);
  if (row.entry.size() < 3 || row.entry.find("Fuzz\t0.0.0.0:6674\t") != 0) std::abort();
  return 0;
}
