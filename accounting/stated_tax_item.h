// The "~TAX" item that carries the tax a supplier states on a purchase entered by item: the
// tax override's lines by item name it, so they pass the item rules of the save without
// moving stock. PrepareStatedTaxItem readies it before such a line is made. Main thread,
// document open.
#pragma once

#include <string>

// The code of the item.
constexpr char kStatedTaxItemCode[] = "~TAX";

// Makes "~TAX" an item that keeps no stock and that is bought: a stocked one loses Flags
// 0x8 (we stock it) and 0x400 (built by its recipe) and its StockOnHand; one without 0x2
// (we buy it) gains it with account as its SalesAcct; written only when changed. Without
// such an item it is created with Code "~TAX", Flags 0x2 and account as its COGAcct. An
// item another user holds throws DieException "ReadWithLock failed to get write lock",
// leaving it as it was.
void PrepareStatedTaxItem(const std::string& account);
