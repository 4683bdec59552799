// The margins the transaction window shows under the lines of a sale entered by item: the
// cost of the goods, the margin over it and its share of the sales, for the whole
// transaction (T_COG, T_MARGIN) and for the grid's current line (T_MARGIN1). Sales in a
// foreign currency are first brought to the home currency at the transaction's rate.
#pragma once

#include <cstdint>
#include <optional>

#include "books/line_amounts.h"
#include "foundation/dates.h"

class CDetail;

struct MarginFigures {
  double cost = 0, sales = 0, margin = 0;
  std::optional<double> percent;  // margin / |sales| x 100; none when there is nothing sold
};

// Whether a transaction of the type shows margins: entered by item, the document's "Show
// Margins" on, a sale (CR, DI, QU, SO) that is not paying invoices.
bool TypeShowsMargins(std::uint16_t type, bool itemLines, bool showMargins, bool payingInvoices);

// The whole transaction's: an order layout counts what is ordered (its lines' order cost,
// their order value less its tax), other layouts what the lines ship (their cost, credits
// less debits). The percent is left out while credits and debits balance. rate divides the
// sales (1 for the home currency).
MarginFigures TransactionMargin(const LineTotals& totals, bool orderLayout, double rate);

// One line's: on quotes and sales orders the ordered quantity (its order value less the tax
// on it, against OrderQty x CostPrice), on other types the line's net against StockQty x
// CostPrice.
MarginFigures LineMargin(CDetail& line, std::uint16_t type, Date1904 date, double rate);
