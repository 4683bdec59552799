// Fuzz target: the texts a Navigator panel brings (its name, its file's text, the company
// name) never crash their readers; identifiers hold only letters, digits and "_" within 31
// bytes, safe names none of the forbidden characters, and only http, https or file
// addresses inside the panel folder are let through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "enquiry/analysiswin/navigator_panels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string identifier = NavigatorPanelIdentifier(text);
  if (identifier.size() > 31) std::abort();
  for (const char c : identifier)
    if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) std::abort();
  const std::string safe = NavigatorSafeCompanyName(text);
  if (safe.find_first_of("<>:\"/\\|[]'*$") != std::string::npos || (!safe.empty() && safe.back() == ' ')) std::abort();
  for (const char c : safe)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
  ClassifyNavigatorHTML(text);
  if (NavigatorAddressAllowed(text, {"/plugins/Navigator"}) && strncasecmp(text.c_str(), "http://", 7) != 0 &&
      strncasecmp(text.c_str(), "https://", 8) != 0 && text.rfind("file:///plugins/Navigator", 0) != 0)
    std::abort();
  return 0;
}
