// Reorder Products: turns items into new unposted purchase orders, one per usual supplier,
// with a line for each item that has fallen below its reorder level (or, not stocked, whose
// effective stock is negative). The quantity makes up the reorder level, at least the
// item's normal order quantity, in buying units. Every order is completed the same way
// (its lines take its type, and lines without an account are dropped) and written in one
// database transaction with its lines. The item list runs it on its highlighted items; the
// transaction list on the items of its highlighted sales orders. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSelection;

// Bits of the item's Flags.
constexpr std::uint32_t kItemWeBuy = 0x2, kItemWeStock = 0x8, kItemSerialTracked = 0x1000000,
                        kItemTrackingBits = 0x7000000;

// The quantity of an item to order: 0 when it needs none.
double ReorderQuantity(std::uint32_t flags, double reorderLevel, double effectiveStock, double normalOrderQty,
                       double conversionFactor);

struct ReorderOutcome {
  std::int32_t lines = 0;        // items ordered
  std::int32_t orders = 0;       // purchase orders made
  std::int32_t noSupplier = 0;   // items whose supplier code names no name
  std::vector<std::int32_t> made;  // the orders' sequence numbers
  bool stopped = false;          // refused or cancelled before anything was written
  std::string summary;           // the text the user was shown
};

// Reorders the items of the selection (left as it was). description goes into the orders'
// Description, originatingSlot into their OriginatingOrderSeq; firstOrder runs once, before
// the first order is written (the list then shows the Purchase Orders view).
ReorderOutcome ReorderProducts(CSelection& items, const std::string& description, std::int32_t originatingSlot,
                               const std::function<void()>& firstOrder);
