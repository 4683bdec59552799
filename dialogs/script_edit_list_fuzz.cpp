// Column definitions and rows come from scripts. Reading any bytes must end without a
// fault, make at most 16 columns with a stretch column among them (or none), and cut rows
// into no more cells than the text has separators.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/script_edit_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const GridDeclaration declared = ParseEditColumnDefinition(input);
  if (declared.columns.size() > kMostScriptColumns) std::abort();
  if (!declared.columns.empty() && (declared.stretch < 0 || std::size_t(declared.stretch) >= declared.columns.size()))
    std::abort();
  std::size_t lineFeeds = 0;
  for (char c : input) lineFeeds += c == '\n';
  if (EditLinesOfText(input).size() > lineFeeds + 1) std::abort();
  return 0;
}
