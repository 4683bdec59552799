// A purchase order's lines made ready for the processing chosen in its process popup: what
// each line receives now and leaves on back order, or, for an invoice after the goods, how
// much of what the order's stock journals received each line bills. A mode that cannot be
// used on the order (paid in full, no prepayment invoice, nothing received) is refused with
// the tip that says why and leaves the lines as they were. Main thread, document open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDetail;

// What the choice needs of the order besides its lines.
struct OrderReceiptFacts {
  double deposit = 0;         // the order's OrderDeposit
  double total = 0;           // its OrderTotal
  std::int32_t sequence = 0;  // its SequenceNumber (0: not stored yet)
  bool jobCosting = false;    // the document costs jobs
};

// The outcome: whether the mode may be used, and the tips to show (in order; a refusal's
// tip last).
struct OrderReceiptOutcome {
  bool usable = false;
  std::vector<std::string> tips;
};

// Prepares the lines for process mode (EOrderAction) and has recompute bring each changed
// line's net, tax and gross to its new quantity. Invoice after goods bills, line by line
// from the last, what the order's stock journals received of the line's item (in buying
// units, a serial-tracked item one to one) up to what the line received before; the rest
// goes to later lines of the item. The line keeps what it bills in receivedQtyAdjust.
OrderReceiptOutcome PrepareOrderReceipt(const std::vector<CDetail*>& lines, int mode, const OrderReceiptFacts& order,
                                        const std::function<void(CDetail&)>& recompute);

// What a line billed after goods may bill at most: what it received before without an
// invoice and what the receipt allotted it.
double ReceivedNotBilled(CDetail& line);
