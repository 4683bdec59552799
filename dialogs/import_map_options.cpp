/*
 * Converts an import map's key field to a pickable name and back, and prepares the rounding
 * tolerance and option bits. The key is one signed number: negative for a source column, positive
 * for an entry's position, zero for none. Since positive keys are positions, reordering the
 * entries changes which field a key names.
 */
#include "dialogs/import_map_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "storage/schema.h"

namespace {

// The first field a key may be.
constexpr std::int16_t kFirstKeyField = 4;

}  // namespace

std::string ImportFieldName(std::int16_t table, std::int16_t field) {
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor || field < 0 || field >= descriptor->fieldCount || !descriptor->fields[field].name) return {};
  return PStrToString(descriptor->fields[field].name);
}

std::vector<ImportKeyChoice> TransactionKeyChoices(const CMapList& map) {
  std::vector<ImportKeyChoice> choices;
  if (const TableDescriptor* descriptor = SchemaTable(kTransactionTable))
    for (std::int16_t field = kFirstKeyField; field < descriptor->fieldCount; ++field) {
      const FieldDescriptor& f = descriptor->fields[field];
      if ((f.flags & kFieldHidden) != 0 || f.type == kMoneyField) continue;
      const CMapEntry* entry = map.Find(kTransactionTable, field);
      // An entry holding a fixed value is still listed, but disabled.
      if (entry) choices.push_back({ImportFieldName(kTransactionTable, field), entry->kind == kMapFromColumn});
    }
  for (int column = 1; column <= kKeyFieldColumns; ++column) choices.push_back({"_" + std::to_string(column), true});
  return choices;
}

std::string KeyFieldChoice(const CMapList& map) {
  if (map.keyField < 0) return "_" + std::to_string(-int(map.keyField));
  if (map.keyField == 0 || std::size_t(map.keyField) > map.entries.size()) return {};
  const CMapEntry& entry = map.entries[std::size_t(map.keyField) - 1];
  return ImportFieldName(entry.table, entry.field);
}

std::int8_t KeyFieldOfChoice(const CMapList& map, const std::string& choice) {
  // The underscore alone marks a column, so "_7" gives -7, "_200" is held to -126, and "_" without
  // digits gives 0, no key.
  if (!choice.empty() && choice[0] == '_')
    return std::int8_t(-std::clamp(std::atoi(choice.c_str() + 1), 0, kKeyFieldColumns));
  for (std::size_t n = 0; n < map.entries.size(); ++n)
    if (map.entries[n].table == kTransactionTable && ImportFieldName(kTransactionTable, map.entries[n].field) == choice)
      return std::int8_t(std::min<std::size_t>(n + 1, 127));
  return 0;
}

std::uint8_t RoundingToleranceCents(double money) {
  // Adding a half before the floor absorbs binary error: 0.29 * 100 falls just under 29 yet gives
  // 29. Clamping precedes the cast, which would otherwise wrap 256 to 0.
  return std::uint8_t(std::clamp(std::floor(money * 100 + 0.5), 0.0, 255.0));
}

void SetMapOptions(CMapList& map, std::uint16_t mask, std::uint16_t bits) {
  // Bits outside the mask are ignored: options 5, mask 3, bits 6 give 4 | 2 = 6.
  map.options = std::uint16_t((map.options & ~mask) | (bits & mask));
}
