// What the import options windows edit in an import map (import/import_map.h): its option
// bits, the rounding tolerance of transaction imports, and the key field that joins the lines
// of a transaction split over several lines of text, chosen by name from the transaction
// fields the map has and the source columns "_1" to "_126".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/import_map.h"

// The source columns a key field may name.
constexpr int kKeyFieldColumns = 126;

// The name of a table's field ("" for none).
std::string ImportFieldName(std::int16_t table, std::int16_t field);

struct ImportKeyChoice {
  std::string name;  // a Transaction field's name, or "_n" for source column n
  bool enabled;      // a field whose entry does not take its column cannot be chosen
};

// The key-field choices of a transactions map: the Transaction table's fields from field 4 on
// that the map has an entry for, leaving out hidden and money fields, then "_1" to "_126".
std::vector<ImportKeyChoice> TransactionKeyChoices(const CMapList& map);
// The choice the map's key field stands for: "_n" for column n (a negative key field), the
// field of the map's entry n (a positive one), "" for none (0, or an entry that is no field).
std::string KeyFieldChoice(const CMapList& map);
// The key field of a choice: minus n for "_n", the position (from 1) of the map's entry for
// that Transaction field, 0 when the map has none.
std::int8_t KeyFieldOfChoice(const CMapList& map, const std::string& choice);

// The rounding tolerance, in cents, of a tolerance in money: rounded to the nearest cent,
// kept within 0 to 2.55.
std::uint8_t RoundingToleranceCents(double money);

// Sets the bits of mask to those of bits, the other option bits as they were.
void SetMapOptions(CMapList& map, std::uint16_t mask, std::uint16_t bits);
