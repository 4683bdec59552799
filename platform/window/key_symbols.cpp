/*
 * Turns key symbols into virtual keys, by ranges first and a table for the rest, and works out the
 * characters that keys and UTF-8 text stand for.
 */
#include "platform/window/key_symbols.h"

#include <cstdlib>

#include "platform/tsv_table.h"
#include "platform/window/tables/key_symbols_table.h"

using platform_window_tables::kKeySymbolsTable;

int VirtualKeyOfSymbol(std::uint32_t sym) {
  if (sym >= 'a' && sym <= 'z') return static_cast<int>('A' + (sym - 'a'));
  if (sym >= 'A' && sym <= 'Z') return static_cast<int>(sym);
  if (sym >= '0' && sym <= '9') return static_cast<int>(sym);
  // 0xFFBE gives 112 and 0xFFD5 gives 135.
  if (sym >= 0xFFBE && sym <= 0xFFD5) return static_cast<int>(112 + (sym - 0xFFBE));  // F1 to F24
  const std::size_t keysym = kKeySymbolsTable.Column("keysym"), vk = kKeySymbolsTable.Column("vk");
  for (std::size_t row = 0; row < kKeySymbolsTable.rows; ++row)
    if (std::strtoul(kKeySymbolsTable.Cell(row, keysym), nullptr, 16) == sym)
      return std::atoi(kKeySymbolsTable.Cell(row, vk));
  return 0;
}

std::uint32_t TypedCharacter(std::uint32_t symbol, std::uint32_t unicode, bool control) {
  if (symbol == kKeypadEnterSymbol) return control ? 13 : 3;
  if (!control) return unicode;
  if (unicode >= 'a' && unicode <= 'z') return unicode - 'a' + 1;
  // Capitals fall in this range too: "[" gives 27 and "C" gives 3.
  if (unicode >= '@' && unicode <= '_') return unicode - '@';
  return unicode;
}

std::vector<std::uint32_t> CodePoints(std::string_view text) {
  std::vector<std::uint32_t> out;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = byte(i);
    const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    std::uint32_t point = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
    std::size_t n = 1;
    // The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9.
    for (; n <= extra && i + n < text.size() && (byte(i + n) & 0xC0) == 0x80; ++n) point = (point << 6) | (byte(i + n) & 0x3Fu);
    // Only the lead byte is passed on and skipped, so the byte that broke the sequence is read
    // afresh as a possible start of its own.
    if (n <= extra) {
      out.push_back(c);  // cut short
      ++i;
      continue;
    }
    out.push_back(point);
    i += n;
  }
  return out;
}
