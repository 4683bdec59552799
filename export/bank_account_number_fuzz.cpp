// Fuzz target of the bank account number layouts and cleaning kinds: any typed number and
// any text give a result within 255 bytes; a number the payee check takes exactly prints
// at the layout's fixed width; the fixed-width kinds give exactly their width.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/bank_account_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int n = data[0] % 40;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const std::size_t kWidths[14] = {0, 0, 0, 0, 0, 19, 16, 17, 18, 15, 20, 17, 15, 15};
  for (int layout = 5; layout <= 13; ++layout) {
    std::string number = text;
    double hash = 0;
    const bool formatted = FormatBankAccountNumber(number, layout, &hash);
    if (number.size() > 255) std::abort();
    if (IsExactBankAccountNumber(text, layout) && (!formatted || number.size() != kWidths[layout])) std::abort();
  }
  for (const int kind : {0, 1, 2, 3, 4, 14, 15, 99}) {
    std::string value = text;
    NormaliseBankAccountNumber(value, n, kind);
    if (value.size() > 255 || ((kind == 3 || kind == 15) && value.size() != std::size_t(n))) std::abort();
    if ((kind == 0 || kind == 1 || kind == 2 || kind == 99) && value.size() > std::size_t(n)) std::abort();
  }
  return 0;
}
