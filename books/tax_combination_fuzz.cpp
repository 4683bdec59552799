// Reads arbitrary bytes as a composite tax code's stored Combination, as a document hands
// it to the Tax Code window: every line holds a code of one to five bytes, only later lines
// compound, and the lines joined read back as the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "books/tax_code_window_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<SubTaxLine> lines = ParseCombination(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SubTaxLine& line = lines[i];
    if (line.code.empty() || line.code.size() > kTaxCodeBytes) std::abort();
    if (line.code.find_first_of("+*") != std::string::npos) std::abort();
    if (i == 0 && line.compound) std::abort();
  }
  if (ParseCombination(JoinCombination(lines)) != lines) std::abort();
  return 0;
}
