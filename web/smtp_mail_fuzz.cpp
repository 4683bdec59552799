// Recipients texts come from records, scripts and the user; server settings from the
// preferences: any bytes must split and map without reading past them, and every address
// kept must be safe to put on an SMTP command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "web/smtp_mail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> addresses;
  std::string bad;
  if (SplitRecipientAddresses(text, addresses, bad)) {
    for (const std::string& address : addresses)
      for (unsigned char c : address)
        if (c < 33 || c == '<' || c == '>') std::abort();
  }
  (void)SmtpServerURL(text);
  for (unsigned char c : SmtpHeaderText(text))
    if (c < 32) std::abort();
  return 0;
}
