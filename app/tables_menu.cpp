/*
 * Fills the Tables menu once for each menu bar and turns a chosen item back into the list command
 * of a table. The commands of the current items are kept beside the bar they were built for, so a
 * repeated update returns the same list. Item numbers only make commands distinct; the table is
 * found through the text the item shows.
 */
#include "app/tables_menu.h"

#include <string>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "records/table_lookup.h"
#include "recwin/generic_record_tables.h"
#include "storage/schema.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr std::int32_t kMenuShift = 65536;
constexpr std::int16_t kLastListedTable = 36;

Hmenu sBuiltFor = 0;
std::vector<std::int32_t> sCommands;
const ProcessStateReset kReset([] {
  sBuiltFor = 0;
  sCommands.clear();
});

// Item 1 gives -(99 × 65536 + 1) = -6488065; dividing the negated command by 65536 gives 99 again
// for items up to 65535.
std::int32_t ItemCommand(std::int32_t item) { return -(kTablesMenu * kMenuShift + item); }

}  // namespace

const std::vector<std::int32_t>& UpdateTablesMenu() {
  if (!gBartender || gBartender->bar == sBuiltFor) return sCommands;
  sBuiltFor = gBartender->bar;
  sCommands.clear();
  const Hmenu menu = gBartender->MenuOf(kTablesMenu);
  while (gMenus->GetMenuItemCount(menu) > 0) gMenus->DeleteMenu(menu, 0, MF_BYPOSITION);
  for (const std::string& name : TablesMenuNames()) {
    const std::int32_t command = ItemCommand(static_cast<std::int32_t>(sCommands.size()) + 1);
    gMenus->AppendMenu(menu, MF_STRING, static_cast<std::uint32_t>(command), name);
    sCommands.push_back(command);
  }
  return sCommands;
}

bool IsTablesMenuCommand(std::int32_t command) {
  // Widened before negating, because the smallest 32-bit value has no positive counterpart in 32
  // bits.
  return command < 0 && -static_cast<std::int64_t>(command) / kMenuShift == kTablesMenu;
}

std::int32_t TableListCommandOfItem(std::int32_t command) {
  if (!IsTablesMenuCommand(command) || !gBartender) return 0;
  const std::string title = gMenus->GetMenuString(gBartender->bar, static_cast<std::uint32_t>(command), MF_BYCOMMAND);
  Str255 name;
  CToPStr(title.c_str(), name);
  const std::int16_t table = FindTableByName(name);
  // Table 0 passes here and is refused by the served check below.
  if (table < 0) return 0;
  const std::int32_t list = kTableListCommand + table;
  return IsServedTableListCommand(list) ? list : 0;
}

bool IsServedTableListCommand(std::int32_t command) {
  const std::int32_t table = command - kTableListCommand;
  return table >= 1 && table <= kLastListedTable && gCurrentSchema && table < gCurrentSchema->tableCount;
}
