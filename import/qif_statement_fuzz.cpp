// Fuzz target of the QIF statement reader: any bytes, read with each date order and with
// payee and memo swapped or not, give lines of type "CR" or "CP" with a finite amount of
// at least 0, references of at most 11 bytes and descriptions of at most 255.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "import/qif_statement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int mode = 0; mode < 4; ++mode) {
    const QIFStatementOptions options{(mode & 1) != 0, (mode & 2) != 0};
    for (const StatementLine& line : ReadQIFStatement(text, options)) {
      if (line.type != "CR" && line.type != "CP") std::abort();
      if (!std::isfinite(line.amount) || line.amount < 0) std::abort();
      if (line.reference.size() > 11 || line.description.size() > 255 || line.toFrom.size() > 255) std::abort();
    }
  }
  return 0;
}
