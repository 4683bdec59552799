// The stocktake: the snapshot of stock levels when a stocktake starts, and the journals
// that adjust stock to the counted levels when it is committed: an increases journal
// ("Stocktake (increases)", a stock creation) and a decreases journal ("Stocktake
// (decreases)", a write-off), each balanced on the stock adjustment account and posted in
// chunks of at most kStocktakeChunkLines item lines. The same journals, in inventory mode,
// start or stop the inventory of an item ("Start inventory", "Stop inventory"). The stocktake
// window drives them.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CSelection;

// Item lines of one stocktake journal; the balancing line makes one more.
constexpr std::int32_t kStocktakeChunkLines = 9999;

// Starts a stocktake: every stocked item (Type "P", Hash at least 8) and every Inventory
// record gets StockTakeStartQty = StockTakeNewQty = its stock, the item StockTakeValue = its
// cost. A record another user holds ends it with DieException.
void SnapshotStocktake();

// What one commit works with.
struct SStocktakeCommit {
  bool inventoryMode = false;  // start or stop the inventory of the items
  Date1904 date = 0;
  std::int16_t period = 0;
  std::string adjustmentAccount;  // the stock adjustment account-department code
};

// A single item's inventory state adjustment: the item enters inventory (adds) or leaves it
// with a quantity and value; the user confirms it with the commit's date, period and account.
struct SInventoryAdjustment {
  bool adds = false;
  double quantity = 0;
  double value = 0;
  SStocktakeCommit commit;  // inventoryMode set; the account proposed, then confirmed
};

// Turns the counted levels of the selection's items, from position index onward (index
// advances to the end), into journals and posts them; each item's (and Inventory record's)
// StockTakeStartQty becomes its StockTakeNewQty. The number of item lines made (0: none).
// A serial-tracked item gets one line of one unit, with a new identifier, per unit of its
// difference; a fraction of a unit is logged and left out.
std::int32_t CreateStocktakeJournals(const SStocktakeCommit& commit, CSelection& products, std::int32_t& index);
