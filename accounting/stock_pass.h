// The stock costing pass of a transaction being completed for posting: every line that moves
// a stocked item is valued at average cost against a running picture of the item's stock
// (the running stock table of accounting/system_lines.h), the line gets its cost and posted
// quantity, and the cost-of-sales and stock amounts are collected per account for the system
// lines to turn into journal lines.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/string_table.h"

class CProduct;
class CSubFile;
class CTransaction;

// The cost-of-sales table: account-code keys (31 bytes and the length byte: an account,
// "-" and a department or salesperson), one double per key (positive: a debit).
constexpr std::int32_t kCostKeyWidth = 32;
constexpr std::int32_t kCostValueWidth = 8;

// The divisor that turns the item's buying units into stock units: its ConversionFactor
// (an unset factor counts as 1), 1 for a serial-tracked item.
double PurchaseDivisor(CProduct& product, std::uint32_t productFlags);

// Values the transaction's stocked lines against stockTable (null: a table of this call
// only), updating the table and the lines' Flags, CostPrice, UnitPrice, PostedQty and
// OriginalUnitCost. Returns the cost-of-sales table, null when no line moved a stocked
// item. A stocked line on a transaction of a type that cannot move stock throws Exception
// "Bad trans type[TransUtil]"; a return costed at today's rate of a currency without a
// usable rate throws too. Main thread, with the document open.
Owned<CStringTable> StockPass(CTransaction& trans, CSubFile& details, CStringTable* stockTable);

// The stock value change and the cost of sales of moving qty units at unitCost (code: the
// transaction type code the movement is costed as), with onHand units valued at value
// before it; each rounded to cents (sign kept) and added to its accumulator.
void AverageCostMovement(std::uint16_t code, double onHand, double value, double qty, double unitCost,
                         double& valueChange, double& costOfSales);
