// The figures of the stock enquiry: an item's stock on hand, what is committed to customers,
// on order from suppliers and in transfer, the effective stock they give, and the lines each
// of the three tabs lists in the Pending and Historic modes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/object.h"

class CSelection;

struct StockFigures {
  std::string description;
  double sellPrice = 0;
  bool inventoried = false;  // counted in stock: the figures mean something
  bool built = false;        // built from components
  double onHand = 0, committed = 0, onOrder = 0, inTransfer = 0;
  Owned<CSelection> lines;  // the lines the figures come from
  // On hand less committed plus on order plus in transfer.
  double Effective() const { return onHand - committed + onOrder + inTransfer; }
};

// The figures of the item with the code; nothing when no item, or more than one, has it.
std::optional<StockFigures> StockOfItem(const std::string& code, bool historic, bool includeUnposted);

// The tabs: Committed / Outgoing, On Order / Incoming, On Transfer / Transfers.
enum class StockTab { kOut = 0, kIn = 1, kTransfer = 2 };

// The source lines the tab lists in the mode.
Owned<CSelection> StockTabLines(CSelection& source, bool historic, bool includeUnposted, StockTab tab);

// Sum Selection of the stock enquiry: the number of lines, their quantity and value. On the
// On Order tab in Pending mode an order line counts what is still to come (OrderQty less
// PrevShipQty) at its purchase-order net; otherwise StockQty (plus BackorderQty in Pending
// mode) at Debit less Credit.
struct StockLinesSum {
  std::int32_t lines = 0;
  double quantity = 0, value = 0;
};
StockLinesSum SumStockLines(CSelection& lines, bool historic, StockTab tab);
