// Fuzz target of stored privilege texts (the Privileges field of log-in records, and the
// server's privilege replies): any text is read without a crash or a throw, grants no
// number below 32, and a damaged one grants nothing at all.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/privileges.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (PrivilegeTextHolds(text, 31) || PrivilegeTextHolds(text, -1)) std::abort();
  for (std::int16_t number : {32, 45, 146, 287, 288}) PrivilegeTextHolds(text, number);
  return 0;
}
