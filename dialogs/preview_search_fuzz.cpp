// Searches arbitrary bytes as the pages of a preview: a damaged page must end its search
// quietly, and every hit must name a page and a text element that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/preview_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  for (const char* pattern : {"a", "Invoice", "x y"}) {
    CSearchContext search;
    search.FindAll(pattern, 2, [&](std::int32_t) { return page; });
    for (const SearchHit& hit : search.Hits())
      if (hit.page < 1 || hit.page > 2 || hit.element < 0) std::abort();
    search.Step(true);
    if (!search.Hits().empty() && search.Current() >= search.Hits().size()) std::abort();
  }
  return 0;
}
