// JSON texts come from scripts, files and web replies: whatever the bytes, reading either
// fails with a named error inside the text or gives a tree no deeper than the limit, and
// the tagged XML made of any text is the bare declaration (nothing readable) or well formed
// (expat, an independent parser, accepts it).
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/builtins/json_reader.h"
#include "script/builtins/json_xml_conversion.h"

namespace {

int Depth(const JsonNode& node) {
  int deepest = 0;
  for (const JsonMember& child : node.children) {
    const int depth = Depth(child.value);
    if (depth > deepest) deepest = depth;
  }
  return node.IsContainer() ? deepest + 1 : deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  JsonNode root;
  JsonReadError error;
  if (ReadJson(text, root, error)) {
    if (Depth(root) > kJsonMaxDepth) std::abort();
  } else if (error.offset > size) {
    std::abort();
  }
  const std::string xml = ConvertJSONToXML(text);
  if (xml == "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") return 0;
  XML_Parser parser = XML_ParserCreate(nullptr);
  const bool wellFormed = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!wellFormed) {
    std::fprintf(stderr, "malformed XML from %s\n", text.c_str());
    std::abort();
  }
  return 0;
}
