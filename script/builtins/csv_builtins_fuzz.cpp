// CSV text comes from imported files and scripts. Reading any bytes must end without a
// fault, never grow the text, and keep the tabular form's rule that a TAB marks a field
// boundary only; and a line written by CsvField must read back as the fields it was made of.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/builtins/csv_builtins.h"

namespace {

// The input cut into fields at byte 0x1F, without the bytes a tabular field cannot hold.
std::string FieldsAsTabular(std::string_view input, std::string& line) {
  std::string tabular, field;
  auto flush = [&](bool last) {
    line += CsvField(field);
    tabular += field;
    if (!last) line += ',', tabular += '\t';
    field.clear();
  };
  for (char c : input) {
    if (c == '\x1F')
      flush(false);
    else if (c != '\t' && c != '\r' && c != '\n' && c != '\v')
      field += c;
  }
  flush(true);
  return tabular;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const char separator = size ? input[0] : ',';
  if (CsvToTabularText(input, separator).size() > size) std::abort();
  std::string line;
  const std::string fields = FieldsAsTabular(input, line);
  if (CsvToTabularText(line, ',') != fields) std::abort();
  return 0;
}
