/*
 * Lets a list record be deleted unless it is a "Stock Locations" item that an Inventory record
 * still names as its Location.
 */
#include "records/list_record.h"


#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"

bool CListRec::CanDelete() {
  Str255 list;
  GetFieldText(ListsFields::ListID, list);
  if (PStrCompareC(list, "Stock Locations") != 0) return true;
  Str255 item;
  // The raw field bytes are the search key, handed to the search by address.
  GetRawField(ListsFields::Item, item);
  Owned<CSelection> inventory(NewSelection(kInventoryTable));
  // A search the engine refuses proves nothing: the location stays.
  if (inventory->Search(kSearchNew, InventoryFields::Location, kRelationEqual, reinterpret_cast<std::intptr_t>(item)) != noErr) {
    return false;
  }
  return inventory->Count() == 0;
}
