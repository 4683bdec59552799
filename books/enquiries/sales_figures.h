// The counting behind the customer and supplier enquiry and the item enquiry: which
// transactions (or detail lines) count as sales or purchases, their net in the base
// currency, the period buckets and the breakdown series. The windows call these with the
// working selection they built; the shell's "enquiry" command calls them for one code.
#pragma once

#include <cstdint>
#include <string>

#include "books/enquiries/period_totals.h"
#include "foundation/object.h"

class CSelection;

struct SalesCount {
  bool purchases = false;        // purchases from suppliers instead of sales to customers
  bool includeUnposted = false;  // count unposted transactions too
  std::int16_t breakdownField = 0;  // a field of the Name (or Product) table; 0: none
};

// The amount in the base currency: unchanged for an empty or home currency (letter case
// ignored), else divided by the currency's rate for the period; 0 when the rate is refused.
double NetInBaseCurrency(double amount, const std::string& currency, std::int16_t period);

// The transactions of a name code (a code ending in "." counts every code beginning with it).
Owned<CSelection> TransactionsOfNameCode(const std::string& code);
// The detail lines of an item code.
Owned<CSelection> DetailsOfItemCode(const std::string& code);

// The names of the Find mode: the customers (CustomerType not 0; suppliers for purchases,
// SupplierType) the search expression finds among them; nothing when the search fails.
Owned<CSelection> NamesFound(const std::string& expression, bool purchases);
// The items of the Find mode: those the search expression finds; nothing when it fails.
Owned<CSelection> ItemsFound(const std::string& expression);
// The transactions of every name of the selection.
Owned<CSelection> TransactionsOfNames(CSelection& names);
// The detail lines of every item of the selection.
Owned<CSelection> DetailsOfItems(CSelection& items);

// Counts the transactions: sales take every "DI" and exactly "CR", purchases every "CI" and
// exactly "CP"; unless unposted ones count, only Status "P". Each counts 1 and its Gross less
// TaxAmount in the base currency in its period's bucket. The selection keeps only the counted
// transactions (also those of periods outside the window).
EnquiryFigures CountNameTransactions(CSelection& transactions, const SalesCount& count);

// Counts the detail lines (Detail table) of items: sales the lines of "CR", "DI" and "SO",
// purchases those of "CI", "CP" and "PO" (first two letters of the transaction's Type). A
// line counts its StockQty, its net (BaseCurrencyNet for a foreign currency) and its cost
// (StockQty x CostPrice; BaseCurrencyNet for a foreign purchase). Unposted lines count only
// when asked, but an uncounted order line with stock still to come stays in the selection
// for the Orders tab.
EnquiryFigures CountItemLines(CSelection& lines, const SalesCount& count);

// The Movements tab of the name enquiry: the working transactions without orders and the
// allocation types (Type not PO@, SO@, CRD, CPC, CRC, CPD), without unposted ones unless
// asked, whose Period lies from..to.
Owned<CSelection> NameMovementTransactions(CSelection& working, std::int16_t from, std::int16_t to,
                                           bool includeUnposted);
// The Orders tab: the working transactions that are open purchase ("POI") or sales ("SOI")
// orders.
Owned<CSelection> NameOrderTransactions(CSelection& working, bool purchases);
// The item enquiry's lists: the lines whose Period lies from..to (Orders: 0..0, the order
// lines the count kept).
Owned<CSelection> ItemTabLines(CSelection& lines, std::int16_t from, std::int16_t to);
// Sum Selection of the item enquiry: the lines' BaseCurrencyNet.
double SumBaseCurrencyNet(CSelection& lines);
// Sum Selection of the name enquiry: the transactions' Gross less TaxAmount in the base
// currency.
double SumTransactionsNet(CSelection& transactions);
