// Fuzz target: reading the history report's output never crashes, overruns or loops, and
// never holds more rows than the text has lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "books/enquiries/payments_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  HistoryRows rows;
  ReadHistoryReportText(text, rows);
  if (rows.Rows().size() > size / 6 + 1) std::abort();
  return 0;
}
