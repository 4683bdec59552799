// Any text read as the server's list of transactions to roll back: no crash, and a list
// read whole has one entry of each kind per counted transaction.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/session_restore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SessionTransactionList list;
  if (!ParseTransactionListHex(text, list)) {
    if (list.count != 0 || !list.kinds.empty()) __builtin_trap();
    return 0;
  }
  const auto count = std::size_t(list.count);
  if (list.kinds.size() != count || list.times.size() != count || list.opNumbers.size() != count ||
      list.users.size() != count || text.size() != 8 + 28 * count)
    __builtin_trap();
  return 0;
}
