// The ".separator" dot command comes from script text. Any bytes after the command word
// must read without a fault into separators cut from those bytes (at most 99 of them), and
// any other text must leave the separators alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/builtins/sqlite_builtins.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& command : {".separator " + bytes, bytes}) {
    std::string column = "\t", row = "\n";
    const bool read = ReadSeparatorCommand(command, column, row);
    if (read != (command.rfind(".separator ", 0) == 0)) std::abort();
    if (!read && (column != "\t" || row != "\n")) std::abort();
    if (read && (column.size() > 99 || row.size() > 99)) std::abort();
    const std::string rest = read ? command.substr(11, 99) : std::string();
    if (read && column != "\t" && rest.find(column) == std::string::npos) std::abort();
    if (read && row != "\n" && rest.find(row) == std::string::npos) std::abort();
  }
  return 0;
}
