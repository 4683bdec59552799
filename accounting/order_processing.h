// Order processing: sales orders ("SOI" open, "SOC" complete) and purchase orders ("POI",
// "POC") never post themselves; processing turns what ships or arrives now into the
// transaction that does (a sales or purchase invoice, a cash sale or purchase, or a stock
// journal of goods received before their invoice), updates the order's lines (shipped
// quantities, backorders, amounts), its totals and its status, and names the order in the
// new transaction's OriginatingOrderSeq. Deposits are accounting/order_deposits.h, stock
// received before the invoice accounting/purchase_order_receipts.h.
//
// The processing windows collect the settings (SOrderProcessSettings) and call
// ProcessOrders; everything runs inside one database transaction of kind 38 per run on a
// write-locked selection. Main thread, document open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;
class CTransaction;
class COrderLines;
struct SOrderProcessSettings;

// The outcome of a run.
struct SOrderRun {
  bool ok = false;                    // every order processed
  std::vector<std::int32_t> created;  // the transactions made, in order
  std::string issues;                 // the issues text the run showed
  int held = 0;                       // orders skipped for being on hold
};

// Processes the selection's orders of settings.orderType ("SO": each order by OurRef; "PO":
// the first order) and replaces the selection by the transactions made when there are
// any. A selection another user holds is refused ("The Order(s) could not be processed")
// before anything changes.
SOrderRun ProcessOrders(CSelection& orders, const SOrderProcessSettings& settings);

// Processes one order whose record is read with a lock and whose lines (stored, system
// lines removed, ship quantities in StockQty) are given: makes and (settings.post) posts
// the new transaction, updates and writes the order and its lines. newSequence gets the
// new transaction's SequenceNumber (0 when none); messages are appended to issues. True
// when the order is now complete.
bool ProcessOneOrder(CTransaction& order, COrderLines& lines, const SOrderProcessSettings& settings,
                     std::int32_t& newSequence, bool fromOrderWindow, std::string& issues);

// Moves up to quantity of the product from StockQty to BackorderQty over the order's lines,
// from the last, recomputing each changed line as a sale and the order's Gross and
// TaxAmount with it.
void ReduceShipQtyForProduct(CTransaction& order, COrderLines& lines, const std::string& product, double quantity);

// The number of the selection's orders with a line whose BackorderQty is not zero; a
// server recent enough counts its own selection (op 118).
std::int32_t CountPartialOrders(CSelection& orders);

// Re-plans the sales orders of the selection (held ones too), in OurRef order: each line
// of a product ships what is left of it (OrderQty less PrevShipQty), cut for a stocked
// product to the stock still free (its StockOnHand less what earlier orders of the run
// took), never below 0, the rest on backorder; lines, Gross (with the freight and its tax)
// and TaxAmount are worked out again and the order written. Nothing is made or posted.
// A selection another user holds is refused as ProcessOrders refuses it.
bool ReplanSalesOrders(CSelection& orders, Date1904 date);
