// Fuzz target of the decision on a brought source: the first byte picks the table (its low
// five bits), Shift and asking every time (its top bits); the second byte's value is the
// length of the name that follows; the rest is the head. Whatever the bytes, the decision
// names a route, and only Shift on the transactions changes the table (to payments).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "import/import_source.h"
#include "records/schema_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto table = std::int16_t(data[0] & 0x1F);
  const bool shift = (data[0] & 0x80) != 0;
  const bool ask = (data[0] & 0x40) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t nameLength = std::min<std::size_t>(data[1], rest.size());
  const ImportSourceDecision decision =
      DecideImportSource(table, rest.substr(0, nameLength), rest.substr(nameLength), shift, ask);
  const std::int16_t expected = table == kTransactionTable && shift ? std::int16_t(kPaymentsTable) : table;
  if (decision.table != expected || int(decision.route) < 0 || decision.route > ImportRoute::kNoImporter) std::abort();
  return 0;
}
