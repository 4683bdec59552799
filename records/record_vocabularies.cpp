/*
 * Finds display names in TSV tables by comparing a key's text with the first cell of each row,
 * with "" for a key that has no row. Option bits and payment methods are turned into decimal text
 * for this and searched for at every call, while the five menu prefixes are looked up once and
 * kept.
 */
#include "records/record_vocabularies.h"

#include <array>
#include <cstdlib>

#include "platform/tsv_table.h"
#include "records/data/tables/import_option_names_table.h"
#include "records/data/tables/menu_caption_prefixes_table.h"
#include "records/data/tables/payment_method_names_table.h"

using records_data_tables::kImportOptionNamesTable;
using records_data_tables::kPaymentMethodNamesTable;
using records_data_tables::kMenuCaptionPrefixesTable;

namespace {

// The cell of the row whose first cell is key, or "" when none is.
std::string CellOfKey(const TsvTable& table, const std::string& key) {
  for (std::size_t row = 0; row < table.rows; ++row)
    if (key == table.Cell(row, 0)) return table.Cell(row, 1);
  return {};
}

}  // namespace

std::string ImportOptionName(int bit) { return CellOfKey(kImportOptionNamesTable, std::to_string(bit)); }

std::string ImportOptionNamesText(std::uint16_t options) {
  std::string text;
  // Bit 8 has a name of its own but stays out of the list: 0x103 gives the names of bits 0 and 1
  // only.
  for (int bit = 0; bit < 8; ++bit) {
    if (!(options & (1u << bit))) continue;
    if (!text.empty()) text += ", ";
    text += ImportOptionName(bit);
  }
  return text;
}

std::string BuiltInPaymentMethodName(std::int32_t method) {
  return CellOfKey(kPaymentMethodNamesTable, std::to_string(method));
}

const std::string& MenuCaptionPrefix(MenuCaptionKind kind) {
  static const std::array<std::string, 5> prefixes = [] {
    std::array<std::string, 5> made;
    const char* const keys[] = {"new", "modify", "delete", "duplicate", "view"};
    // The keys must stand in the order of MenuCaptionKind, whose value is used as the index.
    for (std::size_t n = 0; n < made.size(); ++n) made[n] = CellOfKey(kMenuCaptionPrefixesTable, keys[n]);
    return made;
  }();
  return prefixes[std::size_t(kind)];
}

const std::string& ModifyCaptionPrefix(bool writable) {
  return MenuCaptionPrefix(writable ? MenuCaptionKind::kModify : MenuCaptionKind::kView);
}
