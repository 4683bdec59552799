/*
 * Joins two sources keyed by the same signed 16-bit type: the table's text cells, scanned row by
 * row on each lookup, and a map of maker functions filled at run time. Creation consults the table
 * first and the map second, so an unknown type and a known type without a maker end differently.
 * Registration itself does not consult the table.
 */
#include "ui/framework/window_factory.h"

#include <cstdlib>
#include <map>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "platform/tsv_table.h"
#include "ui/framework/data/window_types_table.h"

using ui_framework_data::kWindowTypesTable;

namespace {

// Built on the first call, so a registration made during another file's static initialisation
// already finds the map constructed.
std::map<std::int16_t, WindowMaker>& Makers() {
  static std::map<std::int16_t, WindowMaker> makers;
  return makers;
}

// The table row of the type; -1 when none.
long RowOf(std::int16_t type) {
  for (std::size_t row = 0; row < kWindowTypesTable.rows; ++row)
    if (std::atoi(kWindowTypesTable.Cell(row, 0)) == type) return static_cast<long>(row);
  return -1;
}

}  // namespace

std::int16_t WindowTypeOf(std::int32_t number) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(number & 0xFFFF)); }

std::string WindowTypeClass(std::int16_t type) {
  const long row = RowOf(type);
  return row < 0 ? std::string() : kWindowTypesTable.Cell(static_cast<std::size_t>(row), 1);
}

std::int16_t WindowTypePrintOptionsID(std::int16_t type) {
  const long row = RowOf(type);
  return row < 0 ? 0 : static_cast<std::int16_t>(std::atoi(kWindowTypesTable.Cell(static_cast<std::size_t>(row), 4)));
}

void RegisterWindowType(std::int16_t type, WindowMaker maker) { Makers()[type] = maker; }

// Registering null leaves an entry in the map, so the pointer is tested as well as the key.
bool WindowTypeIsHeld(std::int16_t type) {
  const auto maker = Makers().find(type);
  return maker != Makers().end() && maker->second;
}

CBureaucrat* new_by_enum(std::int32_t number) {
  const std::int16_t type = WindowTypeOf(number);
  if (RowOf(type) < 0) {
    LogMessage("[FAIL]  %s (%s, %d)", "", "new_by_enum", __LINE__);
    FailUnrecoverable("", "new_by_enum", __LINE__);
  }
  const auto maker = Makers().find(type);
  if (maker == Makers().end() || !maker->second) {
    LogMessage("[ERROR] window type %d (%s) is not available", type, WindowTypeClass(type).c_str());
    return nullptr;
  }
  return maker->second();
}
