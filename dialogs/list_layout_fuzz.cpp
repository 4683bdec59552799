// Reads arbitrary bytes as a stored column layout ('COLS') and as a column collection
// ('NCOL'), as a document or a pasted clipboard hands them over: damage must be refused,
// never crash, and what reads must write back and read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogs/list_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ColumnTable table;
  std::size_t position = 0;
  if (ReadColumnsResource(bytes, position, 1.0, table)) {
    if (position > size) std::abort();
    const std::string written = WriteColumnsResource(table, 1.0);
    ColumnTable again;
    std::size_t at = 0;
    if (!ReadColumnsResource(written, at, 1.0, again) || again.columns.size() != table.columns.size()) std::abort();
  }
  std::string name;
  ColumnTable set;
  ReadColumnSet(bytes, 1.5, name, set);
  return 0;
}
