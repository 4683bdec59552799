// Fuzz target of the accountant package reader: any export text gives each format's file or
// one of the reader's error codes, never a read past the text, with and without the
// accountant's codes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/accountant_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& format : AccountantFormatNames()) {
    for (const bool codes : {false, true}) {
      std::string out;
      const std::int32_t result = ConvertToAccountantPackage(text, format, codes, out, size % 2 == 1);
      if (result != 0 && result != -1 && result != -2 && result != -5 && result != -6) std::abort();
    }
  }
  return 0;
}
