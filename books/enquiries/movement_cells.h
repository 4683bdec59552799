// The cell rules of the movements lists (the account enquiry's detail lines, and the item
// and stock enquiries' sales movements): how debits and credits of credit notes show, the
// account and reconciliation cells, the quantity still to come on an open order, the amount
// with its currency, the hidden columns the server row cache evaluates, and the name of the
// Modify command.
#pragma once

#include <cstdint>
#include <string>

// The debit and credit cells of a line: a negative amount on one side with nothing on the
// other shows on the other side, positive.
struct ShownAmounts {
  double debit = 0, credit = 0;
};
ShownAmounts ShownDebitCredit(double debit, double credit);

// Detail.Account without its trailing "-" (a line without department).
std::string AccountCellText(const std::string& account);

// Detail.Statement: "saved" below 0, empty at 0, else the Statement number of the finalised
// reconciliation whose record the value names (empty when it is gone).
std::string StatementCellText(std::int32_t statement);

// The six hidden columns of the movements list and the ten of the sales movements list,
// each preceded by a tab, appended to the visible columns' expressions.
std::string MovementHiddenColumns();
std::string SalesMovementHiddenColumns();

// The quantity an order line still brings on the Orders tab: OrderQty - PrevShipQty on an
// open purchase order ("POI"), StockQty + BackorderQty on an open sales order ("SOI"),
// the line's own quantity otherwise. Types compare ignoring letter case.
double OrdersModeQuantity(const std::string& type, double stockQty, double backorderQty, double orderQty,
                          double prevShipQty);

// The amount in money format 1, after the currency code and a blank when there is one.
std::string AmountWithCurrency(double amount, const std::string& currency);

// "&Modify " (read-only: "&View ") and the word, made plural unless one row is highlighted
// ("s", "es" after 's', "ies" in place of a final 'y').
std::string ModifyCommandText(const std::string& word, int highlighted, bool readOnly);
