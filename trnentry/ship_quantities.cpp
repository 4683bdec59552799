/*
 * Works out what each line ships and back-orders, and stores both before calling the optional
 * recompute, which therefore sees the new quantities. A quote needs no product; an order looks it
 * up by stock code.
 */
#include "trnentry/ship_quantities.h"

#include <algorithm>

#include "accounting/detail_lines.h"
#include "records/detail.h"
#include "records/product.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

void SetShipQuantities(const std::vector<CDetail*>& lines, bool quote,
                       const std::function<void(CDetail&)>& recompute) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    CDetail& line = **it;
    const double ordered = line.GetNumber(DetailFields::OrderQty);
    double ship = ordered, backorder = 0;
    if (!quote) {
      const double remaining = ordered - line.GetNumber(DetailFields::PrevShipQty);
      const std::string code = TextOf(line, DetailFields::StockCode);
      Owned<CRecord> product = code.empty() ? Owned<CRecord>() : FindRecordByText(kProductTable, ProductFields::Code, code);
      double candidate = remaining + line.GetNumber(DetailFields::NonInvRcvdNotInvoicedQty);
      // With 10 ordered, 4 shipped before and 5 on hand, 6 remain, 5 ship and 1 goes on back
      // order.
      if (product && (RawField32(*product, ProductFields::Flags) & kProductStocked))
        candidate = std::min(remaining, product->GetNumber(ProductFields::StockOnHand));
      // Negative stock on hand ships 0, but a line ordered negative keeps its negative quantity.
      ship = candidate > 0 || ordered < 0 ? candidate : 0;
      backorder = remaining - ship;
    }
    SetDoubleField(line, DetailFields::StockQty, ship);
    SetDoubleField(line, DetailFields::BackorderQty, backorder);
    if (recompute) recompute(line);
  }
}
