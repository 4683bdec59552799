// An item's stock by location and by serial or batch number: the rows the item window's
// "Show Totals by Location" list shows (each location's Inventory records summed, the
// stock no record holds under the unnamed "Default" location), the list of quantities a
// transaction already takes of an item's serials and batches, and when the tracking
// switches of an item may change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CProduct;

// One row: a location, or an identifier and a location joined by a tab, and its total.
struct CLocationRow {
  std::string key;  // at most 63 bytes
  double total = 0;
  // Column 0 the key ("Default" for the empty key), column 1 the total (number format 11).
  std::string Text(std::int32_t column) const;
};

class CSerialLocationList {
 public:
  std::vector<CLocationRow> rows;
  bool batches = false;  // identifiers may repeat (a batch list)

  // Adds to the row of the key, appending it with total 0 first when there is none.
  void Add(const std::string& key, double quantity);
  // Add under identifier, tab, location.
  void AddSerial(const std::string& identifier, const std::string& location, double quantity);
  // The total under identifier, tab, location; 0 when absent or the list is null.
  static double QuantityOf(const CSerialLocationList* list, const std::string& identifier,
                           const std::string& location);
};

// The item's stock by location: each Inventory record's Qty under its Location, in the
// records' order, then what StockOnHand leaves over under the empty key.
CSerialLocationList StockByLocation(CProduct& item);

// Whether the item's stock keeps its tracking switches as they are: it has stock on hand,
// or (a stored item) Inventory records.
bool ItemHoldsStock(CProduct& item, bool stored);

// A stocktake count entered for one of the item's Inventory records (named by its
// SequenceNumber, which other users' new records never shift): the record is rewritten
// under its write lock with the count as StockTakeNewQty, and the item, under its priority
// lock, takes the difference into its own StockTakeNewQty so that the counts of other
// users add up. A record another user holds throws DieException "ReadWithLock failed to
// get write lock". False when the item is gone or the record is not one of its own.
bool CommitStocktakeCount(const std::string& itemCode, std::uint32_t inventorySequence, double count);

// The coach tip that refuses a change of the serial or batch switch ("" when allowed).
std::string TrackingChangeRefusal(bool stocktakeRunning, bool storedTracked, bool trackedNow, bool holdsStock);

// What the item's Inventory records hold of a serial or batch number at location (when
// none is given, at the first record's location, which location then names); 0 for an
// unknown number.
double SerialStockHeld(CProduct& item, const std::string& identifier, std::string& location);
// Resolves a serial or batch number of the item for taking quantity from stock: the
// Inventory records with that identifier (at location, when one is given) must hold at
// least the quantity. True with location set to the location of the stock found (the
// first record's when none was given); false when the number is unknown or short.
bool ResolveSerialStock(CProduct& item, const std::string& identifier, std::string& location, double quantity);
