// The update feed's reply comes from the network: any bytes must read without failing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/software_update.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UpdateReply reply;
  ReadUpdateReply(std::string(reinterpret_cast<const char*>(data), size), reply,
                  [](const std::string& condition) { return condition == "1"; });
  for (UpdateFile& file : reply.files) (void)CompareVersions(file.Attribute("version"), "9.2.3");
  return 0;
}
