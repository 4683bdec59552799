// Reads arbitrary bytes as the text of a previewed page's link: every text is a URL, a
// command, a drill-down, malformed or nothing, and a command's code is at most four bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/preview_links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string coach = "tip";
  for (const std::string* given : {static_cast<const std::string*>(nullptr), &coach}) {
    const ReportLinkRoute route = RouteReportLink(text, given);
    if (route.command.code.size() > 4) std::abort();
    if (route.kind == ReportLinkRoute::kURL && !IsKnownLinkScheme(text)) std::abort();
  }
  return 0;
}
