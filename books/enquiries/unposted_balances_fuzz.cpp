// Fuzz target: reading a server report's unposted balances never crashes, overruns or loops,
// and leaves a table installed exactly when it answers true.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "books/enquiries/account_figures.h"
#include "script/temp_ledger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool read = ReadUnpostedBalancesText(std::string(reinterpret_cast<const char*>(data), size));
  if (read != (TempLedgerTable() != nullptr)) std::abort();
  DisposeTempLedgerTable();
  return 0;
}
