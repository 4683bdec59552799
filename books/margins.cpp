/*
 * Turns a cost and a sales amount into margin figures, for a whole transaction or for one line.
 * Both ways choose cost and sales by the kind of transaction, pass the sales through InHome and
 * finish in Figures. Costs are used as they come; the rate touches the sales alone.
 */
#include "books/margins.h"

#include <cmath>

#include "accounting/detail_lines.h"
#include "foundation/money.h"
#include "records/detail.h"
#include "records/field_numbers.h"

namespace {

MarginFigures Figures(double cost, double sales, bool withPercent) {
  MarginFigures f;
  f.cost = cost;
  f.sales = sales;
  f.margin = sales - cost;
  // The absolute value keeps the percent's sign that of the margin: cost -150 and sales -200 give
  // margin -50 and -25 percent, not 25.
  if (withPercent && std::fabs(sales) >= kMoneyTolerance) f.percent = f.margin / std::fabs(sales) * 100;
  return f;
}

// A rate of zero, below zero or not finite leaves the sales undivided.
double InHome(double sales, double rate) { return rate > 0 && std::isfinite(rate) ? sales / rate : sales; }

}  // namespace

bool TypeShowsMargins(std::uint16_t type, bool itemLines, bool showMargins, bool payingInvoices) {
  const bool sale = type == kTransCR || type == kTransDI || type == kTransQU || type == kTransSO;
  return itemLines && showMargins && sale && !payingInvoices;
}

MarginFigures TransactionMargin(const LineTotals& totals, bool orderLayout, double rate) {
  const double shipped = totals.credits - totals.debits;
  const double cost = orderLayout ? totals.orderLinesCost : totals.lineCost;
  const double sales = orderLayout ? totals.orderLinesGross - totals.orderLinesTax : shipped;
  // The percent depends on shipped in the order layout too, so an order with balanced credits and
  // debits gets a margin without one.
  return Figures(cost, InHome(sales, rate), std::fabs(shipped) >= kMoneyTolerance);
}

MarginFigures LineMargin(CDetail& line, std::uint16_t type, Date1904 date, double rate) {
  const double costPrice = line.GetNumber(DetailFields::CostPrice);
  if (type == kTransQU || type == kTransSO) {
    // Has to run before orderGross is read for the sales.
    line.ComputeOrderGross(type, date);
    const double sales = MoneyToDouble(line.orderGross) - line.OrderTax(kTransSO, date);
    return Figures(line.GetNumber(DetailFields::OrderQty) * costPrice, InHome(sales, rate), true);
  }
  return Figures(line.GetNumber(DetailFields::StockQty) * costPrice, InHome(line.RNet(type), rate), true);
}
