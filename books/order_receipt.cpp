/*
 * Readies an order's lines for a receipt, invoice or payment in the given mode.
 * PrepareOrderReceipt first checks the deposit and may refuse with a tip, then adds tips about job
 * lines, and last fills in the quantities. For an invoice after the goods it shares out what the
 * stock journals received; in other modes it works from what is still to come on each line.
 * Refusals all happen before a line is changed.
 */
#include "books/order_receipt.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "accounting/detail_lines.h"
#include "accounting/order_settings.h"
#include "accounting/purchase_order_receipts.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

constexpr double kPaidZero = 0.005;

// Gives codes that differ just in case one map key, so the journals' codes and the lines' codes
// meet.
std::string Key(std::string code) {
  for (char& c : code) c = char(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

// Buying units per stock unit of the item: one for a serial-tracked item, and for one
// whose factor is not set.
double BuyingUnits(const std::string& code) {
  OwnedRecord item = FindRecordByText(kProductTable, ProductFields::Code, code);
  if (!item || (RawField32(*item, ProductFields::Flags) & kProductSerialTracked)) return 1;
  const double factor = item->GetNumber(ProductFields::ConversionFactor);
  // A factor of 0 would wipe out the received quantity it multiplies, so it counts as 1.
  return factor == 0 ? 1 : factor;
}

// What the order's stock journals received of each item (upper-case code), in buying units.
std::map<std::string, double> ReceivedByItem(std::int32_t sequence) {
  std::map<std::string, double> received;
  if (sequence <= 0) return received;
  // Added rather than assigned, as two codes can share an upper-case key. With a factor of 12, a
  // quantity of 2 adds 24.
  for (const auto& [code, quantity] : ReceivedStockByProduct(sequence))
    received[Key(code)] += quantity * BuyingUnits(code);
  return received;
}

}  // namespace

double ReceivedNotBilled(CDetail& line) {
  return line.GetNumber(DetailFields::NonInvRcvdNotInvoicedQty) + line.receivedQtyAdjust;
}

OrderReceiptOutcome PrepareOrderReceipt(const std::vector<CDetail*>& lines, int mode, const OrderReceiptFacts& order,
                                        const std::function<void(CDetail&)>& recompute) {
  OrderReceiptOutcome outcome;
  // Returns the outcome early with its tip; usable is set to true just at the end of the function.
  const auto refuse = [&outcome](const char* tip) {
    outcome.tips.emplace_back(tip);
    return outcome;
  };
  if ((mode == kOrderPrepaymentInvoice || mode == kOrderPayDeposit) && order.deposit > kPaidZero &&
      order.deposit >= order.total)
    return refuse("Order has already been paid/invoiced in full");
  if (mode == kOrderGoodsAfterInvoice && order.deposit < kPaidZero)
    return refuse("No prepayment invoice has been received for the goods; Use Goods Before Invoice option");
  if (mode != kOrderWithInvoice && mode != kOrderPayNow && order.jobCosting) {
    const bool tagged = std::any_of(lines.begin(), lines.end(),
                                    [](CDetail* line) { return !TextOf(*line, DetailFields::JobCode).empty(); });
    if (tagged && mode == kOrderInvoiceAfterGoods)
      outcome.tips.emplace_back(
          "There are items on the PO that are tagged to a job. These will not be allocated to the job (it is assumed "
          "you have raised a requisition through the job system in the interim).");
    else if (tagged && (mode == kOrderGoodsBeforeInvoice || mode == kOrderGoodsAfterInvoice))
      outcome.tips.emplace_back(
          "There are items on the PO that are tagged to a job. You will need to requisition these through the job "
          "system (they will not be automatically allocated).");
  }
  std::map<std::string, double> received;
  if (mode == kOrderInvoiceAfterGoods) {
    received = ReceivedByItem(order.sequence);
    if (received.empty()) return refuse("No stock has been received without invoice");
  }
  // Lines are served from last to first. With 5 received and two lines of the same item that each
  // have 3 in PrevShipQty, the last bills 3 and the first gets the remaining 2.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    CDetail& line = **it;
    const double previous = line.GetNumber(DetailFields::PrevShipQty);
    if (mode == kOrderInvoiceAfterGoods) {
      // A reference, so that taking off the billed part below lowers what earlier lines of the
      // item can get. An item not in the map starts at 0 and bills nothing.
      double& left = received[Key(TextOf(line, DetailFields::StockCode))];
      // Bills no more than the line's earlier quantity or what is left, on either side of zero:
      // with -4 left and -3 on the line, min would take -4, so max is used and gives -3.
      const double bill = left > 0 ? std::min(previous, left) : left < 0 ? std::max(previous, left) : 0;
      left -= bill;
      line.receivedQtyAdjust = bill;
      // ReceivedNotBilled adds receivedQtyAdjust, so that has to be set first.
      SetDoubleField(line, DetailFields::StockQty, ReceivedNotBilled(line));
    } else {
      const double remaining = line.GetNumber(DetailFields::OrderQty) - previous;
      // A line that has a serial number gets no quantity now, and its whole remainder goes to the
      // backorder.
      const double now = TextOf(line, DetailFields::SerialNumber).empty() ? remaining : 0;
      SetDoubleField(line, DetailFields::StockQty, now);
      // With 10 ordered and 4 before, 6 remain: StockQty becomes 6 and the backorder 0, but when
      // the order is just entered the backorder stays 6.
      SetDoubleField(line, DetailFields::BackorderQty, mode == kOrderEnterOnly ? remaining : remaining - now);
    }
    // Called once the line's quantities are final, and skipped when no function was given.
    if (recompute) recompute(line);
  }
  outcome.usable = true;
  return outcome;
}
