// XML texts come from scripts, files and web replies: whatever the bytes, the conversion
// ends without a crash and what it gives is empty or JSON that an independent reader
// (nlohmann-json's own parser, without our depth limit) accepts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "script/builtins/json_xml_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  const std::string json = ConvertXMLToJSON(xml, nullptr);
  if (!json.empty() && !nlohmann::json::accept(json)) {
    std::fprintf(stderr, "not JSON: %s\n", json.c_str());
    std::abort();
  }
  return 0;
}
