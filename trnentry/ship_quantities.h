// The quantities a sales order or a quote ships now and leaves on back order, set over all its
// lines when the transaction window turns a quote into a sales order or back. A quote ships
// everything it quotes; an order ships what remains to ship as far as the stock on hand of a
// stocked item goes (an item not stocked also what was received and not invoiced), and keeps
// the rest on back order. Each line's amounts then follow its new quantity.
#pragma once

#include <functional>
#include <vector>

class CDetail;

// Sets StockQty and BackorderQty of every line, last to first, for a quote (quote) or a sales
// order, then has recompute bring the line's net, tax and gross to its new quantity.
void SetShipQuantities(const std::vector<CDetail*>& lines, bool quote,
                       const std::function<void(CDetail&)>& recompute);
