// Receiving stock on purchase orders before the supplier's invoice: the stock journal
// ("JNS") that brings the goods into stock against the unbilled inventory account, the
// journal that reverses what was received when the invoice comes (the invoice then books
// the stock at its real price), and the journal that clears what valuation is left on the
// order's journals when the order completes. Every journal names the order in
// OriginatingOrderSeq and is posted at once. Main thread, document open.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/dates.h"

class COrderLines;
class CSubFile;
class CTransaction;
struct SOrderProcessSettings;

// Transaction.Flags of an order: goods received on it are not invoiced yet.
constexpr std::uint32_t kOrderReceivedNotInvoiced = 0x200000;

// Product code -> the sum of StockQty over the lines of the order's "JNS" journals (stock
// units); empty when there are none.
std::map<std::string, double> ReceivedStockByProduct(std::int32_t orderSequence);

// What a reversal needs of its order.
struct SReceivedOrder {
  std::int32_t sequence = 0;
  std::string ourRef;
  std::string currency;
  std::string salesperson;
};

// The outcome of ReverseReceivedStock.
struct SReversal {
  bool ok = false;
  bool stillReceived = false;  // received stock remains unreversed on the order
  double reversed = 0;         // the journal's total (0 when nothing was reversed)
  std::int32_t journal = 0;    // its SequenceNumber, 0 when none was written
};

// Reverses, for the quantities now being invoiced on the order's lines (StockQty in buying
// units), what the order's stock journals received: lowers the lines' PrevShipQty and
// BackorderQty in place and writes and posts "Reverse previously received stock from PO
// %#s" against the unbilled account. A missing product fails before anything is written.
SReversal ReverseReceivedStock(COrderLines& lines, const SReceivedOrder& order, const SOrderProcessSettings& settings);

// Turns the new transaction made from a purchase order (its lines records) into the stock
// journal "Receive stock on PO %#s from %#s" crediting the unbilled account: false (logged,
// nothing changed that is written) when a line's product does not exist.
bool MakeReceiptJournal(CTransaction& journal, CSubFile& records, const std::string& orderRef,
                        const std::string& supplier, const SOrderProcessSettings& settings);

// When a purchase order completes: writes and posts the journal "Correct for changed
// valuations on PO %#s" that clears what the order's journals left on accounts (the
// products' amounts go to their cost-of-goods accounts). Nothing when they net to zero.
// Its SequenceNumber, 0 when none was needed.
std::int32_t CorrectPOValuations(std::int32_t orderSequence, const std::string& orderRef);
