/*
 * Treats the event number as a row index into one table: the name and veto queries share a
 * bounds-checked cell read, and the reverse search scans rows upward, so the lowest matching
 * number wins.
 */
#include "script/compiler/event_names.h"

#include <cstring>

#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "script/compiler/data/event_handler_names_table.h"

using script_compiler_data::kEventHandlerNamesTable;

namespace {

const char* Cell(std::int16_t event, const char* column) {
  if (event < 0 || std::size_t(event) >= kEventHandlerNamesTable.rows) return nullptr;
  return kEventHandlerNamesTable.Cell(std::size_t(event), kEventHandlerNamesTable.Column(column));
}

}  // namespace

const char* EventHandlerName(std::int16_t event) { return Cell(event, "name"); }

bool IsVetoEvent(std::int16_t event) {
  const char* veto = Cell(event, "veto");
  // Outside the table veto is null, so it is tested before strcmp.
  return veto && std::strcmp(veto, "yes") == 0;
}

std::int16_t FindEventName(ConstStr255Param name) {
  for (std::int16_t event = 0; std::size_t(event) < kEventHandlerNamesTable.rows; ++event)
    if (PStrMatchC(name, EventHandlerName(event)) == 0) return event;
  return -1;
}
