// Fuzz target of the designer's item clip reader: any bytes are read or refused without
// reading outside them, a refused clip adds nothing, and the items of a clip that was read
// make a clip that reads again into the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formdesign/designer_items.h"
#include "formdesign/item_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fonts{"Arial"};
  FormItemList items;
  std::string error;
  if (!ReadItemClip(std::string(reinterpret_cast<const char*>(data), size), fonts, items, error)) {
    if (!items.empty()) std::abort();
    return 0;
  }
  const std::string first = MakeItemClip(ItemPointers(items), fonts);
  if (first.empty()) return 0;  // an item too large for a resource list
  FormItemList again;
  if (!ReadItemClip(first, fonts, again, error) || again.size() != items.size()) std::abort();
  if (MakeItemClip(ItemPointers(again), fonts) != first) std::abort();
  return 0;
}
